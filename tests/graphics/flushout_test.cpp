// The zoom into white: each frame's colour from the blend of the whitened
// zoom over the previous frame, the frames' times, and the white screen
// that stays until the next background.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "graphics/decode/decode.h"
#include "platform/files.h"

#include "screen_harness.h"

namespace zephel {
namespace {

constexpr int kW = 320, kH = 240;

int mul(int a, int b) { return a * b / 255; }

// The colour of each of the 28 frames at a column that shows `start`
// throughout (a solid half of the picture).
std::vector<std::uint32_t> frames_of(std::uint32_t start) {
  int ch[3] = {static_cast<int>(start >> 16) & 0xFF, static_cast<int>(start >> 8) & 0xFF,
               static_cast<int>(start) & 0xFF};
  const int base[3] = {ch[0], ch[1], ch[2]};
  std::vector<std::uint32_t> out;
  for (int k = 4; k <= 31; ++k) {
    for (int i = 0; i < 3; ++i) ch[i] = mul(std::min(base[i] + 8 * k, 255), 64) + mul(ch[i], 191);
    out.push_back(static_cast<std::uint32_t>(ch[0] << 16 | ch[1] << 8 | ch[2]));
  }
  return out;
}

bool all_white(const graphics::DibSurface& s) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (screen_test::pixel(s, x, y) != 0xFFFFFFu) return false;
  return true;
}

TEST(Flushout, FramesWhitenAndTheScreenStaysWhite) {
  const std::uint32_t left = 0x204060, right = 0x806010;
  for (const char* command : {"flushout 540", "yugami 540"}) {
    testkit::TempDir d;
    d.write("p.bmp", screen_test::bmp(kW, kH, [&](int x, int) { return x < kW / 2 ? left : right; }));
    screen_test::write_game(d, "", std::string("bg \"p.bmp\",1\nresettimer\n") + command +
                                       "\ngettimer %1");
    auto r = screen_test::run_game(d);
    ASSERT_EQ(r.status, 0) << command << r.err;
    auto want_left = frames_of(left), want_right = frames_of(right);
    ASSERT_GE(r.frames.size(), 29u);
    const std::size_t first = r.frames.size() - 29;
    const std::uint32_t t0 = r.frames[first].ms;
    for (std::size_t i = 0; i < 28; ++i) {
      const auto& f = r.frames[first + i];
      EXPECT_EQ(f.ms - t0, i * 20) << command << " frame " << i;  // 540 / 27
      for (int y : {0, kH / 2, kH - 1}) {
        EXPECT_EQ(screen_test::pixel(f.picture, 5, y), want_left[i]) << command << " frame " << i;
        EXPECT_EQ(screen_test::pixel(f.picture, kW - 6, y), want_right[i]) << command << " frame " << i;
      }
    }
    EXPECT_TRUE(all_white(r.frames.back().picture)) << command;
    EXPECT_EQ(r.frames.back().ms - t0, 28u * 20) << command;
    EXPECT_GE(r.engine->vars.num[1], 28 * 20) << command;
    EXPECT_LE(r.engine->vars.num[1], 28 * 20 + 2) << command;
    // The background itself is white, so a recomposition keeps the white.
    const auto& screen = r.engine->graphics.screen;
    EXPECT_TRUE(all_white(r.display())) << command;
    EXPECT_TRUE(all_white(screen.composition)) << command;
    EXPECT_TRUE(all_white(screen.background.surface)) << command;
    EXPECT_EQ(screen.background.tag, "") << command;
    EXPECT_EQ(screen.background_name, "p.bmp") << command;  // the name stays
  }
}

// The first frame zooms the centre region 3W/4 wide over the screen: its
// left edge shows column W/2 - 3W/8, its right edge the column just short
// of W/2 + 3W/8, and the centre stays the centre.
TEST(Flushout, FirstFrameZoomsTheCentreRegion) {
  testkit::TempDir d;
  d.write("p.bmp", screen_test::bmp(kW, kH, [](int x, int) { return static_cast<std::uint32_t>(x / 2) << 8; }));
  screen_test::write_game(d, "", "bg \"p.bmp\",1\nflushout 270");
  auto r = screen_test::run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.frames.size(), 29u);
  const auto& first = r.frames[r.frames.size() - 29].picture;
  struct Column {
    int x, source;
  };
  for (Column c : {Column{0, 40}, Column{160, 160}, Column{319, 279}}) {
    int g = mul(std::min(c.source / 2 + 32, 255), 64) + mul(c.x / 2, 191);
    int lift = mul(32, 64);  // red and blue: 0 raised by 32
    std::uint32_t want = static_cast<std::uint32_t>(lift << 16 | g << 8 | lift);
    EXPECT_EQ(screen_test::pixel(first, c.x, 100), want) << "column " << c.x;
  }
}

TEST(Flushout, ZeroAndNegativeTimesShowTheFramesWithoutWaiting) {
  for (const char* command : {"flushout 0", "yugami -100", "flushout 26", "yugami -2147483647"}) {
    testkit::TempDir d;
    d.write("p.bmp", screen_test::solid_bmp(kW, kH, 0x336699));
    screen_test::write_game(d, "", std::string("bg \"p.bmp\",1\nresettimer\n") + command + "\ngettimer %1");
    auto r = screen_test::run_game(d);
    ASSERT_EQ(r.status, 0) << command << r.err;
    EXPECT_LE(r.engine->vars.num[1], 2) << command;
    EXPECT_TRUE(all_white(r.display())) << command;
  }
}

TEST(Flushout, WhiteUntilTheNextBackground) {
  testkit::TempDir d;
  d.write("p.bmp", screen_test::solid_bmp(kW, kH, 0x336699));
  d.write("s.bmp", screen_test::solid_bmp(10, 10, 0x00FF00));
  // A sprite drawn later composes over the white background.
  screen_test::write_game(d, "", "bg \"p.bmp\",1\nflushout 54\nlsp 1,\":c;s.bmp\",0,0\nprint 1");
  auto r = screen_test::run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(screen_test::pixel(r.display(), 5, 5), 0x00FF00u);
  EXPECT_EQ(screen_test::pixel(r.display(), 100, 100), 0xFFFFFFu);
  testkit::TempDir d2;
  d2.write("p.bmp", screen_test::solid_bmp(kW, kH, 0x336699));
  screen_test::write_game(d2, "", "bg \"p.bmp\",1\nflushout 54\nbg \"p.bmp\",1");
  auto r2 = screen_test::run_game(d2);
  ASSERT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(screen_test::pixel(r2.display(), 100, 100), 0x336699u);
}

graphics::DibSurface read_png(const std::string& path) {
  graphics::DibSurface s;
  auto bytes = platform::read_file(path);
  EXPECT_TRUE(bytes) << path;
  if (bytes) {
    EXPECT_TRUE(graphics::decode::decode_png(*bytes, s, false, 1)) << path;
  }
  return s;
}

// The real binary: the dumped frames whiten step by step and end white, as
// does the screenshot of the display surface.
TEST(Flushout, DumpedFramesAndScreenshotOfTheBinary) {
  const std::uint32_t colour = 0x204060;
  testkit::TempDir d;
  d.write("p.bmp", screen_test::solid_bmp(kW, kH, colour));
  screen_test::write_game(d, "", "bg \"p.bmp\",1\nyugami 270");
  std::string shot = d.file("shot.png"), frames = d.file("frames");
  auto r = testkit::run_zephel(d, {}, {"--screenshot", shot, "--dump-frames", frames});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(frames))
    if (entry.path().extension() == ".png") names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 29u);
  auto want = frames_of(colour);
  const std::size_t first = names.size() - 29;
  for (std::size_t i = 0; i < 28; ++i)
    EXPECT_EQ(screen_test::pixel(read_png(names[first + i]), 100, 100), want[i]) << names[first + i];
  EXPECT_TRUE(all_white(read_png(names.back())));
  EXPECT_TRUE(all_white(read_png(shot)));
}

}  // namespace
}  // namespace zephel
