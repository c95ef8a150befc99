// Save games, global state, read-text flags and the name logs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zephel {
struct Engine;
}

namespace zephel::persistence {

struct PersistenceState {
  bool save_point_armed = false;
  bool autosave_off = false;
  bool kidoku_mode = false;
  std::vector<std::uint8_t> kidoku;             // one bit per script offset
  std::unordered_set<std::string> label_log;    // names passed by a jump
  std::vector<std::string> label_log_order;
  std::unordered_set<std::string> file_log;     // upper-cased, '\' separators
};

void log_label(Engine& e, std::string_view name);
bool label_logged(const Engine& e, std::string_view name);
void log_file(Engine& e, std::string_view name);
bool file_logged(const Engine& e, std::string_view name);

// The read-text bit of a script offset: marks it, and reports whether it was
// already set (offsets without a bit count as unread).
bool mark_read(Engine& e, std::int32_t offset, bool& had_bit);

// The save-point snapshot the run loop takes at its hooks.
void save_point_snapshot(Engine& e);
// The save into slot 999 before an error report.
void error_save(Engine& e);
// Writes global variables, read-text flags and the environment.
void save_persistent_state(Engine& e);
// Gives the global variables (from the global boundary up) their values at
// a start: those of the global save, or 0 and empty without one. Runs at the
// first start and after every definereset, once the header has fixed the
// boundary.
void load_global_variables(Engine& e);

// Removes the temporary files of atomic writes that a killed run left in the
// save directory and the game directory. Once per process, at start-up.
void remove_stale_partial_writes(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::persistence
