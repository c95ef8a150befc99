// Sprites placed from Lua reach the screen: the real binary's screenshot,
// compared pixel for pixel.
#include <gtest/gtest.h>

#include "graphics/decode/decode.h"
#include "lua_game.h"
#include "platform/files.h"

namespace zephel {
namespace {

std::uint32_t pixel(const graphics::DibSurface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

TEST(LuaScreen, SpritesPlacedFromLuaAreShown) {
  lua_test::LuaGame g("*define\nluasub place\ngame\n*start\nplace\nwait 10\nend\n",
                      "function ZPCOM_place()\n"
                      "  ZPSpLoad(0, ':c;pic.bmp') ZPSpMove(0, 100, 50, 255)\n"
                      "  ZPSpLoad(1, ':c;pic.bmp') ZPSpMove(1, 200, 50, 255) ZPSpVisible(1, false)\n"
                      "  ZPSpLoad(2, ':c;pic.bmp')\n"  // loaded, but right of the screen
                      "  ZPUpdate()\n"
                      "end\n");
  std::string shot = g.dir.file("shot.png");
  auto r = g.run("", {"--screenshot", shot});
  ASSERT_EQ(r.status, 0) << r.err;
  graphics::DibSurface s;
  auto bytes = platform::read_file(shot);
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(graphics::decode::decode_png(*bytes, s, false, 1));
  EXPECT_EQ(pixel(s, 100, 50), 0x404040u);
  EXPECT_EQ(pixel(s, 103, 51), 0x404040u);
  EXPECT_EQ(pixel(s, 104, 50), 0u);  // the picture is 4 x 2
  EXPECT_EQ(pixel(s, 99, 50), 0u);
  EXPECT_EQ(pixel(s, 200, 50), 0u);  // hidden
  EXPECT_EQ(pixel(s, 639, 0), 0u);
}

}  // namespace
}  // namespace zephel
