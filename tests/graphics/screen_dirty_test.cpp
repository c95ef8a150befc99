// The dirty region and RefreshScreen's area, in process on a bare screen;
// layer plug-ins through the binary's own run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "screen_harness.h"

namespace zephel {
namespace {

// A 320 x 240 engine with no script, so tests call the graphics functions directly. The size is
// set before the screen is created. The engine is declared after the platform it was built on and
// is therefore destroyed before it.
struct Screen {
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  Screen() {
    std::string error;
    platform = platform::make_headless(platform::HeadlessOptions{}, error);
    engine = std::make_unique<Engine>(*platform, core::Options{});
    engine->shell.screen_width = 320;
    engine->shell.screen_height = 240;
    graphics::init(*engine);
    graphics::create_screen(*engine);
    // A white background under a black composition: what a refresh redid shows.
    auto& bg = engine->graphics.screen.background;
    graphics::fill_image_rect(bg, 0, 0, 320, 240, 0xFFFFFF);
  }
  graphics::ScreenState& s() { return engine->graphics.screen; }
  // The composition starts black and the background is white, so this counts the pixels that have
  // been composed since the screen was made. The count adds up over several refreshes.
  int white_in_composition() {
    int n = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) n += screen_test::pixel(s().composition, x, y) == 0xFFFFFF;
    return n;
  }
};

TEST(ScreenDirty, OnePixelAtTheOriginIsNotLost) {
  Screen sc;
  // Right and bottom are inclusive, so four zeros mean one pixel, not an empty area. That is why
  // the region needs its own empty flag.
  graphics::mark_dirty(*sc.engine, 0, 0, 0, 0);
  EXPECT_FALSE(sc.s().dirty.empty);
  graphics::show_dirty_now(*sc.engine);
  EXPECT_TRUE(sc.s().dirty.empty);
  EXPECT_EQ(screen_test::pixel(sc.engine->graphics.display, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(screen_test::pixel(sc.engine->graphics.display, 1, 1), 0u);  // shown: the rectangle itself
  EXPECT_EQ(screen_test::pixel(sc.engine->graphics.window_buffer, 0, 0), 0xFFFFFFu);
}

TEST(ScreenDirty, RefreshingARectangleRecomposesOneMoreColumnAndRow) {
  Screen sc;
  // 0 to 9 is ten columns, and one more makes 11, so 11 * 11 = 121 pixels are redone.
  graphics::ClipRect r{0, 0, 9, 9};
  graphics::refresh_screen(*sc.engine, &r);
  EXPECT_EQ(sc.white_in_composition(), 121);
  // 315 to 319 is five columns and already touches the edge, so the extra column and row fall away
  // and 5 * 5 = 25 pixels are added.
  graphics::ClipRect edge{315, 235, 319, 239};  // cut to the screen
  graphics::refresh_screen(*sc.engine, &edge);
  EXPECT_EQ(sc.white_in_composition(), 121 + 25);
}

TEST(ScreenDirty, UnionIsClippedAfterwardsAndPiecesStayApart) {
  Screen sc;
  graphics::mark_dirty(*sc.engine, -10, -10, 5, 5);
  graphics::mark_dirty(*sc.engine, 300, 200, 400, 300);
  const auto& d = sc.s().dirty;
  EXPECT_EQ(d.bounds.left, 0);
  EXPECT_EQ(d.bounds.top, 0);
  EXPECT_EQ(d.bounds.right, 319);
  EXPECT_EQ(d.bounds.bottom, 239);
  EXPECT_EQ(d.count, 2);
  graphics::show_dirty_now(*sc.engine);
  // The first piece is cut to 0..5, six pixels plus one, giving 7 * 7 = 49. The second is cut to
  // 20 columns by 40 rows with no room for extras, giving 800. Redrawing the whole bounds would
  // give 76800 instead.
  EXPECT_EQ(sc.white_in_composition(), 7 * 7 + 20 * 40);  // each piece and its extra column and row
}

TEST(ScreenDirty, ManyPiecesMergeButCoverEverythingMarked) {
  Screen sc;
  // Forty squares of 3 x 3 pixels, 7 columns apart so that none overlap; the check below looks at
  // the middle of each.
  for (int i = 0; i < 40; ++i) graphics::mark_dirty(*sc.engine, i * 7, (i * 13) % 200, i * 7 + 2, (i * 13) % 200 + 2);
  graphics::mark_dirty(*sc.engine, 10, 10, 20, 20);
  graphics::mark_dirty(*sc.engine, 15, 15, 25, 25);  // overlaps: merged
  const auto& d = sc.s().dirty;
  EXPECT_LE(d.count, graphics::kMaxDirtyPieces);
  graphics::show_dirty_now(*sc.engine);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(screen_test::pixel(sc.engine->graphics.display, i * 7 + 1, (i * 13) % 200 + 1), 0xFFFFFFu) << i;
  // The far corner of the second overlapping rectangle, which a merge that kept only the first
  // would lose.
  EXPECT_EQ(screen_test::pixel(sc.engine->graphics.display, 25, 25), 0xFFFFFFu);
}

TEST(ScreenLayersPlugins, LayerIsInitialisedDrawnAndTimed) {
  if (std::system("cc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no C compiler to build a plug-in";
  testkit::TempDir d;
  // The plug-in draws a 10 x 10 orange square at (50,50), limited to the inclusive rectangle in r.
  // Its pixels are blue first and its rows run bottom up, 960 bytes for 320 pixels, hence 239 - y.
  d.write("layer.c", R"(#include <stdio.h>
#include <stdint.h>
static int timer_calls;
int Initialize(const char* p) { fprintf(stderr, "init %s\n", p); return 0; }
int Timer(void) { ++timer_calls; fprintf(stderr, "timer %d\n", timer_calls); return 1; }
int Draw(uint8_t* px, const int32_t* r) {
  for (int y = 50; y < 60; ++y)
    for (int x = 50; x < 60; ++x) {
      if (x < r[0] || x > r[2] || y < r[1] || y > r[3]) continue;
      uint8_t* p = px + (239 - y) * 960 + x * 3;
      p[0] = 0; p[1] = 0x80; p[2] = 0xFF;
    }
  return 0;
})");
  ASSERT_EQ(std::system(("cc -shared -fPIC -o " + d.file("layer.so") + " " + d.file("layer.c")).c_str()), 0);
  // Sprite 10 names the layer set up as number 3; sprite 11 names 40, which has no setlayer, and
  // the run must still end normally. With a 100 ms interval, the 350 ms wait has room for three
  // timer calls; the checks allow a fourth but not a fifth.
  screen_test::write_game(d, "setlayer 3,100,\"layer.dll/hello\"", "bg #000000,1\nlsp 10,\"*3\"\nlsp 11,\"*40\"\nprint 1\nwait 350");
  auto r = screen_test::run_game(d, {}, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("init hello"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("timer 3"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("timer 5"), std::string::npos) << r.err;
  EXPECT_EQ(screen_test::pixel(r.display(), 55, 55), 0xFF8000u);
  EXPECT_EQ(screen_test::pixel(r.display(), 60, 60), 0u);
}

}  // namespace
}  // namespace zephel
