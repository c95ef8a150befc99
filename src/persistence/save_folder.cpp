#include "persistence/save_folder.h"

#include "core/engine.h"
#include "platform/files.h"
#include "platform/temp_dir.h"

namespace zephel::persistence {

namespace {

// Only plain names: the folder is the one place these files go.
bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

std::string save_folder(Engine& e) {
  return e.options.save_dir.empty() ? e.files.root() : e.options.save_dir;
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
  if (!platform::is_directory(save_folder(e)) && !platform::make_directories(save_folder(e))) return false;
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
