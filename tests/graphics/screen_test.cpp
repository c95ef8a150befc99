// The compositor: layer order, standing pictures, filters, the background
// forms, the dirty region. Pictures are checked on the display surface
// after a run, and frames through the window buffer.
#include <gtest/gtest.h>

#include "screen_harness.h"

namespace zephel {
namespace {

using screen_test::pixel;
using screen_test::run_game;
using screen_test::solid_bmp;
using screen_test::write_game;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

// The four pictures that the scripts below load by name, by default 40 x 40 so that overlaps are
// easy to place.
void colour_files(const testkit::TempDir& d, int w = 40, int h = 40) {
  d.write("red.bmp", solid_bmp(w, h, kRed));
  d.write("green.bmp", solid_bmp(w, h, kGreen));
  d.write("blue.bmp", solid_bmp(w, h, kBlue));
  d.write("yellow.bmp", solid_bmp(w, h, kYellow));
}

// Lower sprite numbers are nearer the viewer, and humanz 499 puts the standing pictures between
// 499 and 500. Green covers the same 40 x 40 square as red, so (10,10) tells whether 500 is
// behind. Yellow starts at (30,30), so (35,35) lies where it overlaps green.
TEST(ScreenLayers, HumanzSlotsStandingPicturesBetweenSprites) {
  testkit::TempDir d;
  colour_files(d);
  // Standing pictures at (0,0): centre x 20, baseline 40.
  write_game(d, "humanz 499", R"(bg #000000,1
humanpos 20,20,20
underline 40
lsp 500,":c;red.bmp",0,0
lsp 499,":c;yellow.bmp",30,30
ld c,":c;green.bmp",1)");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(r.display(), 10, 10), kGreen);   // sprite 500 is behind
  EXPECT_EQ(pixel(r.display(), 35, 35), kYellow);  // sprite 499 in front
  EXPECT_EQ(pixel(r.display(), 60, 60), kYellow);
  EXPECT_EQ(pixel(r.display(), 100, 100), 0x000000u);
}

// All three positions are set to x 20, so the pictures cover the same square and one pixel shows
// which was drawn last. The first letter of the order is the topmost, meaning that drawing goes
// through the string from its end.
TEST(ScreenLayers, HumanorderDecidesWhichStandingPictureIsOnTop) {
  struct Case {
    const char* order;
    std::uint32_t top;
  } cases[] = {
      {"", kBlue},      // left, centre, right: right on top
      {"rcl", kBlue},   // left drawn first, right last
      {"lcr", kRed},    // the first letter ends on top
      {"c", kGreen},    // a short order draws only what it names
      {"lc", kRed},
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    colour_files(d);
    // The empty case leaves the command out altogether, so it tests the built-in order and not an
    // empty string.
    std::string order = *c.order ? std::string("humanorder \"") + c.order + "\",0\n" : "";
    write_game(d, "", "humanpos 20,20,20\nunderline 40\n" + order +
                          "ld l,\":c;red.bmp\",0\nld c,\":c;green.bmp\",0\nld r,\":c;blue.bmp\",1");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixel(r.display(), 20, 20), c.top) << "order " << c.order;
  }
}

// The filters by their own arithmetic.
std::uint32_t T(std::uint32_t a, std::uint32_t b) { return a * b / 255; }
// Flips every bit of the three channels: 0x804020 becomes 0x7FBFDF.
std::uint32_t negate(std::uint32_t c) { return c ^ 0xFFFFFF; }
// Averages the channels and scales the tone by the result, rounding down both times. For 0x804020
// the average is 224 / 3 = 74, and the tone 0xFF8040 then gives 74, 37 and 18, that is 0x4A2512.
// The tone must have nothing above its red byte.
std::uint32_t mono(std::uint32_t c, std::uint32_t tone) {
  std::uint32_t g = (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3;
  return (T(g, tone >> 16) << 16) | (T(g, (tone >> 8) & 255) << 8) | T(g, tone & 255);
}

// The number after nega decides the order of the filters, not the order of the commands: 1 inverts
// before the monochrome step and 2 after it. From the same background they give 0xB45A2D and
// 0xB5DAED, so a swap cannot pass unnoticed.
TEST(ScreenFilters, NegativeAndMonochromeInEveryOrder) {
  const std::uint32_t bg = 0x804020, tone = 0xFF8040;
  struct Case {
    const char* commands;
    std::uint32_t expected;
  } cases[] = {
      {"nega 1", negate(bg)},
      {"nega 2", negate(bg)},
      {"monocro #FF8040", mono(bg, tone)},
      {"monocro #FF8040\nnega 1", mono(negate(bg), tone)},
      {"monocro #FF8040\nnega 2", negate(mono(bg, tone))},
      {"monocro #FF8040\nmonocro off", bg},
      {"nega 1\nnega 0", bg},
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    write_game(d, "", std::string("bg #804020,0\n") + c.commands + "\nprint 1");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixel(r.display(), 5, 5), c.expected) << c.commands;
  }
}

// With windowback, sprite 0 is drawn after the filter and keeps its red, while sprite 600 and the
// background are still filtered. A white tone leaves plain grey, so without windowback the red
// sprite becomes 0x555555.
TEST(ScreenFilters, WindowbackLeavesFrontSpritesInColour) {
  for (bool back : {false, true}) {
    testkit::TempDir d;
    colour_files(d);
    write_game(d, back ? "windowback" : "", R"(bg #804020,0
lsp 0,":c;red.bmp",0,0
lsp 600,":c;blue.bmp",100,0
monocro #FFFFFF
print 1)");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixel(r.display(), 10, 10), back ? kRed : mono(kRed, 0xFFFFFF));
    EXPECT_EQ(pixel(r.display(), 110, 10), mono(kBlue, 0xFFFFFF));
    EXPECT_EQ(pixel(r.display(), 200, 200), mono(0x804020, 0xFFFFFF));
  }
}

// An unknown word is reported but does not stop the script: the status stays 0, and the earlier
// filter is gone from the picture.
TEST(ScreenFilters, MonocroWithAnotherWordReportsAndTurnsOff) {
  testkit::TempDir d;
  write_game(d, "", "bg #804020,0\nmonocro #FFFFFF\nmonocro grey\nprint 1");
  auto r = run_game(d);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("monocro命令の次は#rrggbbで色指定"), std::string::npos) << r.err;
  EXPECT_EQ(pixel(r.display(), 5, 5), 0x804020u);
}

// The four numbers are left, top, width and height, so the area covers x 10 to 109 and y 20 to 79.
// The checks sit on its first and last pixels and just outside them.
TEST(ScreenBackground, ColourInsideTheBackgroundAreaAndBlackAround) {
  testkit::TempDir d;
  write_game(d, "bgalia 10,20,100,60", "bg #00FF00,1");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(r.display(), 10, 20), kGreen);
  EXPECT_EQ(pixel(r.display(), 109, 79), kGreen);
  EXPECT_EQ(pixel(r.display(), 9, 20), 0u);
  EXPECT_EQ(pixel(r.display(), 110, 79), 0u);
  EXPECT_EQ(pixel(r.display(), 50, 80), 0u);
}

// The margins are (320 - 160) / 2 = 80 and (240 - 120) / 2 = 60, so the picture ends at (239,179).
// The name read back is the file name as the script gave it.
TEST(ScreenBackground, SmallPictureIsCentredOnBlack) {
  testkit::TempDir d;
  d.write("small.bmp", solid_bmp(160, 120, kBlue));
  write_game(d, "bg \"small.bmp\",1\ngetbgname $300", "");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(r.display(), 80, 60), kBlue);
  EXPECT_EQ(pixel(r.display(), 239, 179), kBlue);
  EXPECT_EQ(pixel(r.display(), 79, 60), 0u);
  EXPECT_EQ(pixel(r.display(), 240, 180), 0u);
  EXPECT_EQ(r.engine->vars.str[300], "small.bmp");
}

// A bare word keeps its own name, but the quoted word is stored as the colour it stands for. A
// quoted colour code keeps its spelling, lower case included.
TEST(ScreenBackground, NamesOfTheColourForms) {
  struct Case {
    const char* arg;
    const char* name;
    std::uint32_t colour;
  } cases[] = {
      {"black", "black", 0},        {"white", "white", 0xFFFFFF},
      {"#12AB34", "#12AB34", 0x12AB34}, {"\"WHITE\"", "#FFFFFF", 0xFFFFFF},
      {"\"#00ff00\"", "#00ff00", kGreen},
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    write_game(d, std::string("bg ") + c.arg + ",1\ngetbgname $300", "");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.engine->vars.str[300], c.name) << c.arg;
    EXPECT_EQ(pixel(r.display(), 3, 3), c.colour) << c.arg;
  }
}

TEST(ScreenBackground, BgRemovesTheStandingPictures) {
  testkit::TempDir d;
  colour_files(d);
  write_game(d, "", "humanpos 20,20,20\nunderline 40\nld c,\":c;green.bmp\",1\nbg #FF0000,1");
  // The pixel lies where the green picture stood, so red there shows that it was really removed
  // from the screen, and the empty tag shows that its slot was cleared too.
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(r.display(), 20, 20), kRed);
  EXPECT_TRUE(r.engine->graphics.screen.standing[graphics::kCentre].tag.empty());
}

TEST(ScreenBackground, OpaqueFullScreenSpriteHidesTheBackgroundEvenWhenHidden) {
  testkit::TempDir d;
  d.write("full.bmp", solid_bmp(320, 240, kBlue));
  write_game(d, "", R"(bg #FF0000,1
lsp 1,":c;full.bmp",0,0,255
print 1
allsphide
bg #00FF00,1
wait 100
allspresume
csp 1
print 1)");
  // The hidden sprite still skips the background: the old picture stays;
  // clearing the sprite shows the new background.
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  // 50 ms falls within the wait of 100, when the sprite is hidden and the green background has
  // already been requested. The frame is checked first because at() may return null.
  ASSERT_NE(r.at(50), nullptr);
  EXPECT_EQ(pixel(r.at(50)->picture, 5, 5), kBlue);
  EXPECT_EQ(pixel(r.display(), 5, 5), kGreen);
}

// The same steps without the final 255 on the sprite: it does not count as opaque, so the
// background is drawn and the new colour appears as soon as the sprite is hidden.
TEST(ScreenBackground, FullScreenSpriteWithoutOpacityLetsTheBackgroundShowWhenHidden) {
  testkit::TempDir d;
  d.write("full.bmp", solid_bmp(320, 240, kBlue));
  write_game(d, "", "bg #FF0000,1\nlsp 1,\":c;full.bmp\",0,0\nprint 1\nallsphide\nbg #00FF00,1");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(r.display(), 5, 5), kGreen);
}

// The two waits keep the states apart in time: 50 ms lies in the first, after print 0, and 150 ms
// in the second, after print 1.
TEST(ScreenShow, PrintZeroKeepsChangesPendingUntilPrintOne) {
  testkit::TempDir d;
  colour_files(d);
  write_game(d, "", "bg #000000,1\nlsp 1,\":c;red.bmp\",0,0\nprint 0\nwait 100\nprint 1\nwait 100");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_NE(r.at(50), nullptr);
  EXPECT_EQ(pixel(r.at(50)->picture, 5, 5), 0u);
  EXPECT_EQ(pixel(r.at(150)->picture, 5, 5), kRed);
}

// The value is stored as given, 5000, and limited only when drawing. The report is not fatal, so
// the run still ends with status 0.
TEST(ScreenErrors, HumanzOutOfRangeReportsAndDrawsClamped) {
  testkit::TempDir d;
  colour_files(d);
  write_game(d, "humanz 5000", "humanpos 20,20,20\nunderline 40\nlsp 999,\":c;red.bmp\",0,0\nld c,\":c;green.bmp\",1");
  auto r = run_game(d);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("humanz指定が範囲外です。"), std::string::npos);
  EXPECT_EQ(r.engine->graphics.screen.humanz, 5000);
  EXPECT_EQ(pixel(r.display(), 10, 10), kRed);  // clamped to 999: every sprite in front
}

// %1 is a number variable. Unlike the humanz report, this error ends the run with status 2.
TEST(ScreenErrors, GetbgnameNeedsAStringVariable) {
  testkit::TempDir d;
  write_game(d, "getbgname %1", "");
  auto r = run_game(d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("getbgnameの第一引数は文字変数です。"), std::string::npos) << r.err;
}

// 32 is just past the accepted layer numbers and stops the run while the define block is being
// executed.
TEST(ScreenErrors, SetlayerNumberOutOfRange) {
  testkit::TempDir d;
  write_game(d, "setlayer 32,0,\"x/y\"", "");
  auto r = run_game(d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("レイヤ番号が不正です"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
