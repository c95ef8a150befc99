// The running of a Lua file found loose or in the archives.
#include "archive/lookup.h"
#include "core/engine.h"
#include "lua/host_internal.h"
#include "lua/lua_host.h"

namespace zephel::lua {

bool run_lua_file(Engine& e, std::string_view name) {
  std::optional<std::string> bytes = archive::read_resource(e, name);
  if (!bytes) return false;
  if (!run_chunk(e, prepare_chunk(*bytes), "@" + std::string(name))) end_after_lua_error(e);
  return true;
}

}  // namespace zephel::lua
