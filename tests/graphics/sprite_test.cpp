// Sprites: transparency modes as composed, animation on the waits' tick,
// the sprite commands' bookkeeping, gradients, text sprites, rotatable
// sprites and numbers outside the tables.
#include <gtest/gtest.h>

#include "screen_harness.h"

namespace zephel {
namespace {

using screen_test::bmp;
using screen_test::pixel;
using screen_test::run_game;
using screen_test::solid_bmp;
using screen_test::write_game;

// Colours are packed as 0xRRGGBB, one byte a channel, the form pixel() is compared in and blend()
// takes apart.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00,
                        kMagenta = 0xFF00FF, kCyan = 0x00FFFF;

// Scales a channel by b/255 in whole numbers and drops the remainder: T(255, 127) is 127, T(100,
// 127) is 49.
std::uint32_t T(std::uint32_t a, std::uint32_t b) { return a * b / 255; }
// Mixes src over dst with weight a for src and 255 - a for dst, channel by channel. Both terms are
// cut down separately, so mixing 100 with 100 at a = 127 gives 49 + 50 = 99, not 100. The sum
// cannot pass 255, so no channel carries into the next. Expected values have to be worked out with
// this rounding, because the tests compare exactly.
std::uint32_t blend(std::uint32_t src, std::uint32_t dst, std::uint32_t a) {
  std::uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) out |= (T((src >> s) & 255, a) + T((dst >> s) & 255, 255 - a)) << s;
  return out;
}

// 4 x 4: magenta top-left, cyan top-right, green at (1,1), yellow elsewhere.
std::string keyed_bmp() {
  // The two top corners differ from each other and from the rest, so a mode that takes its key
  // from the wrong corner clears the wrong pixel.
  return bmp(4, 4, [](int x, int y) {
    if (x == 0 && y == 0) return kMagenta;
    if (x == 3 && y == 0) return kCyan;
    if (x == 1 && y == 1) return kGreen;
    return kYellow;
  });
}

// Loads the same picture under four tags and looks at four of its pixels on a blue background.
// Blue in the table therefore marks a pixel the mode made clear; any other colour is the picture's
// own, drawn unchanged.
TEST(SpriteModes, EveryTransparencyModeOverTheBackground) {
  struct Case {
    const char* tag;
    // The digits are the x and y inside the picture. With the sprite at (10,10), at30 is read from
    // the display at (13,10) and at21 at (12,11).
    std::uint32_t at00, at30, at11, at21;
  } cases[] = {
      {":l;k.bmp", kBlue, kCyan, kGreen, kYellow},       // key: top-left
      {":r;k.bmp", kMagenta, kBlue, kGreen, kYellow},    // key: top-right
      {":#FFFF00;k.bmp", kMagenta, kCyan, kGreen, kBlue},  // key colour
      {":c;k.bmp", kMagenta, kCyan, kGreen, kYellow},    // opaque
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    d.write("k.bmp", keyed_bmp());
    write_game(d, "", std::string("bg #0000FF,1\nlsp 1,\"") + c.tag + "\",10,10\nprint 1");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixel(r.display(), 10, 10), c.at00) << c.tag;
    EXPECT_EQ(pixel(r.display(), 13, 10), c.at30) << c.tag;
    EXPECT_EQ(pixel(r.display(), 11, 11), c.at11) << c.tag;
    EXPECT_EQ(pixel(r.display(), 12, 11), c.at21) << c.tag;
  }
}

// Covers the two ways a sprite becomes translucent: a mask in the right half of the picture, and
// an opacity given as the last argument of lsp. They run in opposite senses, so a mask of 128 and
// an opacity of 128 give results one step apart.
TEST(SpriteModes, AlphaMaskAndOpacity) {
  testkit::TempDir d;
  // Colour red on the left, mask on the right: 0 opaque, 255 clear, 128 half.
  d.write("a.bmp", bmp(6, 2, [](int x, int) -> std::uint32_t {
            // The picture is 6 wide, so the sprite shows 3 columns and column x takes its mask
            // from column x + 3. The multiplication copies the mask value into all three channels.
            if (x < 3) return kRed;
            static const std::uint32_t masks[3] = {0, 255, 128};
            return masks[x - 3] * 0x010101u;
          }));
  d.write("c.bmp", solid_bmp(4, 4, kRed));
  write_game(d, "", "bg #0000FF,1\nlsp 1,\":a;a.bmp\",10,10\nlsp 2,\":c;c.bmp\",20,20,128\nprint 1");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(r.display(), 10, 10), kRed);
  EXPECT_EQ(pixel(r.display(), 11, 10), kBlue);
  // The mask counts transparency: 128 leaves a weight of 255 - 128 = 127 for red, so the pixel is
  // 0x7F0080.
  EXPECT_EQ(pixel(r.display(), 12, 10), blend(kRed, kBlue, 127));
  // Opacity is the weight itself: 128 for red leaves 127 for blue, giving 0x80007F. The pixel lies
  // inside the second sprite, which covers 20 to 23 both ways.
  EXPECT_EQ(pixel(r.display(), 21, 21), blend(kRed, kBlue, 128));
}

// ---------------------------------------------------------------- animation

std::string cells_bmp() {
  // Three cells of 10 pixels side by side, each in one colour, so a single pixel of the sprite
  // tells which cell is showing.
  return bmp(30, 10, [](int x, int) { return x < 10 ? kRed : x < 20 ? kGreen : kBlue; });
}

// Every cell lasts 100 ms and the frames are sampled halfway through each interval, well away from
// the changes. In mode 2 the cells run 0, 1, 2, 1, 0, 1: the end cells are not shown twice when
// the direction turns.
TEST(SpriteAnimation, ModesOnTheWaitsTick) {
  struct Case {
    int mode;
    std::uint32_t at[6];  // 50, 150, ..., 550 ms
  } cases[] = {
      {0, {kRed, kGreen, kBlue, kRed, kGreen, kBlue}},
      {1, {kRed, kGreen, kBlue, kBlue, kBlue, kBlue}},   // stops on the last cell
      {2, {kRed, kGreen, kBlue, kGreen, kRed, kGreen}},  // back and forth
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    d.write("cells.bmp", cells_bmp());
    // print puts the first cell on the screen; the cells then advance while wait is running, so
    // the 600 ms have to cover the last sample at 550.
    write_game(d, "", "bg #000000,1\nlsp 1,\":c/3,100," + std::to_string(c.mode) + ";cells.bmp\",0,0\nprint 1\nwait 600");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 6; ++i) {
      const auto* f = r.at(static_cast<std::uint32_t>(50 + 100 * i));
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(pixel(f->picture, 5, 5), c.at[i]) << "mode " << c.mode << " at " << 50 + 100 * i;
    }
  }
}

// Two sprites with the same cell time sit far apart and change on the same tick. At 140 ms one
// change, due at 100, has happened, so both must show the second cell.
TEST(SpriteAnimation, TickRedrawsOnlyTheChangedCell) {
  testkit::TempDir d;
  d.write("cells.bmp", cells_bmp());
  write_game(d, "", "bg #000000,1\nlsp 1,\":c/3,100,0;cells.bmp\",0,0\nlsp 2,\":c/3,100,0;cells.bmp\",200,200\nprint 1\nwait 150");
  auto r = run_game(d, {}, false, nullptr);
  ASSERT_EQ(r.status, 0) << r.err;
  // Both changed at once: two pieces, not the rectangle between them.
  const auto* f = r.at(140);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pixel(f->picture, 5, 5), kGreen);
  EXPECT_EQ(pixel(f->picture, 205, 205), kGreen);
  // Nothing may be left marked for redrawing once the run is over, or a later refresh would draw
  // the area again.
  EXPECT_TRUE(r.engine->graphics.screen.dirty.empty);
}

// ---------------------------------------------------------------- bookkeeping

TEST(SpriteCommands, StateAfterTheCommands) {
  testkit::TempDir d;
  d.write("c.bmp", solid_bmp(4, 4, kRed));
  d.write("w.bmp", solid_bmp(200, 10, kRed));
  d.write("cells.bmp", cells_bmp());
  // One script drives several sprites, each set up for one rule, and the checks below read the
  // engine's tables and variables directly. Nothing is printed, so this is about stored state and
  // not about pixels.
  write_game(d, "", R"(lsp 1,":c;c.bmp",10,20
lsp 2,":c;c.bmp",30,40
lsp 5,":c;c.bmp",50,60
csp 5
msp 1,5,5,-55
lsp2 3,":c;c.bmp",100,100,100,100,0
amsp2 3,100,100,100,100,725
lsp2 4,":c;c.bmp",100,100,100,100,0
amsp2 4,100,100,100,100,-30
lsp 7,":a/2;w.bmp",0,0
getspsize 7,%300,%301,%302
lsph 8,":c/3,100,0;cells.bmp",0,0
getspmode %303,8
vsp 8,1
getspmode %304,8
cell 8,2
lsp 8,":c/3,100,0;cells.bmp",0,0)");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  auto& g = r.engine->graphics;
  // msp is relative: 10 + 5 = 15.
  EXPECT_EQ(g.sprites.plain[1].x, 15);
  // The sprite was loaded without an opacity, and 255 - 55 = 200.
  EXPECT_EQ(g.sprites.plain[1].image.opacity, 200);  // unset counts as 255
  EXPECT_EQ(g.sprites.plain[5].x, 50);               // csp n keeps the place
  EXPECT_TRUE(g.sprites.plain[5].tag.empty());
  // 0 + 725 = 725, less 360 once, leaves 365, which is still above a full turn. Full normalisation
  // would give 5 and fail here.
  EXPECT_EQ(g.sprites.rotated[3].rotation, 365);     // one subtraction only
  // A negative angle is brought up by one turn: -30 + 360 = 330.
  EXPECT_EQ(g.sprites.rotated[4].rotation, 330);
  // The 200-pixel picture loses half its width to the mask, and the remaining 100 is split into
  // two cells of 50.
  EXPECT_EQ(r.engine->vars.num[300], 50);
  EXPECT_EQ(r.engine->vars.num[301], 10);
  EXPECT_EQ(r.engine->vars.num[302], 2);
  // lsph loads the sprite hidden, so the first getspmode read 0; vsp 8,1 then made it visible.
  EXPECT_EQ(r.engine->vars.num[303], 0);
  EXPECT_EQ(r.engine->vars.num[304], 1);
  EXPECT_EQ(g.sprites.plain[8].image.current_cell, 0);  // the same tag restarts the cell
}

// Unlike csp with a sprite number, which keeps the position, csp -1 also sets the position of the
// cleared sprites to (-1000,-1000). The second print is needed for the display to lose them.
TEST(SpriteCommands, CspAllMovesEveryClearedSpriteAway) {
  testkit::TempDir d;
  d.write("c.bmp", solid_bmp(4, 4, kRed));
  write_game(d, "", "lsp 1,\":c;c.bmp\",10,20\nlsp 2,\":c;c.bmp\",30,40\nprint 1\ncsp -1\nprint 1");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  for (int n : {1, 2}) {
    EXPECT_EQ(r.engine->graphics.sprites.plain[static_cast<std::size_t>(n)].x, -1000);
    EXPECT_EQ(r.engine->graphics.sprites.plain[static_cast<std::size_t>(n)].y, -1000);
  }
  // This pixel was inside sprite 1, which covered (10,20) to (13,23).
  EXPECT_EQ(pixel(r.display(), 11, 21), 0u);
}

TEST(SpriteCommands, NumbersOutsideTheTablesConsumeTheirArgumentsAndDoNothing) {
  testkit::TempDir d;
  d.write("c.bmp", solid_bmp(4, 4, kRed));
  // Each command is given a number its table does not hold, or a negative cell. An argument left
  // unread would upset the commands that follow, so the final mov shows that every line was
  // consumed whole.
  write_game(d, "", R"(lsp 1000,":c;c.bmp",10,20,100
lsp -1,":c;c.bmp",10,20
lsp2 256,":c;c.bmp",1,2,100,100,0,5
msp 1000,1,1,1
amsp2 -5,1,1,1,1,1
vsp 4000,1
cell 2000,1
cell 1,-3
csp 1000
csp2 999
getspsize 1000,%300,%301
sp_rgb_gradation 1000,1,2,3,4,5,6,7,8,9,10
mov %305,7)");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.engine->vars.num[305], 7);
  // Here the sprite number is valid and the cell is not: cell 1,-3 must leave the current cell at
  // 0.
  EXPECT_EQ(r.engine->graphics.sprites.plain[1].image.current_cell, 0);
}

// For example, 2147483647 plus the picture's 4 pixels would wrap to -2147483645 and turn the area
// inside out. The moves after the first print work on the same extreme positions, and the second
// print has to cope with the result.
TEST(SpriteCommands, PositionsAtTheEndsOfTheIntegerRangeAreOffTheScreen) {
  // The dirty rectangle of a sprite is its position plus its (scaled) size:
  // at the ends of the integer range that sum must not wrap.
  testkit::TempDir d;
  d.write("c.bmp", solid_bmp(4, 4, kRed));
  write_game(d, "", R"(bg black,1
lsp 1,":c;c.bmp",2147483647,2147483647
lsp 2,":c;c.bmp",-2147483648,-2147483648
lsp2 3,":c;c.bmp",2147483647,-2147483648,100,100,45
lsp2 4,":c;c.bmp",-2147483648,2147483647,2147483647,-2147483648,45
print 1
msp 1,-1,-1
amsp 2,-2147483648,2147483647
msp2 3,1,1,0,0,0
print 1
mov %305,7)");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.engine->vars.num[305], 7);
  // 2147483647 - 1, so the relative move worked on the exact stored value.
  EXPECT_EQ(r.engine->graphics.sprites.plain[1].x, 2147483646);
  // The opposite corners of the 320 by 240 screen stay black, so no sprite reappeared at the other
  // end.
  EXPECT_EQ(pixel(r.display(), 0, 0), 0u);
  EXPECT_EQ(pixel(r.display(), 319, 239), 0u);
}

// These messages are reports and not errors that stop the script: the status stays 0 and the mov
// after them runs. The full-width ２ in the second message is part of its wording; the 4 after it
// is the sprite number.
TEST(SpriteCommands, MovingAnUndefinedSpriteReportsAndGoesOn) {
  testkit::TempDir d;
  write_game(d, "", "msp 3,1,1\namsp2 4,1,1,1,1,1\nmov %305,1");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("定義されていないスプライト3を使おうとしました。"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("定義されていないスプライト２4を使おうとしました。"), std::string::npos) << r.err;
  EXPECT_EQ(r.engine->vars.num[305], 1);
}

// A string variable where a numeric one is needed stops the run with status 2, in contrast to an
// undefined sprite, which is only reported.
TEST(SpriteCommands, GetspsizeNeedsNumericVariables) {
  testkit::TempDir d;
  write_game(d, "", "getspsize 1,$1,%2");
  auto r = run_game(d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("getspsizeの第ニ引数は数字変数です。"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------- gradient

TEST(SpriteGradation, KeyRowsGetAVerticalGradient) {
  // The key colour fills rows first to last, but only in columns 0 to 4. At width 20 that keeps it
  // inside the left half, so the mask half starts out black.
  auto key_rows = [](int first, int last, int width) {
    return bmp(width, 6, [=](int x, int y) { return (x < 5 && y >= first && y <= last) ? kMagenta : 0u; });
  };
  struct Case {
    int first, last, width;
    const char* mode;
    // Expected colour of column 2 in each row. Over four rows the steps are thirds of 255: red
    // falls 255, 170, 85, 0 while blue rises, hence 0xAA0055 and 0x5500AA. Rows without the key
    // colour stay 0.
    std::uint32_t row_colour[6];
  } cases[] = {
      // Four rows: red to blue in thirds.
      {1, 4, 10, ":c;", {0, 0xFF0000, 0xAA0055, 0x5500AA, 0x0000FF, 0}},
      // One row: the top colour.
      {2, 2, 10, ":c;", {0, 0, 0xFF0000, 0, 0, 0}},
      {1, 4, 20, ":a;", {0, 0xFF0000, 0xAA0055, 0x5500AA, 0x0000FF, 0}},
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    d.write("g.bmp", key_rows(c.first, c.last, c.width));
    // The arguments are the sprite, the top colour, the bottom colour, the key colour to replace,
    // and the value written to the mask.
    write_game(d, "", std::string("lsp 1,\"") + c.mode + "g.bmp\",0,0\nsp_rgb_gradation 1,255,0,0,0,0,255,255,0,255,7");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    // The command changes the sprite's own surface, so the result is read there and needs no
    // print.
    const auto& s = r.engine->graphics.sprites.plain[1].image.surface;
    for (int y = 0; y < 6; ++y) EXPECT_EQ(pixel(s, 2, y), c.row_colour[y]) << c.mode << c.first << " row " << y;
    if (c.width == 20) {
      // Column 12 is the mask of column 2, as 10 + 2 = 12. Row 2 was a key row and takes the mask
      // value 7 in every channel; row 0 was not and stays 0.
      EXPECT_EQ(pixel(s, 12, 2), 0x070707u);  // the mask half
      EXPECT_EQ(pixel(s, 12, 0), 0u);
    }
  }
}

// ---------------------------------------------------------------- text sprites

TEST(SpriteText, PictureOfATextBoxWithOneCellPerColourCapped) {
  // Sprite 1 has two colours and checks the size; sprite 2 has twenty and checks the cap on the
  // number of cells.
  testkit::TempDir d;
  std::string many;
  for (int i = 0; i < 20; ++i) many += ",#FF0000";
  write_game(d, "", "strsp 1,\"abc\",5,6,10,2,20,20,2,4,0,0,#FF0000,#00FF00\nstrsph 2,\"x\",0,0,3,1,10,10,0,0,0,0" +
                        many + "\ngetspsize 1,%300,%301,%302\ngetspsize 2,%303,%304,%305\ngetspmode %306,2");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  // Ten characters of 20 pixels with a gap of 2 take 22 each, and 2 more are added: 222. Down the
  // box it is two lines of 20 + 4, plus 2: 50.
  EXPECT_EQ(r.engine->vars.num[300], 10 * 22 + 2);
  EXPECT_EQ(r.engine->vars.num[301], 2 * 24 + 2);
  EXPECT_EQ(r.engine->vars.num[302], 2);
  // Twenty colours were given, but no more than 11 cells are kept.
  EXPECT_EQ(r.engine->vars.num[305], 11);
  EXPECT_EQ(r.engine->vars.num[306], 0);
  // The stored tag is this fixed word and not the text of the sprite.
  EXPECT_EQ(r.engine->graphics.sprites.plain[1].tag, "bklg");
  EXPECT_EQ(r.engine->graphics.sprites.plain[1].x, 5);
}

// ---------------------------------------------------------------- rotatable sprites

TEST(SpriteRotated, AdditiveSpriteIsBlendedOnceWhateverThePiecesRefreshed) {
  // The additive sprite covers about 70 to 129 both ways round its centre (100,100). The two dots
  // make the second print refresh small areas within it. Adding to a background that was not
  // redrawn first would give 0x808080 there instead of 0x606060.
  testkit::TempDir d;
  d.write("add.bmp", solid_bmp(60, 60, 0x202020));
  d.write("dot.bmp", solid_bmp(2, 2, kRed));
  write_game(d, "", R"(bg #404040,1
lsp2add 0,":c;add.bmp",100,100,100,100,0
print 1
lsp 5,":c;dot.bmp",80,80
lsp 6,":c;dot.bmp",110,110
print 1)");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(r.display(), 100, 100), 0x606060u);
  EXPECT_EQ(pixel(r.display(), 83, 83), 0x606060u);
  EXPECT_EQ(pixel(r.display(), 113, 113), 0x606060u);
  // The dot is drawn first and the sprite added on top: green and blue gain 0x20, and red stays at
  // its limit of 0xFF.
  EXPECT_EQ(pixel(r.display(), 80, 80), 0xFF2020u);  // rotatable sprites lie over the plain ones
  EXPECT_EQ(pixel(r.display(), 20, 20), 0x404040u);
}

}  // namespace
}  // namespace zephel
