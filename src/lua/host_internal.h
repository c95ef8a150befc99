// What the files of this folder share: the registration of library
// functions, the argument checks, and the protected calls.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/stop.h"

namespace zephel {
struct Engine;
}

namespace zephel::lua {

// A library function: reads its arguments, empties the stack, pushes its
// results and returns their count.
using LibFunction = int (*)(Engine&, lua_State*);

// Holds an engine stop (its exit status) and unwinds Lua with an error
// that no Lua code can keep (see lua_host.h). Never returns.
int hold_stop(Engine& e, lua_State* L, int exit_status);

// The entry Lua calls: the engine from the first upvalue, and no engine
// stop ever leaves through Lua's frames.
template <LibFunction F>
int entry(lua_State* L) {
  Engine& e = *static_cast<Engine*>(lua_touserdata(L, lua_upvalueindex(1)));
  int stopped = 0;
  try {
    return F(e, L);
  } catch (const core::EngineStop& stop) {
    stopped = stop.exit_status;
  }
  return hold_stop(e, L, stopped);
}

struct LibEntry {
  const char* name;
  lua_CFunction function;
};

// Each area's table of functions, registered in this order at start-up.
std::span<const LibEntry> script_functions();
std::span<const LibEntry> value_input_functions();
std::span<const LibEntry> sprite_functions();
std::span<const LibEntry> sound_file_functions();
std::span<const LibEntry> spline_functions();

// Registers a global function whose first upvalue is the engine.
void register_function(Engine& e, lua_State* L, const char* name, lua_CFunction f);

// ---- argument checks (1-based positions, as Lua counts)
// Raises a Lua error with the caller's position in front.
[[noreturn]] void raise(lua_State* L, std::string_view message);
// The usage message when argument `at` is not of the kind.
void need_number(lua_State* L, int at, std::string_view usage);
void need_string(lua_State* L, int at, std::string_view usage);
void need_boolean(lua_State* L, int at, std::string_view usage);
void need_table(lua_State* L, int at, std::string_view usage);
// A number as a 32-bit integer: toward zero, NaN as 0, held to the range.
std::int32_t to_int32(double v);
std::int32_t int_at(lua_State* L, int at);
// The bytes of a string argument up to its first NUL, as engine strings are.
std::string string_at(lua_State* L, int at);
// Empties the stack, for the results.
inline void clear(lua_State* L) { lua_settop(L, 0); }

// ---- protected calls
// Calls the function below `nargs` arguments; true when it ran. Lua's text
// of a failure goes to last_error; a held engine stop is thrown again.
bool protected_call(Engine& e, int nargs, int nresults);
// Compiles and runs a chunk under `chunk_name`; false on an error.
bool run_chunk(Engine& e, std::string_view text, const std::string& chunk_name);
// A Lua error that ends the run without the engine's own report: the host
// shows Lua's text, and the run ends as after a script error.
[[noreturn]] void end_after_lua_error(Engine& e);

}  // namespace zephel::lua
