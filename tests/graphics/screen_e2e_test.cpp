// The real binary over small game folders: --screenshot writes the display
// surface, --dump-frames every presented frame of the window.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "screen_harness.h"

namespace zephel {
namespace {

graphics::DibSurface read_png(const std::string& path) {
  graphics::DibSurface s;
  auto bytes = platform::read_file(path);
  EXPECT_TRUE(bytes) << path;
  if (bytes) EXPECT_TRUE(graphics::decode::decode_png(*bytes, s, false, 1)) << path;
  return s;
}

TEST(ScreenEndToEnd, BlindsBackgroundStandingPictureAndAnimatedSprite) {
  testkit::TempDir d;
  d.write("room.bmp", screen_test::solid_bmp(320, 240, 0x336699));
  d.write("girl.bmp", screen_test::solid_bmp(60, 120, 0xFFCC99));
  d.write("star.bmp", screen_test::bmp(40, 10, [](int x, int) { return x < 20 ? 0xFFFF00u : 0xFF8800u; }));
  screen_test::write_game(d, "", R"(bg "room.bmp",2,160
ld c,":c;girl.bmp",10,300
lsp 1,":c/2,100,0;star.bmp",10,10
print 1
wait 150)");
  std::string shot = d.file("shot.png"), frames = d.file("frames");
  auto r = testkit::run_zephel(d, {}, {"--screenshot", shot, "--dump-frames", frames});
  ASSERT_EQ(r.status, 0) << r.err;
  graphics::DibSurface s = read_png(shot);
  ASSERT_EQ(s.width, 320);
  ASSERT_EQ(s.height, 240);
  EXPECT_EQ(screen_test::pixel(s, 5, 200), 0x336699u);     // background
  EXPECT_EQ(screen_test::pixel(s, 160, 200), 0xFFCC99u);   // standing picture, centred on the baseline
  EXPECT_EQ(screen_test::pixel(s, 15, 15), 0xFF8800u);     // the sprite's second cell after 100 ms
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(frames)) count += entry.path().extension() == ".png";
  EXPECT_GE(count, 16u);  // the blinds' steps among them
  // A frame from the middle of the blinds shows both pictures in stripes.
  graphics::DibSurface mid = read_png(frames + "/frame_000005.png");
  EXPECT_EQ(screen_test::pixel(mid, 0, 200), 0x336699u);
  EXPECT_EQ(screen_test::pixel(mid, 15, 200), 0u);
}

}  // namespace
}  // namespace zephel
