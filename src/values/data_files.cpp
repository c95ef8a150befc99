// The confined file layer of the data commands.
#include "values/data_files.h"

#include <cstdio>

#include "archive/lookup.h"
#include "core/engine.h"
#include "platform/text_convert.h"

namespace zephel::values {

namespace {

void tell_refused(std::string_view command, std::string_view name, const char* why) {
  std::fprintf(stderr, "zephel: %.*s \"%s\" refused: %s\n", static_cast<int>(command.size()), command.data(),
               platform::cp932_to_utf8(name).c_str(), why);
}

// Names that leave the folders are refused outright; links that lead out
// are told about by the resolver itself.
bool name_allowed(std::string_view command, std::string_view name) {
  if (archive::safe_name(name)) return true;
  tell_refused(command, name, "a data file must lie inside the game folder");
  return false;
}

bool saving_apart(const Engine& e) { return !e.options.save_dir.empty(); }

// The resolver of the save directory, which is made on first use.
platform::FileResolver& save_files(Engine& e) {
  std::optional<platform::FileResolver>& r = e.vars.files.save_files;
  if (!r) {
    platform::make_directories(e.options.save_dir);
    r.emplace(e.options.save_dir);
  }
  return *r;
}

platform::FileResolver& write_root(Engine& e) { return saving_apart(e) ? save_files(e) : e.files; }

// A loose file: in the save directory first, then in the game folder.
std::optional<std::string> loose_path(Engine& e, std::string_view name) {
  if (saving_apart(e))
    if (auto path = save_files(e).resolve(name)) return path;
  return e.files.resolve(name);
}

void forget_listings(Engine& e) {
  e.files.invalidate();
  if (e.vars.files.save_files) e.vars.files.save_files->invalidate();
}

}  // namespace

std::optional<std::string> read_data_file(Engine& e, std::string_view command, std::string_view name,
                                          std::uint64_t limit, bool& too_large) {
  too_large = false;
  if (!name_allowed(command, name)) return std::nullopt;
  if (auto path = loose_path(e, name)) {
    auto size = platform::file_size(*path);
    if (size && *size > limit) {
      too_large = true;
      return std::nullopt;
    }
    return platform::read_file(*path);
  }
  auto bytes = archive::read_extractable(e, name);
  if (bytes && bytes->size() > limit) {
    too_large = true;
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> read_data_file(Engine& e, std::string_view command, std::string_view name) {
  bool too_large = false;
  return read_data_file(e, command, name, UINT64_MAX, too_large);
}

bool data_file_exists(Engine& e, std::string_view command, std::string_view name) {
  if (!name_allowed(command, name)) return false;
  return loose_path(e, name) || archive::find_zp2_entry(e, name) || archive::find_archive_entry(e, name);
}

std::optional<std::string> data_file_path(Engine& e, std::string_view command, std::string_view name) {
  if (!name_allowed(command, name)) return std::nullopt;
  auto path = write_root(e).path_for_writing(name);
  if (!path) return std::nullopt;  // a link leading out, told by the resolver
  const std::string dir = path->substr(0, path->rfind('/'));
  // The game's own folders exist beside it; in a save directory they are
  // made as the game's files first go there.
  if (saving_apart(e) && !platform::is_directory(dir)) platform::make_directories(dir);
  if (!platform::can_create_in(dir) || platform::is_directory(*path)) return std::nullopt;
  return path;
}

bool write_data_file(Engine& e, std::string_view command, std::string_view name, std::string_view bytes) {
  auto path = data_file_path(e, command, name);
  if (!path) return false;
  const bool ok = platform::write_file_atomic(*path, bytes);
  if (!ok) tell_refused(command, name, "the file could not be written");
  forget_listings(e);
  return ok;
}

void remove_data_file(Engine& e, std::string_view command, std::string_view name) {
  if (!name_allowed(command, name)) return;
  if (auto path = write_root(e).resolve(name)) platform::remove_file(*path);
  forget_listings(e);
}

void close_csv(Engine& e) {
  CsvFile& f = e.vars.files.csv;
  if (f.name.empty()) return;
  if (!f.reading) {
    if (f.scrambled)
      for (char& c : f.written) c = static_cast<char>(static_cast<unsigned char>(c) ^ e.script.dat_key);
    write_data_file(e, "csvclose", f.name, f.written);
  }
  f = CsvFile{};
}

}  // namespace zephel::values
