// The interpreter's life, the protected calls and the engine stops held
// while Lua unwinds.
#include "lua/lua_host.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/engine.h"
#include "core/error.h"
#include "direct/direct.h"
#include "lua/host_internal.h"

namespace zephel::lua {

// Opens the one Lua interpreter, runs scripts in it under protection and carries engine stops past
// Lua. detect_library must run first; after it, chunks and functions go through protected_call,
// which turns a Lua error into false and last_error. A stop met inside Lua is held in pending_stop
// while stop_hook keeps raising errors, and protected_call throws it again. Closing drops the hook
// first, since lua_close runs finalisers that could still trigger it.
void StateCloser::operator()(lua_State* L) const {
  lua_sethook(L, nullptr, 0, 0);
  lua_close(L);
}

namespace {

constexpr const char kStopText[] = "the engine is stopping";
constexpr const char kEngineKey[] = "zephel.engine";

// Lua code is work as interpreter steps are: every kWorkInstructions
// instructions move the virtual clock, so a Lua loop that never waits still
// reaches the run's time limit (an instruction costs far less than a step).
constexpr int kWorkInstructions = 1000;
// At 100 microseconds per 1000 instructions, ten million instructions make one virtual second.
constexpr std::uint32_t kWorkUs = 100;

// A hook is a plain C function with no upvalues, so it finds the engine through the registry. The
// key must be set before a hook is armed.
Engine& engine_in_registry(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kEngineKey);
  auto* e = static_cast<Engine*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return *e;
}

// True from charge_work means the time is used up. The stop is caught before it can pass through
// Lua's frames, and hold_stop runs after the handler has ended because it leaves by a Lua error.
void work_hook(lua_State* L, lua_Debug*) {
  Engine& e = engine_in_registry(L);
  if (!e.platform.charge_work(kWorkUs)) return;
  int stopped = 0;
  try {
    interaction::end_run_out_of_time(e);
  } catch (const core::EngineStop& stop) {
    stopped = stop.exit_status;
  }
  hold_stop(e, L, stopped);
}

void arm_work_hook(lua_State* L) { lua_sethook(L, work_hook, LUA_MASKCOUNT, kWorkInstructions); }

// Every Lua instruction after an engine stop raises an error again, so a
// script's own pcall cannot keep the run going.
void stop_hook(lua_State* L, lua_Debug*) {
  lua_pushstring(L, kStopText);
  lua_error(L);
}

void arm_stop_hook(lua_State* L) { lua_sethook(L, stop_hook, LUA_MASKCOUNT, 1); }

// Native code runs only when the player allowed plug-ins: without that, the
// standard library's ways to start programs and load shared objects go.
void close_native_doors(Engine& e, lua_State* L) {
  if (e.plugin.allowed) return;
  auto remove = [L](const char* table, const char* field) {
    lua_getglobal(L, table);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
  };
  remove("os", "execute");
  remove("io", "popen");
  remove("package", "loadlib");
  // The C loaders of `require` (the Lua loaders stay).
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      // In Lua 5.1 slots 3 and 4 hold the C loaders; require stops at the first nil, so slots 1
      // and 2 still serve.
      lua_rawseti(L, -2, 4);
      lua_pushnil(L);
      lua_rawseti(L, -2, 3);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void register_library(Engine& e, lua_State* L) {
  for (auto table : {script_functions(), value_input_functions(), sprite_functions(), sound_file_functions(),
                     spline_functions()})
    for (const LibEntry& f : table) register_function(e, L, f.name, f.function);
  direct::open_lua_library(e, L);
  LuaState& s = e.lua;
  // Set once with the library; init does not touch these, so they outlast a new run of the define
  // block.
  s.animation_mode = false;
  s.animation_interval = 15;
  s.last_animation = 0;
}

lua_State* state_of(Engine& e) { return e.lua.state.get(); }

}  // namespace

// ---------------------------------------------------------------- start-up and end

void detect_library(Engine& e) {
  LuaState& s = e.lua;
  if (s.state) return;
  lua_State* L = luaL_newstate();
  if (!L) core::fatal_message(e, "エラー", "Luaを初期化できません。");
  s.state.reset(L);
  lua_pushlightuserdata(L, &e);
  lua_setfield(L, LUA_REGISTRYINDEX, kEngineKey);
  arm_work_hook(L);
  luaL_openlibs(L);
  close_native_doors(e, L);
  register_library(e, L);
  s.present = true;
}

// Stays true after finalize, which drops only the state; run_chunk and call_function therefore
// test the state itself.
bool library_present(const Engine& e) { return e.lua.present; }

bool serves_scriptless_game(Engine& e) {
  if (e.files.exists("zplua.dll") || e.files.exists("dll\\zplua.dll")) return true;
  return archive::open_resource(e, "system.lua").has_value();
}

// With a call in progress the interpreter's stack is in use and must not be freed under it, so the
// state stays with its unique_ptr.
void finalize(Engine& e) {
  if (e.lua.depth == 0) e.lua.state.reset();
}

void register_function(Engine& e, lua_State* L, const char* name, lua_CFunction f) {
  lua_pushlightuserdata(L, &e);
  lua_pushcclosure(L, f, 1);
  lua_setglobal(L, name);
}

// ---------------------------------------------------------------- engine stops under Lua

int hold_stop(Engine& e, lua_State* L, int exit_status) {
  // The first stop wins: with 2 held, a later 1 is dropped. The test is for presence, so a held
  // status 0 counts too.
  if (!e.lua.pending_stop) e.lua.pending_stop = exit_status;
  arm_stop_hook(L);
  // Hooks belong to a thread: L may be a coroutine, and the main thread must stop as well.
  if (lua_State* main = state_of(e)) arm_stop_hook(main);
  lua_pushstring(L, kStopText);
  return lua_error(L);
}

int hold_engine_stop(Engine& e, lua_State* L, int exit_status) { return hold_stop(e, L, exit_status); }

// The function and its nargs arguments must be on top of the main stack. On success the results
// remain there; on failure the stack is back below the function and last_error is set.
bool protected_call(Engine& e, int nargs, int nresults) {
  LuaState& s = e.lua;
  lua_State* L = state_of(e);
  // With 5 values on the stack and 2 arguments, base is 5 - 2 - 1 = 2: what lay under the
  // function.
  int base = lua_gettop(L) - nargs - 1;
  ++s.depth;
  int status = lua_pcall(L, nargs, nresults, 0);
  --s.depth;
  if (s.pending_stop) {
    lua_settop(L, base);
    int exit_status = *s.pending_stop;
    // An inner call leaves the stop and its hook in place for the Lua frames outside it. The
    // outermost one clears both; otherwise the next call would fail at its first instruction.
    if (s.depth == 0) {
      s.pending_stop.reset();
      arm_work_hook(L);
    }
    throw core::EngineStop{exit_status};
  }
  if (status == 0) return true;
  const char* text = lua_tostring(L, -1);
  s.last_error = text ? text : "(error object is not a string)";
  lua_settop(L, base);
  return false;
}

bool run_chunk(Engine& e, std::string_view text, const std::string& chunk_name) {
  lua_State* L = state_of(e);
  if (!L) return false;
  if (luaL_loadbuffer(L, text.data(), text.size(), chunk_name.c_str()) != 0) {
    const char* why = lua_tostring(L, -1);
    e.lua.last_error = why ? why : "";
    lua_pop(L, 1);
    return false;
  }
  return protected_call(e, 0, 0);
}

[[noreturn]] void end_after_lua_error(Engine& e) {
  // Shown before the shutdown, whose :end callback may put another text in last_error.
  shell::message_box(e, "Lua", e.lua.last_error);
  shell::shutdown(e);
  throw core::EngineStop{core::kExitScriptError};
}

// ---------------------------------------------------------------- argument checks

[[noreturn]] void raise(lua_State* L, std::string_view message) {
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  lua_error(L);
  // lua_error unwinds (the C++ build of Lua throws); it never comes back.
  __builtin_unreachable();
}

// A string that reads as a number, such as "12", passes too, and int_at then gives 12.
void need_number(lua_State* L, int at, std::string_view usage) {
  if (!lua_isnumber(L, at)) raise(L, usage);
}
void need_string(lua_State* L, int at, std::string_view usage) {
  if (!lua_isstring(L, at)) raise(L, usage);
}
void need_boolean(lua_State* L, int at, std::string_view usage) {
  if (!lua_isboolean(L, at)) raise(L, usage);
}
void need_table(lua_State* L, int at, std::string_view usage) {
  if (!lua_istable(L, at)) raise(L, usage);
}

// A cast out of range is undefined in C++, so the ends are clamped: 3e9 gives 2147483647, NaN
// gives 0, and -2.9 is cut to -2.
std::int32_t to_int32(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (v <= lo) return std::numeric_limits<std::int32_t>::min();
  if (v >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

std::int32_t int_at(lua_State* L, int at) { return to_int32(lua_tonumber(L, at)); }

std::string string_at(lua_State* L, int at) {
  const char* p = lua_tostring(L, at);
  return p ? std::string(p) : std::string();
}

// ---------------------------------------------------------------- commands

const std::string* find_command(const Engine& e, std::string_view word) {
  if (e.lua.commands.empty()) return nullptr;
  auto it = e.lua.commands.find(word);
  return it == e.lua.commands.end() ? nullptr : &it->second;
}

bool call_function(Engine& e, const std::string& function) {
  lua_State* L = state_of(e);
  if (!L) return false;
  int top = lua_gettop(L);
  // An unknown name pushes nil, and calling nil is a Lua error, so it too is shown and gives
  // false.
  lua_getglobal(L, function.c_str());
  bool ran = protected_call(e, 0, 0);
  if (!ran) shell::message_box(e, "Lua", e.lua.last_error);
  lua_settop(L, top);
  return ran;
}

}  // namespace zephel::lua
