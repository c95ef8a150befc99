// The Lua host's part of the re-initialisation and of the game start.
#include "core/engine.h"

namespace zephel::lua {

// The define block binds commands and callbacks afresh after `definereset`
// (the interpreter and its functions stay), so binding the same words again
// is no duplicate.
void init(Engine& e) {
  LuaState& s = e.lua;
  s.commands.clear();
  s.callbacks.clear();
  s.text_handling = false;
}

// system.lua runs once per run, at the first game start.
void reset(Engine& e) {
  LuaState& s = e.lua;
  if (!s.present || s.system_lua_loaded) return;
  s.system_lua_loaded = true;
  run_lua_file(e, "system.lua");
}

}  // namespace zephel::lua
