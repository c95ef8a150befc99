// The ZPA and ZP2 lookups: the indexes built at game start, and the scan of
// the archive files that serves before the index exists.
#include "archive/lookup.h"

#include <algorithm>
#include <cstdio>

#include "archive/formats.h"
#include "archive/lookup_internal.h"
#include "core/bytes.h"
#include "core/engine.h"
#include "core/error.h"
#include "platform/files.h"
#include "platform/text_convert.h"

namespace zephel::archive {

// ---- reading tables from archive files

std::optional<std::string> read_region(const std::string& real_path, std::uint64_t offset, std::uint64_t size) {
  auto total = platform::file_size(real_path);
  if (!total || offset > *total || size > *total - offset) return std::nullopt;
  std::FILE* f = platform::open_regular_file(real_path);
  if (!f) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  bool ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
            std::fread(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  if (!ok) return std::nullopt;
  return out;
}

std::optional<ZpaTable> read_zpa_file_table(const std::string& real_path, int prefix, bool plain) {
  auto total = platform::file_size(real_path);
  if (!total) return std::nullopt;
  const std::uint64_t size = *total, skip = static_cast<std::uint64_t>(prefix);
  auto parse = [&](std::uint64_t upto) {
    upto = std::min(upto, size);
    std::optional<std::string> bytes = upto > skip ? read_region(real_path, skip, upto - skip) : std::string();
    if (!bytes) bytes.emplace();
    return plain ? parse_plain_table(*bytes) : parse_zpa_table(*bytes);
  };
  // The header first; then the table up to the data start, where it
  // normally ends, and the most its entry count allows only when it runs on.
  ZpaTable t = parse(skip + 6);
  if (t.status == TableStatus::Ok) return t;  // no entries
  if (size < skip + 6) return t;              // the header itself is cut
  const std::uint64_t bound = zpa_table_bound(t.count);
  const std::uint64_t first = skip + std::min<std::uint64_t>(std::max<std::uint64_t>(t.data_start, 6), bound);
  t = parse(first);
  if (t.status == TableStatus::Truncated && first < size && first < skip + bound) t = parse(skip + bound);
  return t;
}

namespace {

std::string zpa_file_name(int n) {
  static const char* const kNames[10] = {"arc.zpa",  "arc1.zpa", "arc2.zpa", "arc3.zpa", "arc4.zpa",
                                         "arc5.zpa", "arc6.zpa", "arc7.zpa", "arc8.zpa", "arc9.zpa"};
  return kNames[n];
}

std::string in_dir(const std::string& dir, const std::string& file) {
  return dir.empty() ? file : dir + "\\" + file;
}

std::string zpa_path(const ArchiveState& a, int number) {
  if (number == 10) return a.second_dir + "\\arc.zpa";
  return in_dir(a.archive_dir, zpa_file_name(number));
}

ZpaHit hit_from(const TableEntry& t, std::string path, std::uint32_t data_start) {
  ZpaHit h;
  h.archive_path = std::move(path);
  h.compression = t.compression;
  h.offset = data_start + t.offset;
  h.stored_size = t.stored_size;
  h.unpacked_size = t.unpacked_size;
  h.bad = t.bad;
  return h;
}

// The compared form of a name in its other encoding: a name packed on Linux
// from UTF-8 file names is found by the CP932 name a script gives, and the
// reverse. Converted from the name as written, before it is lower-cased
// (lowering a CP932 trail byte changes the character).
std::optional<std::string> other_encoding_key(std::string_view name) {
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::nullopt;
  auto other = platform::utf8_to_cp932_exact(name);
  if (!other) other = platform::cp932_to_utf8_exact(name);
  if (!other) return std::nullopt;
  return archive_key(*other);
}

enum class Scan { Found, NotHere, Failed };

// Looks through arc.zpa, arc1.zpa ... of one directory until one is missing;
// stored names are compared as they are, with the request in both encodings.
Scan scan_directory(Engine& e, const std::string& dir, const std::string& key, const std::optional<std::string>& alt,
                    ZpaHit& out) {
  for (int n = 0; n <= 9; ++n) {
    const std::string path = in_dir(dir, zpa_file_name(n));
    auto real = e.files.resolve(path);
    if (!real) return Scan::NotHere;
    auto table = read_zpa_file_table(*real, e.archive.prefix_length, false);
    if (!table) return Scan::NotHere;
    for (const TableEntry& t : table->entries)
      if (t.name == key || (alt && t.name == *alt)) {
        out = hit_from(t, path, table->data_start);
        return Scan::Found;
      }
    if (table->status != TableStatus::Ok) return Scan::Failed;
  }
  return Scan::NotHere;
}

std::optional<ZpaHit> scan(Engine& e, std::string_view name, bool second_only) {
  ArchiveState& a = e.archive;
  const std::string key = archive_key(name);
  const std::optional<std::string> alt = other_encoding_key(name);
  std::vector<std::string> dirs;
  if (!second_only) dirs.push_back(a.archive_dir);
  if (!a.second_dir.empty()) dirs.push_back(a.second_dir);
  for (const std::string& dir : dirs) {
    ZpaHit hit;
    switch (scan_directory(e, dir, key, alt, hit)) {
      case Scan::Found: return hit;
      case Scan::Failed: return std::nullopt;
      case Scan::NotHere: break;
    }
  }
  return std::nullopt;
}

}  // namespace

bool safe_name(std::string_view name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return name.find('\0') == std::string_view::npos;
}

std::optional<ZpaHit> find_archive_entry(Engine& e, std::string_view name) {
  ArchiveState& a = e.archive;
  if (!a.archive_mode || !safe_name(name)) return std::nullopt;
  if (a.index_built) {
    if (const std::uint32_t* at = a.index.find(name)) {
      const IndexedEntry& x = a.entries[*at];
      ZpaHit h;
      h.archive_path = zpa_path(a, x.archive);
      h.compression = x.compression;
      h.offset = x.offset;
      h.stored_size = x.stored_size;
      h.unpacked_size = x.unpacked_size;
      h.bad = x.bad;
      return h;
    }
    if (a.second_dir.empty()) return std::nullopt;
    return scan(e, name, true);
  }
  return scan(e, name, false);
}

void build_archive_index(Engine& e) {
  ArchiveState& a = e.archive;
  if (a.index_built) return;
  a.index_built = true;
  // Names in their other encoding go in last, so that no real name of a
  // later archive is shadowed by one.
  std::vector<std::pair<std::string, std::uint32_t>> aliases;
  for (int n = 0; n <= 10; ++n) {
    if (n == 10 && a.second_dir.empty()) break;
    auto real = e.files.resolve(zpa_path(a, n));
    if (!real) break;  // later archives are not indexed
    auto table = read_zpa_file_table(*real, a.prefix_length, false);
    if (!table) break;
    for (const TableEntry& t : table->entries) {
      IndexedEntry x;
      x.archive = static_cast<std::uint8_t>(n);
      x.compression = t.compression;
      x.bad = t.bad;
      x.offset = table->data_start + t.offset;
      x.stored_size = t.stored_size;
      x.unpacked_size = t.unpacked_size;
      a.entries.push_back(x);
      // The first entry of a name wins.
      a.index.insert(t.name, static_cast<std::uint32_t>(a.entries.size() - 1));
      if (auto alt = other_encoding_key(t.name))
        aliases.emplace_back(std::move(*alt), static_cast<std::uint32_t>(a.entries.size() - 1));
    }
    if (table->status != TableStatus::Ok) break;  // what was read stays
  }
  for (const auto& [key, at] : aliases) a.index.insert(key, at);
}

// ---- ZP2

namespace {

std::string zp2_name(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d.zp2", n);
  return buf;
}

}  // namespace

void load_zp2_index(Engine& e) {
  ArchiveState& a = e.archive;
  a.zp2_index.clear();
  std::vector<std::pair<std::string, Zp2Record>> aliases;  // added last, as for ZPA
  for (int n = 0; n <= 99; ++n) {
    const std::string name = zp2_name(n);
    auto real = e.files.resolve(name);
    if (!real) continue;
    auto size = platform::file_size(*real);
    if (!size) continue;
    // The table ends before the data start; read the whole file only when
    // it does not.
    std::optional<std::string> head = read_region(*real, 0, std::min<std::uint64_t>(*size, 4));
    std::uint32_t data_start = 0;
    if (head && head->size() == 4) core::ByteReader(*head).u32le(data_start);
    std::uint64_t upto = std::min<std::uint64_t>(*size, std::max<std::uint64_t>(data_start, 5));
    auto bytes = read_region(*real, 0, upto);
    Zp2Table t = bytes ? parse_zp2_table(*bytes) : Zp2Table{0, {}, TableStatus::Truncated};
    if (t.status == TableStatus::Truncated && upto < *size) {
      bytes = read_region(*real, 0, *size);
      t = bytes ? parse_zp2_table(*bytes) : Zp2Table{0, {}, TableStatus::Truncated};
    }
    for (const Zp2Entry& x : t.entries) {
      if (x.bad) continue;
      const Zp2Record record{static_cast<std::uint8_t>(n), x.offset, x.size};
      a.zp2_index[x.name] = record;
      if (auto alt = other_encoding_key(x.stored_name)) aliases.emplace_back(std::move(*alt), record);
    }
    if (t.status != TableStatus::Ok) core::report_error(e, "エラー", "アーカイブ\"" + name + "\"が壊れています！");
  }
  // The latest entry of a name in the other encoding wins among its kind.
  for (auto it = aliases.rbegin(); it != aliases.rend(); ++it) a.zp2_index.emplace(it->first, it->second);
}

std::optional<Zp2Hit> find_zp2_entry(Engine& e, std::string_view name) {
  const ArchiveState& a = e.archive;
  if (!a.zp2_mode || !safe_name(name)) return std::nullopt;
  auto it = a.zp2_index.find(archive_key(name.substr(0, std::min<std::size_t>(name.size(), kMaxEntryName))));
  if (it == a.zp2_index.end()) return std::nullopt;
  return Zp2Hit{zp2_name(it->second.archive), it->second.offset, it->second.size};
}

bool zpa_get_file(Engine& e, std::string_view name, std::string& path, std::int32_t& offset, std::int32_t& size) {
  auto hit = find_archive_entry(e, name);
  if (!hit) return false;
  path = hit->archive_path;
  offset = static_cast<std::int32_t>(hit->offset);
  size = static_cast<std::int32_t>(hit->unpacked_size);
  return true;
}

bool zp2_get_file(Engine& e, std::string_view name, std::string& path, std::int32_t& offset, std::int32_t& size) {
  auto hit = find_zp2_entry(e, name);
  if (!hit) return false;
  path = hit->archive_path;
  offset = static_cast<std::int32_t>(hit->offset);
  size = static_cast<std::int32_t>(hit->size);
  return true;
}

std::optional<std::string> read_stored(Engine& e, const ZpaHit& hit) {
  if (hit.bad) return std::nullopt;
  auto real = e.files.resolve(hit.archive_path);
  if (!real) return std::nullopt;
  return read_region(*real, hit.offset + static_cast<std::uint64_t>(e.archive.prefix_length), hit.stored_size);
}

std::optional<std::string> read_stored(Engine& e, const Zp2Hit& hit) {
  auto real = e.files.resolve(hit.archive_path);
  if (!real) return std::nullopt;
  return read_region(*real, hit.offset, hit.size);
}

}  // namespace zephel::archive
