// DisplayText's layout as arithmetic: where each cell and each ruby
// character goes, line breaks with the Japanese rules, indent, locate,
// buttons, colours and the automatic waits, with a synthetic glyph source.
#include <gtest/gtest.h>

#include "text/text.h"
#include "text_rig.h"

namespace zephel {
namespace {

using testrig::TextRig;

// Feeds lines to a TextRig and compares the cells it records, as "x,y" strings, with positions
// computed from the grid. The rig's engine keeps cursor, colours and buttons from one show to the
// next, so a test sets that state before showing text and clears the recorded cells when it wants
// to look at a later line alone. Repeated characters bring a line to a known length, mostly just
// around the 23 columns where it wraps. The last tests call the string and window drawing
// directly, and the window ones read pixels from a surface of their own.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The grid starts at 21,16 with a pitch of 26 x 28, so at(2, 1) is "73,44". This holds for
// horizontal text without ruby; ruby lowers the first line to y = 18, so those tests spell out
// their numbers.
std::string at(int column, int line) {
  return std::to_string(21 + column * 26) + "," + std::to_string(16 + line * 28);
}

TEST(DisplayLayout, CellsFillTheGridAndWrapAtTheLineEnd) {
  TextRig rig;
  rig.show(repeat("あ", 25));
  auto p = rig.positions();
  ASSERT_EQ(p.size(), 25u);
  EXPECT_EQ(p[0], at(0, 0));
  EXPECT_EQ(p[22], at(22, 0));
  EXPECT_EQ(p[23], at(0, 1));
  EXPECT_EQ(p[24], at(1, 1));
  // The end of the line breaks it: the next line starts a line lower.
  EXPECT_EQ(rig.e().text.row, 2);
  EXPECT_EQ(rig.e().text.column, 0);
}

TEST(DisplayLayout, ALineEndingAtTheLineEndAddsNoBlankLine) {
  TextRig rig;
  rig.show(repeat("あ", 23));
  EXPECT_EQ(rig.e().text.row, 1);
  rig.show("");  // an empty line moves nothing
  EXPECT_EQ(rig.e().text.row, 1);
  EXPECT_EQ(rig.e().text.column, 0);
}

TEST(DisplayLayout, KinsokuMovesCharactersTogether) {
  struct Case {
    const char* what;
    std::string text;
    int index;        // the cell looked at
    std::string pos;  // where it goes
  };
  const Case cases[] = {
      {"a full stop pulls the character before it", repeat("あ", 22) + "い。", 22, at(0, 1)},
      {"which goes along", repeat("あ", 22) + "い。", 23, at(1, 1)},
      {"an opening bracket in the last column moves", repeat("あ", 22) + "「い", 22, at(0, 1)},
      {"without rules the character stays", repeat("あ", 22) + "い。", 22, at(22, 0)},
  };
  for (const Case& c : cases) {
    TextRig rig;
    // The label selects the setting: a case whose description contains "without" runs with the
    // rules off, so rewording a label can change what is tested.
    if (std::string_view(c.what).find("without") != std::string_view::npos) rig.e().text.kinsoku_off = true;
    rig.show(c.text);
    auto p = rig.positions();
    ASSERT_GT(p.size(), static_cast<std::size_t>(c.index)) << c.what;
    EXPECT_EQ(p[static_cast<std::size_t>(c.index)], c.pos) << c.what;
  }
}

TEST(DisplayLayout, IndentAndLocate) {
  TextRig rig;
  rig.e().text.indent = 2;
  rig.show(repeat("あ", 24));
  auto p = rig.positions();
  EXPECT_EQ(p[23], at(2, 1));  // an automatic break indents
  // Emptying the record makes index 0 the next character shown. It lands on the column set by
  // hand, with no indent added.
  rig.cells.clear();
  rig.e().text.column = 5;
  rig.e().text.row = 3;
  rig.show("い");
  EXPECT_EQ(rig.positions()[0], at(5, 3));
}

TEST(DisplayLayout, OddTrailingByteAndBlanksAreNotDrawn) {
  TextRig rig;
  // The blank takes no column, so い follows at column 1; the tab and the single byte left at the
  // end give no cell either.
  rig.show("あ い\ta");
  auto p = rig.positions();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1], at(1, 0));
}

TEST(DisplayLayout, SlashAtTheEndJoinsTheNextLine) {
  TextRig rig;
  rig.show("あい/");
  rig.show("う");
  auto p = rig.positions();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2], at(2, 0));
}

TEST(DisplayLayout, VerticalTextRunsDownFromTheRight) {
  TextRig rig;
  rig.e().text.vertical_requested = true;
  rig.show(repeat("あ", 17));
  auto p = rig.positions();
  // The first column is the rightmost, 22, at x = 593. It holds 16 cells, so the 17th character
  // starts the next column at x = 567, back at y = 16.
  std::string first = std::to_string(21 + 22 * 26) + "," + std::to_string(16);
  EXPECT_EQ(p[0], first);
  EXPECT_EQ(p[15], std::to_string(21 + 22 * 26) + "," + std::to_string(16 + 15 * 28));
  EXPECT_EQ(p[16], std::to_string(21 + 21 * 26) + "," + std::to_string(16));
}

TEST(DisplayRuby, BaseAndRubyPositions) {
  TextRig rig;
  rig.e().text.glyphs.ruby_on = true;  // ruby 13 x 13, half the glyph
  rig.show("あ(漢字/かんじ)い");
  auto base = rig.positions(false);
  auto ruby = rig.positions(true);
  // Ruby leaves room above the line: y = 16 + 28 - 26.
  ASSERT_EQ(base.size(), 4u);
  EXPECT_EQ(base[0], "21,18");
  EXPECT_EQ(base[1], "47,18");
  EXPECT_EQ(base[3], "99,18");
  // 6 ruby bytes over a 2-cell base: H = 5 * 26 / 2 = 65, step 130 / 7 = 18,
  // first offset (18 - 13) / 2 = 2; the ruby row is 13 above the base.
  ASSERT_EQ(ruby.size(), 3u);
  // The base 漢 starts at 47, so the ruby runs 47 + 2 = 49, then 67 and 85 in steps of 18, at y =
  // 18 - 13 = 5.
  EXPECT_EQ(ruby[0], "49,5");
  EXPECT_EQ(ruby[1], "67,5");
  EXPECT_EQ(ruby[2], "85,5");
}

TEST(DisplayRuby, ALongRubyWidensItsBase) {
  TextRig rig;
  rig.e().text.glyphs.ruby_on = true;
  rig.show("(字/じじじじ)い");
  auto base = rig.positions(false);
  // 4 ruby cells of 13 = 52 > 26: extra = 52 - 26 = 26, the base moves by 13
  // and the column after it by one cell.
  ASSERT_EQ(base.size(), 2u);
  EXPECT_EQ(base[0], "34,18");
  EXPECT_EQ(base[1], "73,18");
}

TEST(DisplayRuby, UnterminatedRubyIsPlainText) {
  TextRig rig;
  rig.e().text.glyphs.ruby_on = true;
  rig.show("あ(い/う");
  EXPECT_EQ(rig.positions(true).size(), 0u);
  // The line is 8 bytes in Shift-JIS, cut two at a time into 4 cells; the single-byte bracket
  // takes the lead byte of い with it.
  EXPECT_EQ(rig.positions(false).size(), 4u);  // あ, "(\x82", ...: bytes as cells
}

TEST(DisplayCodes, ColoursAndAssignments) {
  TextRig rig;
  rig.e().text.palette[3] = 0x123456;
  // One pair of braces can carry several assignments, numbers and strings mixed. The codes take no
  // cells, which leaves four characters.
  rig.show("#ff0000あ&3い&300う{%5,42,$7,文字,%6,-3}え");
  ASSERT_EQ(rig.cells.size(), 4u);
  EXPECT_EQ(rig.cells[0].rgb, 0xFF0000u);
  EXPECT_EQ(rig.cells[1].rgb, 0x123456u);
  EXPECT_EQ(rig.cells[2].rgb, 0x123456u);  // &300 is outside the palette: kept
  EXPECT_EQ(rig.e().vars.num[5], 42);
  EXPECT_EQ(rig.e().vars.num[6], -3);
  EXPECT_EQ(testkit::utf8(rig.e().vars.str[7]), "文字");
}

TEST(DisplayCodes, AHashAtTheLineEndStopsThere) {
  TextRig rig;
  // Six digits are needed after the hash. With three the line ends there, and the digits are not
  // drawn as characters.
  rig.show("あ#ff0");
  EXPECT_EQ(rig.cells.size(), 1u);
  EXPECT_EQ(rig.cells[0].rgb, 0xFFFFFFu);
}

TEST(DisplayButtons, NumbersPositionsAndColours) {
  TextRig rig;
  rig.e().text.first_button = 10;
  rig.show("<あい>う<7え><お>");
  const auto& b = rig.e().text.buttons;
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].number, 10);  // the first without a number on a fresh page
  EXPECT_EQ(b[0].x, 21);
  // The right edge is the last pixel of the last cell: two cells from 21 end at 72.
  EXPECT_EQ(b[0].right_x, 21 + 2 * 26 - 1);
  EXPECT_EQ(testkit::utf8(b[0].text), "あい");
  EXPECT_EQ(b[1].number, 7);
  EXPECT_EQ(b[2].number, 7);  // an explicit number, then one without: both n
  EXPECT_EQ(rig.cells[0].rgb, 0xFFFF00u);
  // Cell 2 is う, between two buttons: the text colour is back after the closing bracket, and the
  // brackets themselves take no cells.
  EXPECT_EQ(rig.cells[2].rgb, 0xFFFFFFu);
}

TEST(DisplayButtons, AButtonEndingALineReachesItsEnd) {
  TextRig rig;
  // The button fills columns 21 and 22, so the line is full as it closes. Its right edge must
  // still be the end of that line, 618, and not come from the start of the next.
  rig.show(repeat("あ", 21) + "<いう>");
  ASSERT_EQ(rig.e().text.buttons.size(), 1u);
  EXPECT_EQ(rig.e().text.buttons[0].right_x, 21 + 23 * 26 - 1);
}

TEST(DisplayWaits, ClickCharactersWaitOnceAtTheLastOfARun) {
  struct Case {
    const char* text;
    std::vector<std::string> segments;
  };
  // A run of click characters waits after its last one, a following @ adds no second wait, and an
  // underscore cancels the wait without being drawn.
  const Case cases[] = {
      {"あ。」い", {"あ。」", "い"}},
      {"あ。@い", {"あ。", "い"}},
      {"あ_。い", {"あ。い"}},
      {"あ。い。", {"あ。", "い。"}},
  };
  for (const Case& c : cases) {
    TextRig rig;
    rig.e().text.click_chars = testkit::sjis("。」");
    rig.show(c.text);
    std::vector<std::string> got;
    for (const std::string& s : rig.segments()) got.push_back(s);
    EXPECT_EQ(got, c.segments) << c.text;
  }
}

TEST(DisplayWaits, APageWaitStartsANewPage) {
  TextRig rig;
  rig.show("あい\\う");
  auto p = rig.positions();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2], at(0, 0));
  EXPECT_EQ(rig.e().text.row, 1);  // "う" ended its line
}

TEST(DisplayWaits, AnAutomaticWaitInTheLastLinesBecomesAPageWait) {
  TextRig rig;
  rig.e().text.click_chars = testkit::sjis("。");
  rig.e().text.clickstr_lines = 1;
  // Row 15 is the last of 16 and one line is reserved, so the wait after the full stop clears the
  // page: い goes to 0,0 instead of column 2 of row 15.
  rig.e().text.row = 15;
  rig.show("あ。い");
  auto p = rig.positions();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2], at(0, 0));
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

TEST(DrawString, CellsPixelsAndLineBreaks) {
  TextRig rig;
  int column = 20, row = 1;
  int last = text::draw_string(rig.e(), testkit::sjis("あい うえお"), column, row, 0x00FF00);
  auto p = rig.positions();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], at(20, 1));
  EXPECT_EQ(p[2], at(22, 1));  // the blank takes no cell
  EXPECT_EQ(p[3], at(0, 2));
  EXPECT_EQ(last, 2);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(rig.cells[0].rgb, 0x00FF00u);
  rig.cells.clear();
  // Negative values are pixel positions with the sign turned, without the window's origin:
  // -100,-50 draws at 100,50, and the next cell is one pitch on, at 126.
  column = -100;  // pixels
  row = -50;
  text::draw_string(rig.e(), testkit::sjis("かき"), column, row, 0xFFFFFF);
  EXPECT_EQ(rig.positions(), (std::vector<std::string>{"100,50", "126,50"}));
}

TEST(DrawString, KeepsKinsokuGroupsTogether) {
  TextRig rig;
  int column = 21, row = 0;
  text::draw_string(rig.e(), testkit::sjis("あい。"), column, row, 0xFFFFFF);
  auto p = rig.positions();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1], at(0, 1));
  EXPECT_EQ(p[2], at(1, 1));
}

TEST(TextWindowDrawing, TheColourTintsTheScene) {
  struct Case {
    std::int32_t colour;
    std::uint8_t expect;  // a white scene pixel inside the window
  };
  const Case cases[] = {{0x999999, 153}, {0xFFFFFF, 255}, {0x000000, 0}};
  for (const Case& c : cases) {
    TextRig rig;
    Engine& e = rig.e();
    e.text.window.colour = c.colour;
    e.text.window_drawn = true;
    graphics::DibSurface target;
    target.create(640, 480);
    std::fill(target.bits.begin(), target.bits.end(), 255);
    text::draw_text_window(e, target, graphics::ClipRect{0, 0, 639, 479});
    // Pixels take 3 bytes, so byte 300 belongs to x = 100. White times 0x99 is 255 * 153 / 255 =
    // 153.
    EXPECT_EQ(target.row(100)[300], c.expect) << std::hex << c.colour;
    EXPECT_TRUE(e.text.window_shown);
  }
}

TEST(TextWindowDrawing, TheTextLayerIsLaidOverTheBackground) {
  TextRig rig;
  Engine& e = rig.e();
  e.text.window.shadow = false;
  rig.show("あ");
  graphics::DibSurface target;
  target.create(640, 480);
  e.text.window_drawn = true;
  text::draw_text_window(e, target, graphics::ClipRect{0, 0, 639, 479});
  // The synthetic glyph is a solid block in the middle of the cell.
  EXPECT_EQ(target.row(16 + 13)[3 * (21 + 13)], 255);
  // x = 61 lies in the next, empty cell, which starts at 47, so the black background shows there.
  EXPECT_EQ(target.row(16 + 13)[3 * (21 + 40)], 0);
  // The glyph is still in the text layer; the flag alone keeps it off. A fresh surface is used so
  // that the first drawing cannot show through.
  e.text.text_hidden = true;
  graphics::DibSurface hidden;
  hidden.create(640, 480);
  text::draw_text_window(e, hidden, graphics::ClipRect{0, 0, 639, 479});
  EXPECT_EQ(hidden.row(16 + 13)[3 * (21 + 13)], 0);
}

}  // namespace
}  // namespace zephel
