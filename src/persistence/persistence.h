// Save games, global state, read-text flags and the name logs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zephel {
struct Engine;
}

namespace zephel::persistence {

// Names are kept and compared normalised: '/' taken as '\', every byte
// upper-cased by the single-byte rule. The index hashes and compares
// through that rule, so a lookup needs no normalised copy.
struct NormalisedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const;
};
inline unsigned char normalised_byte(char c) {
  if (c == '/') return '\\';
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  return static_cast<unsigned char>(c);
}
// Inline: a jump of a loop compares its label's name with the log's.
struct NormalisedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (normalised_byte(a[i]) != normalised_byte(b[i])) return false;
    return true;
  }
};

// The file log (images loaded) or the label log (labels met).
struct NameLog {
  std::vector<std::string> names;  // normalised, in the order met; at most kMaxLogNames
  std::unordered_set<std::string, NormalisedHash, NormalisedEqual> index;
  bool on = false;                 // filelog / labellog: read at start, written at the end
};

constexpr std::size_t kSaveBufferLimit = 204800;  // bytes of one saved game
constexpr int kErrorSaveSlot = 999;
constexpr int kMaxSaveSlots = 20;                 // slots the save menu shows at most

struct PersistenceState {
  bool save_point_armed = false;
  bool autosave_off = false;

  // Save games. The snapshot is the saved game as of the last save point:
  // its state part, and once a save has written it, the tail after it.
  // savedir: the folder the script named for saves and state files (CP932,
  // no trailing '\'); empty for none. Kept in envdata, which is read before
  // the define block so that the files are found where they were written.
  std::string save_dir;
  std::string folder_for, folder;  // save_folder's last answer, and what it was for
  bool fallback_told = false;      // the read-only game folder was reported
  std::string snapshot;
  std::string scratch;             // the next snapshot, built aside
  std::size_t state_size = 0;      // bytes of the state part in `snapshot`
  std::int32_t save_point = 0;     // script cursor at the save point
  bool tail_written = false;
  // A command's save point, written when the command first waits (or a
  // save or an error comes first): until then only its position is kept.
  bool save_point_pending = false;
  std::int32_t pending_at = 0;

  // The save and load menus (savename, savenumber).
  std::string save_title = "＜セーブ＞", load_title = "＜ロード＞", slot_prefix = "しおり";
  int slot_count = 9;
  bool kidoku_mode = false;
  std::vector<std::uint8_t> kidoku;  // one bit per script offset; exists only after kidokuskip
  NameLog label_log;                 // filled always, kept on disk with labellog
  NameLog file_log;                  // filled and kept only with filelog
  // The global save outgrew its limit and was reported: the shutdown that
  // the report runs does not report it again.
  bool global_save_refused = false;
  // What each state file was last written with: a file whose bytes did not
  // change is not written again.
  std::unordered_map<std::string, std::string> written;
};

void log_label(Engine& e, std::string_view name);
bool label_logged(const Engine& e, std::string_view name);
// Does nothing unless filelog is on.
void log_file(Engine& e, std::string_view name);
bool file_logged(const Engine& e, std::string_view name);

// The read-text bit of a script offset: marks it, and reports whether it was
// already set (offsets without a bit count as unread).
bool mark_read(Engine& e, std::int32_t offset, bool& had_bit);

// savedir's setting: the folder (a trailing '\' dropped) and both name
// logs emptied, as they now belong to that folder.
void set_save_dir(Engine& e, std::string_view dir);

// The save-point snapshot the run loop takes at its hooks.
void save_point_snapshot(Engine& e);
// The save point of a command (defer_save_point, persistence/step_marks.h):
// its position now, its snapshot when the command first waits or saves.
// Waits call write_pending_save_point when save_point_pending is set.
void write_pending_save_point(Engine& e);
// The save into slot 999 before an error report.
void error_save(Engine& e);
// TakeSavePoint, SaveGame and LoadGame. Saving returns false (and sets the
// command result to 1) when the file was not written; loading returns
// false when the slot's file is missing or refused (the game goes on).
void take_save_point(Engine& e);
bool save_game(Engine& e, int slot);
// savegame2: the file ends with the comment in double quotes and '*'.
bool save_game(Engine& e, int slot, const std::string* comment);
bool load_game(Engine& e, int slot);
// "save<N>.dat" and "save<N>.ss".
std::string save_file_name(int slot);
std::string screenshot_file_name(int slot);
// The save and load menus and the dialog (the right-click menu, systemcall
// and the window menu open them). `system_call`: opened by systemcall.
void save_menu(Engine& e, bool system_call);
void load_menu(Engine& e, bool system_call);
void save_load_dialog(Engine& e, bool save);
// Writes what is due of the read-text flags, the global save, the
// environment and the name logs. A global save past its limit is reported
// (fatal) unless the engine is already shutting down.
void save_persistent_state(Engine& e);
// Gives the global variables (from the global boundary up) their values at
// a start: those of the global save, or 0 and empty without one. Runs at the
// first start and after every definereset, once the header has fixed the
// boundary.
void load_global_variables(Engine& e);
// The start-up steps after the define block: the name logs whose flags are
// on, then the environment file (its settings win over the define block's).
void read_name_logs(Engine& e);
void apply_environment(Engine& e);

// Removes the temporary files of atomic writes that a killed run left in the
// save directory and the game directory. Once per process, at start-up.
void remove_stale_partial_writes(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset) and reads the early save
// directory from envdata; `reset` puts its run-time state back for the run
// cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::persistence
