// The folder that save games and state files (global variables, read-text
// flags, environment, name logs) live in, and the confined reads and
// atomic writes of those files. Names are plain file names such as
// "save3.dat"; anything that would leave the folder is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::persistence {

// The folder, as a real path: --save-dir when given, else savedir inside
// the game folder, else the game folder; a folder that cannot be written
// gives way to the player's fallback folder (said once).
std::string save_folder(Engine& e);
// The folder before savedir is applied: --save-dir, else the game folder,
// else (when that cannot be written) the player's fallback folder. The
// environment file lives here, since it is what names the savedir folder.
std::string base_save_folder(Engine& e);
// The real path of a state file in that folder (it may not exist yet);
// nothing when the name is refused.
std::optional<std::string> save_file_path(Engine& e, std::string_view name);
std::optional<std::string> read_save_file(Engine& e, std::string_view name);
bool save_file_exists(Engine& e, std::string_view name);
// Replaces the file whole (temporary file, then rename), making the folder
// on first use; false when it cannot, and the old file is then untouched.
bool write_save_file(Engine& e, std::string_view name, std::string_view bytes);
// A missing file is no failure.
bool remove_save_file(Engine& e, std::string_view name);

}  // namespace zephel::persistence
