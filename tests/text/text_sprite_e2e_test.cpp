// Text sprites through the real binary: the glyphs land inside the sprite's
// box in its colour, and nothing is drawn outside it. The exact pixels depend
// on the font, so only where and in which colour they fall is compared.
#include <gtest/gtest.h>

#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

TEST(TextSpriteEndToEnd, StrspDrawsItsGlyphsInItsColourInsideItsBox) {
  testkit::TempDir game;
  game.script(
      "*define\ngame\n*start\n"
      "strsp 1,\"あいうText\",100,100,10,2,24,24,2,2,0,0,#ffff00\n"
      "print 1\nend\n");
  auto r = testkit::run_zephel(game, {}, {"--screenshot", game.file("shot.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto bytes = platform::read_file(game.file("shot.png"));
  ASSERT_TRUE(bytes);
  graphics::DibSurface s;
  ASSERT_TRUE(graphics::decode::decode_png(*bytes, s, false, 1));
  int inside = 0, outside = 0, off_colour = 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const std::uint8_t* p = s.row(y) + 3 * x;
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      // Ten cells of 26 pixels by two rows of 26, from 100,100.
      bool in_box = x >= 100 && x < 100 + 10 * 26 && y >= 100 && y < 100 + 2 * 26;
      (in_box ? inside : outside) += 1;
      if (p[0] != 0) ++off_colour;  // yellow on black has no blue
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(off_colour, 0);
}

}  // namespace
}  // namespace zephel
