// ExtractToTempFile: a resource copied (or unpacked) into the private
// temporary directory, for consumers that need a file path. The archive
// plug-ins are the last resort: the archive runner's archive the engine
// reads itself as a plain archive; any other reader library is asked
// through GetFileInfo and GetFile (plugin/ finds it, inside the game folder
// and only when plug-ins are allowed).
#include <algorithm>

#include "archive/formats.h"
#include "archive/lookup.h"
#include "archive/lookup_internal.h"
#include "core/engine.h"
#include "core/error.h"
#include "platform/files.h"
#include "platform/temp_dir.h"
#include "zephel/plugin.h"

namespace zephel::archive {

namespace {

// The part after the last '\' or '/'.
std::string_view base_name(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

[[noreturn]] void cannot_open(Engine& e, std::string_view name) {
  core::report_error(e, "エラー", std::string(name) + "が開けませんでした。");
}

std::optional<std::string> write_temp(Engine& e, std::string_view name, std::string_view bytes) {
  auto path = e.archive.temp.write_new_file(base_name(name), bytes);
  if (!path) cannot_open(e, name);
  return path;
}

// The archive runner's archive, read as a plain archive.
std::optional<std::string> from_plain_archive(Engine& e, std::string_view archive_file, const std::string& request) {
  auto real = e.files.resolve(archive_file);
  if (!real) return std::nullopt;
  auto table = read_zpa_file_table(*real, 0, true);
  if (!table) return std::nullopt;
  for (const TableEntry& t : table->entries) {
    if (t.name != request) continue;
    if (t.bad) return std::nullopt;
    return read_region(*real, table->data_start + t.offset, t.stored_size);
  }
  return std::nullopt;
}

// A reader library's file: it writes the entry into the temporary
// directory under the request's base name, which is read back and removed
// (the caller makes its own temporary file of the bytes).
std::optional<std::string> from_reader_library(Engine& e, std::string_view archive_file, const std::string& dll,
                                               const std::string& request) {
  auto info_proc = reinterpret_cast<ZprGetFileInfoProc>(plugin::find_procedure(e, dll, "GetFileInfo"));
  auto get_proc = reinterpret_cast<ZprGetFileProc>(plugin::find_procedure(e, dll, "GetFile"));
  auto archive = e.files.resolve(archive_file);
  if (!info_proc || !get_proc || !archive || !e.archive.temp.ensure()) return std::nullopt;
  ZprFileInfo info{};
  const bool found = info_proc(archive->c_str(), 0, request.c_str(), 0x80, &info) == 0 && info.position != 0;
  plugin::rethrow_pending(e);
  if (!found) return std::nullopt;
  // The reader writes under the request's base name, or under the name its
  // archive stores (another case, say): both are looked for, nothing else.
  info.file_name[sizeof info.file_name - 1] = '\0';
  const std::string dir = e.archive.temp.path() + "/";
  std::string names[2] = {std::string(base_name(request)), std::string(base_name(info.file_name))};
  for (const std::string& n : names)
    if (safe_name(n) && !n.empty()) platform::remove_file(dir + n);  // never read back an older file
  const bool ok = get_proc(archive->c_str(), static_cast<std::int32_t>(info.position), dir.c_str(), 0, nullptr, 0) == 0;
  plugin::rethrow_pending(e);
  std::optional<std::string> bytes;
  for (const std::string& n : names) {
    if (n.empty() || !safe_name(n)) continue;
    if (ok && !bytes) bytes = platform::read_file(dir + n);
    platform::remove_file(dir + n);
  }
  return bytes;
}

std::optional<std::string> from_plugins(Engine& e, const std::string& request) {
  for (const std::string& reg : e.archive.archive_plugins) {
    const std::size_t bar = reg.find('|');
    if (bar == std::string::npos) continue;  // a registration without a DLL path
    const std::string_view archive_file = std::string_view(reg).substr(0, bar);
    const std::string dll = reg.substr(bar + 1);
    std::optional<std::string> bytes = base_name(dll) == "zprunarc.dll"
                                           ? from_plain_archive(e, archive_file, lower(request))
                                           : from_reader_library(e, archive_file, dll, request);
    if (bytes) return bytes;
  }
  return std::nullopt;
}

// The bytes of a ZP2 or ZPA entry; nothing when neither holds the name. An
// entry that is there but cannot be read is reported.
std::optional<std::string> from_archives(Engine& e, const std::string& name) {
  // ZP2 entries are copied out as well (the games' engine refused them
  // with an error that ended the run).
  if (auto hit = find_zp2_entry(e, name)) {
    auto bytes = read_stored(e, *hit);
    if (!bytes) cannot_open(e, name);
    return bytes;
  }
  auto hit = find_archive_entry(e, name);
  if (!hit) return std::nullopt;
  if (hit->bad || hit->compression == 1) cannot_open(e, name);  // SPB pictures are not extracted
  auto real = e.files.resolve(hit->archive_path);
  if (!real) cannot_open(e, name);
  const std::uint64_t at = hit->offset + static_cast<std::uint64_t>(e.archive.prefix_length);
  auto stored = read_region(*real, at, hit->compression == 0 ? hit->unpacked_size : hit->stored_size);
  if (!stored) cannot_open(e, name);
  if (hit->compression == 0) return stored;
  return lzss_decode_all(*stored);
}

std::string request_name(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

}  // namespace

std::optional<std::string> extract_to_temp_file(Engine& e, std::string_view name_in) {
  const std::string name = request_name(name_in);
  if (!safe_name(name)) return std::nullopt;
  if (auto bytes = from_archives(e, name)) return write_temp(e, name, *bytes);
  // The plug-ins' archive stores names in lower case, and so the file is named.
  if (auto bytes = from_plugins(e, name)) return e.archive.temp.write_new_file(base_name(lower(name)), *bytes);
  return std::nullopt;
}

std::optional<std::string> read_extractable(Engine& e, std::string_view name_in) {
  const std::string name = request_name(name_in);
  if (!safe_name(name)) return std::nullopt;
  if (auto bytes = from_archives(e, name)) return bytes;
  return from_plugins(e, name);
}

void remove_temp_file(Engine& e, const std::string& path) {
  // Only files of our own directory are ever deleted.
  const std::string& dir = e.archive.temp.path();
  if (dir.empty() || path.compare(0, dir.size() + 1, dir + "/") != 0) return;
  platform::remove_file(path);
}

}  // namespace zephel::archive
