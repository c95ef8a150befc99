// The Lua host: one Lua 5.1 interpreter for the whole run, the command and
// callback table filled by `luasub` and `luacall`, the engine's Lua function
// library, and the protected calls every other folder goes through.
//
// Lua is always present (the engine carries its own interpreter); a game's
// `zplua.dll` is not needed and never loaded. Everything here runs on the
// main thread.
//
// Errors: a Lua error inside a protected call is caught here and reported
// as the caller's contract says. An engine report (or any EngineStop) raised
// while Lua code is on the stack never crosses Lua's own frames: it is held
// here, Lua is unwound with an error that no Lua code can keep, and the stop
// is thrown again once the outermost protected call has returned.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct lua_State;

namespace zephel {
struct Engine;
}

namespace zephel::lua {

constexpr int kSplineCount = 256;
constexpr int kSplinePoints = 32;

// One entry of the spline table: z is a sixth of the second derivative.
struct Spline {
  int count = 0;  // 0: never defined
  std::array<double, kSplinePoints> x{}, y{}, z{};
};

struct StateCloser {
  void operator()(lua_State* L) const;
};

struct LuaState {
  std::unique_ptr<lua_State, StateCloser> state;  // null before start-up and after the end
  bool present = false;       // the interpreter is up (from start-up on)
  bool text_handling = false; // luacall text/text0/tag bound
  // Script word -> Lua function ("ZPCOM_" + word), and ":word" -> callback
  // ("ZPCALL_" + word). Filled by the define block, emptied before each.
  std::map<std::string, std::string, std::less<>> commands;
  std::map<std::string, std::string, std::less<>> callbacks;

  bool system_lua_loaded = false;  // set at the first game start, never cleared
  bool animation_mode = false;
  std::uint32_t animation_interval = 15;
  std::uint32_t last_animation = 0;

  std::array<Spline, kSplineCount> splines;
  std::set<std::string, std::less<>> modules;  // ZL_require's lower-cased names

  // The engine stop held while Lua unwinds (its exit status).
  std::optional<int> pending_stop;
  int depth = 0;              // protected calls in progress
  std::string last_error;     // Lua's text of the last failed call
};

// ---- start-up and end
// Opens the interpreter and registers the function library (once per run).
void detect_library(Engine& e);
// For Lua functions registered outside this folder: holds an engine stop
// met inside one and unwinds Lua with an error no Lua code can keep, so
// the stop never crosses Lua's frames. Never returns.
int hold_engine_stop(Engine& e, lua_State* L, int exit_status);
bool library_present(const Engine& e);
// A folder without any script runs the built-in Lua script only when it
// looks like a Lua game (system.lua, or the game ships its Lua library);
// otherwise the missing script is reported.
bool serves_scriptless_game(Engine& e);
// The host's finalisation, after `:end`: closes the interpreter unless a
// Lua call is still on the stack (then the state closes when it unwinds).
void finalize(Engine& e);

// ---- commands and callbacks
// Looks up a bound script command; null when none.
const std::string* find_command(const Engine& e, std::string_view word);
// Calls a Lua function with no arguments and no results; false when it
// raised a Lua error (its text is in last_error).
bool call_function(Engine& e, const std::string& function);
bool has_callback(const Engine& e, std::string_view name);
// Calls a bound callback (":text", ":tag"...) with no argument or a string
// (the callbacks that take none ignore it). A Lua error ends the run with the callback's own failure
// message and Lua's text, so these return true; only ":end", which runs
// inside the shutdown, returns false instead. Unbound: does nothing.
bool call_callback(Engine& e, std::string_view name, std::string_view argument);
bool call_callback(Engine& e, std::string_view name);
// ":save" and ":load" with the slot number (the save files call these after
// a save or a load; ":savepoint" takes no argument).
bool call_slot_callback(Engine& e, std::string_view name, std::int32_t slot);
// The `:close` callback: true only when it returned the boolean true.
bool close_allowed(Engine& e);
// The Lua step of the animation tick; true when `:animation` asked for a
// screen refresh.
bool animation_step(Engine& e);

// ---- loaders
// Doubles the backslash that ends a Shift-JIS character inside a
// double-quoted string and drops carriage returns.
std::string prepare_chunk(std::string_view bytes);
// Finds a Lua file (loose, then the archives), prepares and runs it.
// Nothing found: false. A Lua error ends the run (exit status of a script
// error, Lua's text shown).
bool run_lua_file(Engine& e, std::string_view name);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` runs system.lua at
// the first game start.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::lua
