// The click wait and the pacing of text on the virtual clock: automatic
// mode, skip key, clicks during text, page-only mode, the cursor's cells.
#include <gtest/gtest.h>

#include "text/text.h"
#include "text/window.h"
#include "text_rig.h"

namespace zephel {
namespace {

using testrig::TextRig;

std::string cells(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "あ";
  return s;
}

TEST(ClickWait, AutomaticModeWaitsPerCellOfTheLine) {
  struct Case {
    std::int32_t auto_time;
    int cells;
    std::uint32_t at_least, below;
  };
  const Case cases[] = {
      {-50, 20, 1000, 1010},  // 50 ms a cell of a 20-cell line
      {0, 20, 0, 10},         // at once when no voice plays
      {300, 5, 300, 310},
  };
  for (const Case& c : cases) {
    TextRig rig;
    rig.e().input.skip_mode = false;
    rig.e().text.text_speed = 0;
    rig.e().input.auto_mode = true;
    rig.e().input.auto_time = c.auto_time;
    std::uint32_t t0 = rig.now();
    rig.show(cells(c.cells) + "@");
    std::uint32_t took = rig.now() - t0;
    EXPECT_GE(took, c.at_least) << c.auto_time;
    EXPECT_LT(took, c.below) << c.auto_time;
  }
}

TEST(ClickWait, AClickDuringTextShowsTheRestAtOnce) {
  // 10 cells at 20 ms: the click at 50 ms makes the rest instant; the wait
  // takes the second click at 550 ms, and the two cells after it are paced
  // again.
  TextRig rig("wait 50\nclick 5 5\nwait 500\nclick 5 5\n");
  rig.e().input.skip_mode = false;
  rig.e().text.text_speed = 20;
  std::uint32_t t0 = rig.now();
  rig.show(cells(10) + "@" + cells(2));
  EXPECT_EQ(rig.cells.size(), 12u);
  std::uint32_t took = rig.now() - t0;
  EXPECT_GE(took, 590u);
  EXPECT_LT(took, 600u);
}

TEST(ClickWait, ClickSkipsPagePassesTheClickWaitsOfThePage) {
  TextRig rig("wait 30\nclick 5 5\nwait 500\nclick 5 5\n");
  rig.e().input.skip_mode = false;
  rig.e().text.text_speed = 20;
  rig.e().text.click_skips_page = true;
  std::uint32_t t0 = rig.now();
  rig.show(cells(5) + "@" + cells(2) + "@" + cells(1) + "\\");
  EXPECT_EQ(rig.cells.size(), 8u);
  EXPECT_GE(rig.now() - t0, 530u);  // only the page wait waited
  EXPECT_FALSE(rig.e().text.skip_to_page);
}

TEST(ClickWait, PageOnlyModeIgnoresClickWaits) {
  TextRig rig("wait 100\nclick 5 5\n");
  rig.e().input.skip_mode = false;
  rig.e().text.text_speed = 0;
  rig.e().text.page_only = true;
  rig.show("あ@い@う\\");
  EXPECT_EQ(rig.cells.size(), 3u);
  EXPECT_EQ(rig.e().text.row, 0);
}

TEST(ClickWait, HoldingTheSkipKeyPassesWaits) {
  TextRig rig("hold CTRL\n");
  rig.e().input.skip_mode = false;
  rig.e().text.text_speed = 0;
  std::uint32_t t0 = rig.now();
  rig.show("あ@い\\う@");
  EXPECT_EQ(rig.cells.size(), 3u);
  EXPECT_LT(rig.now() - t0, 20u);
}

TEST(ClickCursor, CellsStepByTheirMode) {
  struct Case {
    int mode, cells;
    std::vector<int> seen;  // the cell after each step
  };
  const Case cases[] = {
      {graphics::kAnimBackAndForth, 2, {1, 0, 1, 0, 1}},
      {graphics::kAnimBackAndForth, 3, {1, 2, 1, 0, 1}},
      {graphics::kAnimLoop, 3, {1, 2, 0, 1, 2}},
      {graphics::kAnimStop, 3, {1, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    graphics::ImageSlot s;
    graphics::create_blank_image(s, 4 * c.cells, 4);
    s.cell_count = c.cells;
    s.interval = 160;
    s.anim_mode = c.mode;
    std::vector<int> seen;
    std::uint32_t now = 0;
    for (int k = 0; k < 5; ++k) {
      now += 161;
      text::step_cursor_cell(s, now);
      seen.push_back(s.current_cell);
    }
    EXPECT_EQ(seen, c.seen) << c.mode << "/" << c.cells;
  }
  graphics::ImageSlot one;
  graphics::create_blank_image(one, 4, 4);
  EXPECT_FALSE(text::step_cursor_cell(one, 1000));  // a single cell is never drawn
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

TEST(ClickCursor, ACursorOverTheScreenEdgeIsCutToIt) {
  // A three-cell cursor made from a string image, placed so that most of it
  // lies off the screen; the wait shows it and puts the screen back.
  TextRig rig;
  Engine& e = rig.e();
  e.input.skip_mode = false;
  e.text.text_speed = 0;
  text::set_click_cursor(e, 0, ":s/30,30,0;#FFFFFF#FF0000#00FF00ab", 630, 470, false);
  e.input.auto_mode = true;
  e.input.auto_time = 600;  // long enough for the cursor to change cells
  graphics::DibSurface before = e.graphics.display;
  rig.show("@");
  EXPECT_EQ(e.text.click.under_w, 10);
  EXPECT_EQ(e.text.click.under_h, 10);
  EXPECT_EQ(e.graphics.display.bits, before.bits);
  EXPECT_EQ(e.text.click.cursor_kind, 0);
}

TEST(DisplayCodes, SpeedsAndWaitsSaturate) {
  TextRig rig;
  rig.show("!s99999999999999あ");
  EXPECT_EQ(rig.e().text.text_speed, 2147483647);
  rig.show("!sdい");
  EXPECT_EQ(rig.e().text.text_speed, -1);
}

}  // namespace
}  // namespace zephel
