// Private to persistence/: the state files' names and their reads and
// writes, shared by the writers, the start-up readers and the commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/persistence.h"
#include "persistence/state_files.h"

namespace zephel::persistence {

constexpr char kGlobalSaveFile[] = "gloval.sav";
constexpr char kReadTextFile[] = "kidoku.dat";
constexpr char kEnvironmentFile[] = "envdata";
constexpr char kFileLogFile[] = "Zprflog.dat";
constexpr char kLabelLogFile[] = "Zprllog.dat";

// Writes a file of the save folder unless it holds these bytes already;
// a file that cannot be written is skipped (the old one stays).
void write_state_file(Engine& e, std::string_view name, std::string bytes);
// envdata lies in the folder above the one savedir names (the game folder,
// or --save-dir): it is what says where that folder is.
std::optional<std::string> read_environment_file(Engine& e);
void write_environment_file(Engine& e, std::string bytes);

// The fourteen settings envdata keeps, as they are now.
EnvData current_environment(const Engine& e);

void add_logged_names(NameLog& log, const std::vector<std::string>& names);
// kidokuskip: the bitmap for the loaded script, filled from kidoku.dat.
void create_read_text_bitmap(Engine& e);
// The early save directory: envdata's save folder, before the define block.
void read_early_save_dir(Engine& e);

}  // namespace zephel::persistence
