// The history view: opened by the wheel in a click wait, paged by keys,
// clicks and the wheel, laid out as the text was, with its page indicators,
// and the screen given back when it closes.
#include <gtest/gtest.h>

#include <utility>

#include "text/text.h"
#include "text/window.h"
#include "text_rig.h"

namespace zephel {
namespace {

using testrig::TextRig;

constexpr std::uint32_t kHistoryColour = 0x00FF00;

// Commits the pages (skip mode passes their page waits), then shows `last`
// and waits in its click wait with the input of the rig.
void read_pages(TextRig& rig, const std::vector<std::string>& pages, std::string_view last) {
  Engine& e = rig.e();
  e.text.text_speed = 0;
  e.text.lookback.colour = kHistoryColour;
  for (const std::string& p : pages) rig.show(p + "\\");
  e.input.skip_mode = false;
  rig.show(last);
}

// The cells the view drew (in the history colour), as "x,y:text".
std::vector<std::string> view_cells(const TextRig& rig) {
  std::vector<std::string> out;
  for (const text::CellTrace& c : rig.cells)
    if (c.rgb == kHistoryColour && !c.ruby) out.push_back(std::to_string(c.x) + "," + std::to_string(c.y) + ":" + testkit::utf8(c.bytes));
  return out;
}

TEST(HistoryView, TheWheelOpensItAndTheKeysPageIt) {
  // Page Up on the oldest page changes nothing; Page Down goes back.
  TextRig rig("wait 50\nwheel 1\nwait 100\nkey PAGEUP\nwait 200\nkey PAGEUP\nwait 200\nkey PAGEDOWN\n"
              "wait 200\nkey DOWN\nwait 200\nclick 300 300\nwait 100\nclick 300 300\n");
  read_pages(rig, {"あい", "うえ"}, "お@");
  EXPECT_EQ(view_cells(rig), (std::vector<std::string>{"21,16:う", "47,16:え", "21,16:あ", "47,16:い",
                                                        "21,16:う", "47,16:え"}));
  const Engine& e = rig.e();
  EXPECT_FALSE(e.text.history_shown);
  EXPECT_TRUE(e.text.window_drawn);
}

TEST(HistoryView, TheWheelPagesBothWaysAndAClickElsewhereCloses) {
  TextRig rig("wait 50\nwheel 1\nwait 100\nwheel 1\nwait 100\nwheel 1\nwait 100\nwheel -1\nwait 100\n"
              "click 300 300\nwait 100\nclick 300 300\n");
  read_pages(rig, {"あ", "い"}, "う@");
  EXPECT_EQ(view_cells(rig), (std::vector<std::string>{"21,16:い", "21,16:あ", "21,16:い"}));
}

TEST(HistoryView, AnEmptyHistoryShowsNothing) {
  TextRig rig("wait 50\nwheel 1\nwait 100\nclick 300 300\n");
  read_pages(rig, {}, "う@");
  EXPECT_TRUE(view_cells(rig).empty());
  EXPECT_EQ(text::open_history_view(rig.e()), 0);
}

// The page is laid out as the display laid it out: automatic breaks with
// their indent, explicit breaks, ruby over its base.
TEST(HistoryView, PagesKeepTheirLayout) {
  TextRig rig("wait 50\nwheel 1\nwait 100\nclick 300 300\nwait 100\nclick 300 300\n");
  Engine& e = rig.e();
  e.text.chars_per_line = 4;
  e.text.indent = 1;
  e.text.glyphs.ruby_on = true;
  e.text.text_speed = 0;
  rig.show("あいうえおか");
  rig.show("(漢字/かんじ)き\\");
  std::vector<text::CellTrace> shown(rig.cells.begin(), rig.cells.end());
  EXPECT_EQ(testkit::utf8(e.text.history.pages.back()), "あいうえ\n　おか\n(漢字/かんじ)き");
  rig.cells.clear();
  e.input.skip_mode = false;
  e.text.lookback.colour = kHistoryColour;
  rig.show("く@");
  std::vector<std::string> want, ruby_want, got, ruby_got;
  for (const text::CellTrace& c : shown)
    (c.ruby ? ruby_want : want).push_back(std::to_string(c.x) + "," + std::to_string(c.y) + testkit::utf8(c.bytes));
  for (const text::CellTrace& c : rig.cells)
    if (c.rgb == kHistoryColour)
      (c.ruby ? ruby_got : got).push_back(std::to_string(c.x) + "," + std::to_string(c.y) + testkit::utf8(c.bytes));
  EXPECT_EQ(got, want);
  EXPECT_EQ(ruby_got, ruby_want);
}

// The indicator pictures: the older page's at the window's top right, the
// newer page's at its bottom right, each in its hovered form under the
// pointer; a click on one pages, and what they covered comes back.
TEST(HistoryView, IndicatorsShowWhichWayThereArePages) {
  TextRig rig("wait 50\nwheel 1\nwait 100\nmove 630 5\nwait 100\nclick 630 5\nwait 100\nkey PAGEDOWN\n"
              "wait 200\nclick 300 300\nwait 100\nclick 300 300\n");
  Engine& e = rig.e();
  const std::uint32_t colours[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  for (int k = 0; k < 4; ++k) {
    graphics::ImageSlot& s = e.text.lookback.indicators[k];
    graphics::create_blank_image(s, 20, 10);
    graphics::fill_image_rect(s, 0, 0, 20, 10, colours[k]);  // 0xBBGGRR
  }
  e.text.lookback.indicators_loaded = true;
  auto pixel = [](const graphics::DibSurface& d, int x, int y) {
    const std::uint8_t* p = d.row(y) + 3 * x;
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // top right, bottom right
  e.graphics.screen.frame_observer = [&](const graphics::DibSurface& w, std::uint32_t) {
    std::pair<std::uint32_t, std::uint32_t> now{pixel(w, 630, 5), pixel(w, 630, 475)};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  read_pages(rig, {"あ", "い"}, "う@");
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {0, 0},                  // the story
      {colours[1], 0},         // page 1: an older page exists
      {colours[0], 0},         // hovered
      {0, colours[3]},         // clicked: page 2, only a newer page
      {colours[0], 0},         // Page Down: page 1, the pointer still on the older indicator
      {colours[1], 0},         // the pointer leaves for the click that closes
      {0, 0},                  // closed
  };
  EXPECT_EQ(seen, want);
}

TEST(HistoryView, IndicatorSpritesAreShownAndHidden) {
  TextRig rig("wait 50\nwheel 1\nwait 100\nkey PAGEUP\nwait 200\nclick 300 300\nwait 100\nclick 300 300\n");
  Engine& e = rig.e();
  for (int n : {5, 6}) {
    graphics::Sprite* s = graphics::sprite(e, n);
    s->tag = "x";
    graphics::create_blank_image(s->image, 20, 10);
    s->image.cell_count = 2;
  }
  e.text.lookback.use_sprites = true;
  e.text.lookback.older_sprite = 5;
  e.text.lookback.newer_sprite = 6;
  std::vector<std::pair<int, int>> seen;
  e.graphics.screen.frame_observer = [&](const graphics::DibSurface&, std::uint32_t) {
    std::pair<int, int> now{graphics::sprite(e, 5)->visible, graphics::sprite(e, 6)->visible};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  read_pages(rig, {"あ", "い"}, "う@");
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {0, 0}}));
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// A page that never waits keeps its start, in whole characters.
TEST(History, ThePageBeingRecordedIsBounded) {
  TextRig rig;
  Engine& e = rig.e();
  text::history_record(e, "a");
  for (int i = 0; i < 4000; ++i) text::history_record(e, testkit::sjis("あ"));
  const std::string& page = e.text.history.page;
  EXPECT_EQ(page.size(), text::kMaxPageText - 1) << "one byte, then 2499 characters; the 2500th does not fit";
  EXPECT_EQ(page.substr(page.size() - 2), testkit::sjis("あ"));
  text::history_commit_page(e);
  EXPECT_EQ(e.text.history.pages.back().size(), text::kMaxPageText - 1);
}

}  // namespace
}  // namespace zephel
