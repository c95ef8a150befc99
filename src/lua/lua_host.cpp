#include "lua/lua_host.h"

#include "core/engine.h"

namespace zephel::lua {

void detect_library(Engine& e) {
  e.lua.present = e.files.exists("zplua.dll") || e.files.exists("dll\\zplua.dll");
}

bool library_present(const Engine& e) { return e.lua.present; }

const std::string* find_command(const Engine& e, std::string_view word) {
  if (!e.lua.present || e.lua.commands.empty()) return nullptr;
  auto it = e.lua.commands.find(word);
  return it == e.lua.commands.end() ? nullptr : &it->second;
}

// The interpreter itself arrives with the Lua host work; until then nothing
// is bound, so these are reached only by an empty table.
bool call_function(Engine&, const std::string&) { return false; }

bool has_callback(const Engine& e, std::string_view name) {
  return e.lua.present && e.lua.callbacks.count(std::string(name)) > 0;
}

bool call_callback(Engine&, std::string_view, std::string_view) { return false; }

}  // namespace zephel::lua
