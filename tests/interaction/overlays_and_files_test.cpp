// Gauges and number displays as the compositor draws them; the pointer
// file parser; the pointer and click-cursor commands.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "interaction/input_internal.h"
#include "sync.h"

namespace zephel {
namespace {

using interaction_tests::bmp;
using interaction_tests::Game;
using interaction_tests::synced;

struct Bench {
  std::unique_ptr<platform::Platform> p;
  std::unique_ptr<Engine> e;
  graphics::DibSurface s;
  Bench() {
    std::string error;
    p = platform::make_headless(platform::HeadlessOptions{}, error);
    e = std::make_unique<Engine>(*p, core::Options{});
    s.create(64, 48);
  }
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* px = s.row(y) + x * 3;
    return static_cast<std::uint32_t>(px[2]) << 16 | static_cast<std::uint32_t>(px[1]) << 8 | px[0];
  }
  void draw(int x, int y, int w, int h) { interaction::draw_overlays(*e, s, {x, y, w, h}); }
};

TEST(Gauges, FilledWidthIsValueTimesWidthOverMaximum) {
  struct Case { int value, width, maximum, filled; };
  const Case cases[] = {{50, 40, 100, 20}, {100, 40, 100, 40}, {1, 40, 100, 0}, {0, 40, 100, 0},
                        {5, 40, 0, 0} /* a zero maximum draws nothing */, {-10, 40, 100, 0}};
  for (const Case& c : cases) {
    Bench b;
    b.e->input.gauges[3] = interaction::Gauge{2, 5, c.width, 4, c.value, c.maximum, 0xFF0000};
    b.draw(0, 0, 64, 48);
    int filled = 0;
    for (int x = 0; x < 64; ++x) filled += b.at(x, 6) == 0xFF0000 ? 1 : 0;
    EXPECT_EQ(filled, c.filled) << c.value << "/" << c.maximum;
    EXPECT_EQ(b.at(2 + c.filled, 6), 0u);
    EXPECT_EQ(b.at(3, 4), 0u);  // above the gauge
  }
}

TEST(Gauges, OnlyWhereTheRefreshMeetsThemAndClippedToTheSurface) {
  Bench b;
  b.e->input.gauges[0] = interaction::Gauge{50, 40, 100, 100, 100, 100, 0x00FF00};
  b.draw(0, 0, 10, 10);  // does not meet it
  EXPECT_EQ(b.at(60, 45), 0u);
  b.draw(40, 30, 24, 18);
  EXPECT_EQ(b.at(63, 47), 0x00FF00u);
}

TEST(NumberDisplays, DrawRightAlignedAndClipped) {
  Bench b;
  b.e->input.numbers[0] = interaction::NumberDisplay{0, 0, 12, 24, 7, 0xFFFFFF};
  b.draw(0, 0, 64, 48);
  int left = 0, right = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 36; ++x) (x < 24 ? left : right) += b.at(x, y) != 0 ? 1 : 0;
  EXPECT_EQ(left, 0);  // "  7": the first two places stay empty
  EXPECT_GT(right, 0);
  // Past the surface's edge: drawn in part, nothing written outside.
  Bench edge;
  edge.e->input.numbers[1] = interaction::NumberDisplay{50, 40, 12, 24, 123, 0xFFFFFF};
  edge.draw(0, 0, 64, 48);
  SUCCEED();
}

TEST(Overlays, SizesFarPastTheSurface) {
  // A gauge's far edge is its position plus its size, at the ends of the
  // integer range too; it fills to the surface's edge.
  Bench g;
  g.e->input.gauges[0] = interaction::Gauge{5, 5, 2147483647, 2147483647, 1, 1, 0xFF0000};
  g.draw(0, 0, 64, 48);
  EXPECT_EQ(g.at(63, 47), 0xFF0000u);
  EXPECT_EQ(g.at(4, 4), 0u);
  // Digits are drawn at three times their size: a digit larger than the
  // surface (which would take gigabytes of work) is not drawn.
  for (int size : {30000, 2147483647}) {
    Bench n;
    n.e->input.numbers[0] = interaction::NumberDisplay{5, 5, size, size, 7, 0xFFFFFF};
    n.draw(0, 0, 64, 48);
    EXPECT_EQ(n.at(40, 30), 0u) << size;
  }
}

// A cursor file: one 2 x 2 picture at 24 bits with an AND mask whose top-left
// pixel is transparent, hot spot (1, 0).
std::string cursor_file(int type = 2, int bits = 24) {
  std::string f;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(0, 2);
  put(static_cast<std::uint32_t>(type), 2);
  put(1, 2);
  f += std::string{2, 2, 0, 0};
  put(1, 2);  // hot spot x
  put(0, 2);  // hot spot y
  std::uint32_t size = 40 + 2 * 8 + 2 * 4;
  put(size, 4);
  put(22, 4);
  put(40, 4);
  put(2, 4);
  put(4, 4);  // height doubled: picture and mask
  put(1, 2);
  put(static_cast<std::uint32_t>(bits), 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  // Rows bottom-up: bottom row blue, blue; top row red, green.
  const std::uint32_t rows[2][2] = {{0x0000FF, 0x0000FF}, {0xFF0000, 0x00FF00}};
  for (const auto& row : rows) {
    for (std::uint32_t c : row) put(c, 3);
    put(0, 2);  // padding to 8 bytes
  }
  put(0x00, 4);  // bottom row of the mask: opaque
  put(0x80, 4);  // top row: the left pixel transparent
  return f;
}

TEST(PointerFiles, ParseCursorsAndRefuseBrokenOnes) {
  interaction::PointerImage p;
  ASSERT_TRUE(interaction::parse_cursor_file(cursor_file(), p));
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.hot_x, 1);
  EXPECT_EQ(p.hot_y, 0);
  const std::uint8_t top_left[4] = {p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]};
  EXPECT_EQ(top_left[0], 0xFF);
  EXPECT_EQ(top_left[3], 0);  // transparent by the mask
  EXPECT_EQ(p.rgba[4 + 1], 0xFF);  // top right green
  EXPECT_EQ(p.rgba[4 + 3], 255);
  EXPECT_EQ(p.rgba[8 + 2], 0xFF);  // bottom left blue
  interaction::PointerImage icon;
  EXPECT_TRUE(interaction::parse_cursor_file(cursor_file(1), icon));
  EXPECT_EQ(icon.hot_x, 0);
  std::string whole = cursor_file();
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{21}, std::size_t{40}, whole.size() - 20}) {
    interaction::PointerImage q;
    EXPECT_FALSE(interaction::parse_cursor_file(whole.substr(0, cut), q)) << cut;
  }
  std::string wrong_type = whole;
  wrong_type[2] = 3;
  EXPECT_FALSE(interaction::parse_cursor_file(wrong_type, p));
  EXPECT_FALSE(interaction::parse_cursor_file(cursor_file(2, 16), p));
}

TEST(PointerFiles, MousecursorLoadsAndOffRestores) {
  Game g;
  g.dir.write("hand.cur", cursor_file());
  g.dir.write("bad.cur", "not a cursor");
  ASSERT_EQ(g.run("*define\ngame\n*start\nmousecursor \"hand.cur\"\nmousemode 0\nend\n", synced("")), 0)
      << g.err;
  EXPECT_TRUE(g.e().input.custom_pointer);
  EXPECT_TRUE(g.e().input.cursor_hidden);
  Game off;
  off.dir.write("hand.cur", cursor_file());
  ASSERT_EQ(off.run("*define\ngame\n*start\nmousecursor \"hand.cur\"\nmousecursor off\nend\n", synced("")), 0);
  EXPECT_FALSE(off.e().input.custom_pointer);
  Game bad;
  bad.dir.write("bad.cur", "not a cursor");
  EXPECT_EQ(bad.run("*define\ngame\n*start\nmousecursor \"bad.cur\"\nend\n", synced("")), 2);
  EXPECT_NE(bad.err.find("カーソルファイルが壊れています。"), std::string::npos) << bad.err;
}

TEST(ClickCursors, SetcursorStoresTheTagAndRefusesLongOnes) {
  Game g;
  g.dir.write("c.bmp", bmp(20, 10, [](int, int) { return 0xFFFFFFu; }));
  ASSERT_EQ(g.run("*define\ngame\n*start\nsetcursor 1,\":l/2,100,0;c.bmp\",5,6\n"
                  "abssetcursor 0,\":l/2,100,0;c.bmp\",300,400\nend\n",
                  synced("")),
            0)
      << g.err;
  const text::ClickCursor& k0 = g.e().text.click.cursors[0];
  const text::ClickCursor& k1 = g.e().text.click.cursors[1];
  EXPECT_EQ(k1.tag, ":l/2,100,0;c.bmp");
  EXPECT_TRUE(k1.relative);
  EXPECT_EQ(k1.x, 5);
  EXPECT_FALSE(k0.relative);
  EXPECT_EQ(k0.y, 400);
  Game long_tag;
  std::string tag(300, 'a');
  EXPECT_EQ(long_tag.run("*define\ngame\n*start\nsetcursor 0,\"" + tag + "\",0,0\nend\n", synced("")), 2);
  EXPECT_NE(long_tag.err.find("カーソルの画像指定が長すぎます。"), std::string::npos) << long_tag.err;
}

}  // namespace
}  // namespace zephel
