// The byte layouts of the three archive formats and the LZSS codec. These
// depend on nothing but core/: they parse and build byte strings, so the
// tools, the tests and the fuzzers use them without an engine. Every read of
// outside bytes goes through core::ByteReader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::archive {

// Longest entry name a table may hold (bytes before its terminator).
constexpr std::size_t kMaxEntryName = 255;

// Why a table reader stopped.
enum class TableStatus {
  Ok,         // the whole table was read
  Truncated,  // the bytes ended inside the header or an entry
  Damaged,    // a byte that cannot start an entry (ZP2)
};

// One entry of a ZPA or plain table, as stored.
struct TableEntry {
  std::string name;                 // as stored (case kept), at most 255 bytes
  std::uint8_t compression = 0;     // 0 stored, 1 SPB, 2 LZSS (plain: 0)
  std::uint64_t offset = 0;         // from the data start
  std::uint32_t stored_size = 0;
  std::uint32_t unpacked_size = 0;
  // A name over 255 bytes or an unknown compression: such an entry is kept
  // in its place but can never be opened.
  bool bad = false;
};

struct ZpaTable {
  std::uint32_t data_start = 0;
  std::uint16_t count = 0;
  std::vector<TableEntry> entries;  // those read before any failure
  TableStatus status = TableStatus::Ok;
};

// The table of a ZPA archive, from the first byte after the prefix.
ZpaTable parse_zpa_table(std::string_view bytes);
// The plain archive: the same header, entries without compression or
// unpacked size.
ZpaTable parse_plain_table(std::string_view bytes);
// Upper bound of the bytes a table of `count` entries may occupy.
std::size_t zpa_table_bound(std::uint16_t count);

struct Zp2Entry {
  std::string name;            // lower-cased
  std::string stored_name;     // as stored (case kept)
  std::uint64_t offset = 0;    // absolute: data start plus the earlier sizes
  std::uint32_t size = 0;
  bool bad = false;            // name over 255 bytes: never found
};

struct Zp2Table {
  std::uint32_t data_start = 0;
  std::vector<Zp2Entry> entries;
  TableStatus status = TableStatus::Ok;
};

Zp2Table parse_zp2_table(std::string_view bytes);

// Lower-cases A..Z byte by byte (no regard for double-byte characters) and
// turns '/' into '\': the form in which archive names are compared.
std::string archive_key(std::string_view name);

// ---- building archives (tools and tests)

struct PackItem {
  std::string name;      // as it is to be stored
  std::string data;      // bytes as stored (already packed for types 1 and 2)
  std::uint8_t compression = 0;
  std::uint32_t unpacked_size = 0;  // for types 1 and 2; else data.size()
};

std::string build_zpa(const std::vector<PackItem>& items, int prefix_length = 0);
std::string build_plain(const std::vector<PackItem>& items);
std::string build_zp2(const std::vector<PackItem>& items);

// ---- LZSS (256-byte window, 2..17-byte references)

// Decodes into out, stopping when `capacity` bytes are written or the
// stored bytes are used up. Every decode starts from a fresh window.
// Returns the bytes written.
std::size_t lzss_decode(std::string_view stored, std::uint8_t* out, std::size_t capacity);
// The most bytes `stored_size` bytes of stream can yield.
std::uint64_t lzss_max_output(std::uint64_t stored_size);
// The memory sink: `unpacked_size` bytes, zero where the stream ended
// early; never written past. A claim above lzss_max_output (a damaged size
// field) costs no memory: the entry is what its stream holds.
std::string lzss_decode_sized(std::string_view stored, std::uint32_t unpacked_size);
// The file sink: everything the stream yields.
std::string lzss_decode_all(std::string_view stored);
std::string lzss_encode(std::string_view data);

}  // namespace zephel::archive
