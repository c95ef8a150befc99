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
struct NormalisedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// The file log (images loaded) or the label log (labels met).
struct NameLog {
  std::vector<std::string> names;  // normalised, in the order met; at most kMaxLogNames
  std::unordered_set<std::string, NormalisedHash, NormalisedEqual> index;
  bool on = false;                 // filelog / labellog: read at start, written at the end
};

struct PersistenceState {
  bool save_point_armed = false;
  bool autosave_off = false;
  bool kidoku_mode = false;
  std::vector<std::uint8_t> kidoku;  // one bit per script offset; exists only after kidokuskip
  NameLog label_log;                 // filled always, kept on disk with labellog
  NameLog file_log;                  // filled and kept only with filelog
  // savedir: the folder the script named for saves and state files (CP932,
  // no trailing '\'); empty for none. Kept in envdata, which is read before
  // the define block so that the files are found where they were written.
  std::string save_dir;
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
// The save into slot 999 before an error report.
void error_save(Engine& e);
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
