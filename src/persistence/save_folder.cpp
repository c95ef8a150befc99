#include "persistence/save_folder.h"

#include <cstdio>

#include "core/engine.h"
#include "platform/files.h"
#include "platform/temp_dir.h"
#include "platform/user_config.h"

namespace zephel::persistence {

namespace {

// Only plain names: the folder is the one place these files go.
bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

// The folder the game asks for: `savedir` inside the game folder (confined
// like every write; a name that would leave it is not used), else the game
// folder itself.
std::string wanted_folder(Engine& e) {
  const std::string& dir = e.persist.save_dir;
  if (dir.empty()) return e.files.root();
  std::optional<std::string> path = e.files.path_for_writing(dir);
  return path ? *path : e.files.root();
}

// A folder that exists and takes new files, or that can be made: its
// deepest existing ancestor takes new files.
bool writable(const std::string& dir) {
  std::string p = dir;
  while (!p.empty() && !platform::is_directory(p)) {
    if (platform::file_size(p)) return false;  // a file stands in the way
    std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) return platform::can_create_in(".");
    p.erase(slash == 0 ? 1 : slash);
    if (p == "/") break;
  }
  return platform::can_create_in(p.empty() ? "." : p);
}

std::string short_hash(std::string_view text) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  char out[9];
  std::snprintf(out, sizeof out, "%08x", h);
  return out;
}

// A game installed where it cannot write keeps its saves in the player's
// data folder, one folder per game (its name and a hash of its path).
std::string fallback_folder(Engine& e) {
  std::string game = platform::absolute_path(e.files.root());
  std::string name = game.substr(game.rfind('/') + 1);
  if (name.empty()) name = "game";
  std::optional<std::string> dir = platform::user_data_dir(name + "-" + short_hash(game));
  return dir ? *dir : e.files.root();
}

}  // namespace

std::string base_save_folder(Engine& e) {
  if (!e.options.save_dir.empty()) return e.options.save_dir;
  return writable(e.files.root()) ? e.files.root() : fallback_folder(e);
}

std::string save_folder(Engine& e) {
  if (!e.options.save_dir.empty()) return e.options.save_dir;
  PersistenceState& p = e.persist;
  std::string wanted = wanted_folder(e);
  if (wanted == p.folder_for) return p.folder;
  p.folder_for = wanted;
  p.folder = wanted;
  if (!writable(wanted)) {
    p.folder = fallback_folder(e);
    if (!p.fallback_told) {
      std::fprintf(stderr, "zephel: %s cannot be written; saves go to %s\n", wanted.c_str(), p.folder.c_str());
      p.fallback_told = true;
    }
  }
  return p.folder;
}

std::optional<std::string> save_file_path(Engine& e, std::string_view name) {
  if (!plain_name(name)) return std::nullopt;
  return save_folder(e) + "/" + std::string(name);
}

std::optional<std::string> read_save_file(Engine& e, std::string_view name) {
  std::optional<std::string> path = save_file_path(e, name);
  if (!path) return std::nullopt;
  return platform::read_file(*path);
}

bool save_file_exists(Engine& e, std::string_view name) {
  std::optional<std::string> path = save_file_path(e, name);
  return path && platform::file_size(*path).has_value();
}

bool write_save_file(Engine& e, std::string_view name, std::string_view bytes) {
  std::optional<std::string> path = save_file_path(e, name);
  if (!path) return false;
  std::string folder = save_folder(e);
  if (!platform::is_directory(folder) && !platform::make_directories(folder)) return false;
  // An unchanged file is not written again (nor its time moved on).
  if (std::optional<std::string> old = platform::read_file(*path); old && *old == bytes) return true;
  bool written = platform::write_file_atomic(*path, bytes);
  e.files.invalidate();
  return written;
}

bool remove_save_file(Engine& e, std::string_view name) {
  std::optional<std::string> path = save_file_path(e, name);
  if (!path) return false;
  if (!platform::file_size(*path)) return true;
  bool removed = platform::remove_file(*path);
  e.files.invalidate();
  return removed;
}

}  // namespace zephel::persistence
