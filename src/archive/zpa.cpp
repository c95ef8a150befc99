// ZPA archives: big-endian u16 entry count, u32 data start, then entries of
// a NUL-terminated name, a compression byte, u32 offset, u32 stored size and
// u32 unpacked size. The optional prefix is skipped by the caller.
#include <algorithm>

#include "archive/formats.h"
#include "core/bytes.h"

namespace zephel::archive {

namespace {

// One entry; false when the bytes end inside it.
bool read_entry(core::ByteReader& r, bool with_compression, TableEntry& e) {
  bool too_long = false;
  // until consumes an overlong name whole, so the fields after it are still read in step and the
  // entry is only marked bad.
  if (!r.until(0, kMaxEntryName, e.name, too_long)) return false;
  std::uint8_t compression = 0;
  std::uint32_t offset = 0, stored = 0, unpacked = 0;
  if (with_compression && !r.u8(compression)) return false;
  if (!r.u32be(offset) || !r.u32be(stored)) return false;
  if (with_compression) {
    if (!r.u32be(unpacked)) return false;
  } else {
    // The plain form carries no unpacked size; its data is stored as is, so both sizes are equal.
    unpacked = stored;
  }
  e.compression = compression;
  e.offset = offset;
  e.stored_size = stored;
  e.unpacked_size = unpacked;
  e.bad = too_long || compression > 2;
  return true;
}

}  // namespace

// Shared by ZPA and plain archives. On Truncated the entries read before the break stay in the
// table, so there can be fewer than count.
ZpaTable parse_table(std::string_view bytes, bool with_compression) {
  ZpaTable t;
  core::ByteReader r(bytes);
  if (!r.u16be(t.count) || !r.u32be(t.data_start)) {
    t.status = TableStatus::Truncated;
    return t;
  }
  // count comes from the file: a 6-byte input claiming 65535 entries reserves room for 1.
  t.entries.reserve(std::min<std::size_t>(t.count, bytes.size() / 10 + 1));
  for (std::uint16_t i = 0; i < t.count; ++i) {
    TableEntry e;
    if (!read_entry(r, with_compression, e)) {
      t.status = TableStatus::Truncated;
      return t;
    }
    t.entries.push_back(std::move(e));
  }
  return t;
}

ZpaTable parse_zpa_table(std::string_view bytes) { return parse_table(bytes, true); }

// The header's 6 bytes, then for each entry the longest name, its NUL, the compression byte and
// three u32 fields.
std::size_t zpa_table_bound(std::uint16_t count) {
  return 6 + static_cast<std::size_t>(count) * (kMaxEntryName + 1 + 13);
}

// Gives the same form as fold in name_index.cpp; the two must change together.
std::string archive_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    else if (c == '/') c = '\\';
  }
  return key;
}

// Offsets count from the start of the data, and the data start counts from the end of the prefix:
// one entry "a" has a 15-byte table, so its data start is 21 for any prefix length.
std::string build_zpa(const std::vector<PackItem>& items, int prefix_length) {
  std::string table;
  std::uint32_t offset = 0;
  for (const PackItem& item : items) {
    table += item.name;
    table.push_back('\0');
    table.push_back(static_cast<char>(item.compression));
    core::put_u32be(table, offset);
    core::put_u32be(table, static_cast<std::uint32_t>(item.data.size()));
    core::put_u32be(table, item.compression == 0 ? static_cast<std::uint32_t>(item.data.size()) : item.unpacked_size);
    offset += static_cast<std::uint32_t>(item.data.size());
  }
  std::string out(static_cast<std::size_t>(prefix_length), '\0');
  core::put_u16be(out, static_cast<std::uint32_t>(items.size()));
  core::put_u32be(out, static_cast<std::uint32_t>(6 + table.size()));
  out += table;
  for (const PackItem& item : items) out += item.data;
  return out;
}

}  // namespace zephel::archive
