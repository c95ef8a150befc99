// The preparation of Lua text: any bytes give a chunk at most twice their
// length, with no carriage return but the second byte of a character in a
// string, equal to the input less its CRs when no string is open; Lua's
// compiler then reads the chunk without harm.
#include <lua.hpp>

#include <algorithm>
#include <string>

#include "fuzz_common.h"
#include "lua/lua_host.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::bytes(data, size);
  const std::string out = lua::prepare_chunk(in);
  FUZZ_CHECK(out.size() <= 2 * in.size());
  FUZZ_CHECK(std::count(out.begin(), out.end(), '\r') <= std::count(in.begin(), in.end(), '\r'));
  if (in.find('"') == std::string_view::npos) {
    std::string plain(in);
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    FUZZ_CHECK(out == plain);
  }
  static lua_State* L = luaL_newstate();
  if (luaL_loadbuffer(L, out.data(), out.size(), "=fuzz") == 0 || lua_gettop(L) > 0) lua_settop(L, 0);
  return 0;
}
