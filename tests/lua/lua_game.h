// Game folders for the Lua tests: a script, a system.lua (UTF-8 in the
// test, Shift-JIS on disk) and a small picture.
#pragma once

#include <string>
#include <string_view>

#include "graphics/decode/decode.h"
#include "graphics/surface.h"
#include "testkit/testkit.h"

namespace zephel::lua_test {

// A 4 x 2 picture of one colour.
inline std::string small_bmp() {
  graphics::DibSurface s;
  s.create(4, 2);
  for (std::uint8_t& b : s.bits) b = 0x40;
  return graphics::decode::encode_bmp(s);
}

struct LuaGame {
  testkit::TempDir dir;
  LuaGame(std::string_view script, std::string_view system_lua) {
    if (!script.empty()) dir.script(script);
    dir.write("system.lua", testkit::sjis(system_lua));
    dir.write("pic.bmp", small_bmp());
  }
  testkit::RunResult run(std::string_view input = {}, const std::vector<std::string>& extra = {}) const {
    return testkit::run_zephel(dir, input, extra);
  }
};

}  // namespace zephel::lua_test
