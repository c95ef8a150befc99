// File lookup shared by every loader: a loose file first, then the ZP2 and
// ZPA archives, then extraction through the archive plug-ins. Owns the
// archive settings, the two indexes built at game start and the private
// temporary directory of extracted files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/name_index.h"
#include "platform/temp_dir.h"

namespace zephel {
struct Engine;
}

namespace zephel::archive {

constexpr std::size_t kMaxRegistrations = 50;
constexpr std::size_t kMaxDirectory = 255;

// An entry of the ZPA index.
struct IndexedEntry {
  std::uint8_t archive = 0;      // 0 arc.zpa, 1..9 arcN.zpa, 10 the second directory's arc.zpa
  std::uint8_t compression = 0;  // 0 stored, 1 SPB, 2 LZSS
  bool bad = false;              // never openable (long name, unknown compression)
  std::uint64_t offset = 0;      // absolute: data start + offset, without the prefix
  std::uint32_t stored_size = 0, unpacked_size = 0;
};

struct Zp2Record {
  std::uint8_t archive = 0;  // NN of NN.zp2
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
};

// Where a ZPA lookup found a name.
struct ZpaHit {
  std::string archive_path;  // game-relative, ready to open
  std::uint8_t compression = 0;
  std::uint64_t offset = 0;  // absolute, without the prefix
  std::uint32_t stored_size = 0, unpacked_size = 0;
  bool bad = false;
};

struct Zp2Hit {
  std::string archive_path;  // "NN.zp2"
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
};

struct ArchiveState {
  // ---- settings (the define block sets them)
  bool archive_mode = false;   // zpa / zp2 / zp3
  int prefix_length = 0;       // leading bytes of every ZPA archive
  bool zp2_mode = false;       // on at game start when 00.zp2 exists
  std::string archive_dir;     // no trailing '\'; empty: the game directory
  std::string second_dir;
  std::vector<std::string> archive_plugins;  // "archive|dll", lower-cased
  std::vector<std::string> image_plugins;    // "ext|dll"
  std::vector<std::string> sound_plugins;    // "ext|dll"
  bool quiet_missing = false;  // noloaderror

  // ---- the indexes: built once per run (ZPA), at every game start (ZP2)
  bool index_built = false;
  std::vector<IndexedEntry> entries;
  NameIndex index;                                        // name -> first entry of that name
  std::unordered_map<std::string, Zp2Record> zp2_index;

  platform::PrivateTempDir temp;  // extracted files; removed at exit
};

// ---- lookups (names use '\' or '/'; case does not matter in indexes)

// The ZPA entry of a name: the index once built, else a scan of the
// archive files. Nothing when archive mode is off or the name is absent.
std::optional<ZpaHit> find_archive_entry(Engine& e, std::string_view name);
// The ZP2 entry of a name; nothing when ZP2 mode is off.
std::optional<Zp2Hit> find_zp2_entry(Engine& e, std::string_view name);
// Copies (or unpacks) a resource into a new file of the private temporary
// directory and returns its path. Nothing when it is found nowhere.
std::optional<std::string> extract_to_temp_file(Engine& e, std::string_view name);
// The bytes extract_to_temp_file would copy out, read into memory instead
// (no file is made). Nothing when it is found nowhere.
std::optional<std::string> read_extractable(Engine& e, std::string_view name);
// Deletes a file that extract_to_temp_file made.
void remove_temp_file(Engine& e, const std::string& path);

void build_archive_index(Engine& e);
void load_zp2_index(Engine& e);

// For the exported plug-in functions: where an entry lies (archive path,
// absolute offset, unpacked size / ZP2 size). False when not found.
bool zpa_get_file(Engine& e, std::string_view name, std::string& path, std::int32_t& offset, std::int32_t& size);
bool zp2_get_file(Engine& e, std::string_view name, std::string& path, std::int32_t& offset, std::int32_t& size);

// The stored bytes of an entry (the prefix applied), checked against the
// file's size. Nothing when the entry cannot be read.
std::optional<std::string> read_stored(Engine& e, const ZpaHit& hit);
std::optional<std::string> read_stored(Engine& e, const Zp2Hit& hit);

// ---- the reader every consumer uses

// A resource opened for reading: a region of a file (loose files, stored
// entries) or bytes in memory (LZSS entries, unpacked once). Positions are
// counted from the resource's first byte.
class ResourceStream {
 public:
  static ResourceStream from_bytes(std::string bytes);
  // A region of a real file; nothing when it does not lie inside the file.
  static std::optional<ResourceStream> from_file(const std::string& real_path, std::uint64_t offset,
                                                 std::optional<std::uint64_t> size = std::nullopt);

  std::size_t read(void* dst, std::size_t n);
  bool seek(std::uint64_t pos);
  std::uint64_t tell() const { return pos_; }
  std::uint64_t size() const { return size_; }
  // Everything from the current position on.
  std::optional<std::string> read_all();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::string memory_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::uint64_t base_ = 0, size_ = 0, pos_ = 0;
};

// A resource by name in the common order: a loose file, then the ZP2 index
// (ZP2 mode), then the ZPA archives (archive mode; LZSS entries unpacked).
// SPB entries come out as their stored SPB bytes.
std::optional<ResourceStream> open_resource(Engine& e, std::string_view name);

// The bytes of a script or Lua resource: the loose file, else the ZPA
// archives (archive mode), else the ZP2 archives (ZP2 mode).
std::optional<std::string> read_resource(Engine& e, std::string_view name);

// True when the name stays inside the game folder (no "..", no absolute
// path or drive letter): other names are found nowhere.
bool safe_name(std::string_view name);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::archive
