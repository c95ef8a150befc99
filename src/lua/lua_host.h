// The Lua host contract the engine calls: the library is present when the
// game ships `zplua.dll` (or `dll/zplua.dll`); the engine serves it itself.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::lua {

struct LuaState {
  bool present = false;       // the game ships the Lua host library
  bool text_handling = false; // luacall text/text0/tag bound
  // Script word -> Lua function ("ZPCOM_" + word); never emptied.
  std::map<std::string, std::string, std::less<>> commands;
  // Callback word (":text") -> Lua function ("ZPCALL_" + word).
  std::map<std::string, std::string, std::less<>> callbacks;
};

void detect_library(Engine& e);
bool library_present(const Engine& e);
// Looks up a bound script command; null when none.
const std::string* find_command(const Engine& e, std::string_view word);
// Calls a Lua function with no arguments and no results; false on failure.
bool call_function(Engine& e, const std::string& function);
bool has_callback(const Engine& e, std::string_view name);
// Calls a callback with one string argument; false on failure.
bool call_callback(Engine& e, std::string_view name, std::string_view argument);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::lua
