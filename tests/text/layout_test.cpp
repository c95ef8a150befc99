// The grid arithmetic and the line-break rules, without fonts or engine.
#include <gtest/gtest.h>

#include "testkit/testkit.h"
#include "text/layout.h"

namespace zephel::text {
namespace {

using testkit::sjis;

const std::string kNoStart = sjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
const std::string kNoEnd = sjis("（［｛「『");

Char2 ch(std::string_view utf8) {
  std::string s = sjis(utf8);
  return static_cast<Char2>(static_cast<unsigned char>(s[0]) << 8 | static_cast<unsigned char>(s[1]));
}

TEST(LookAhead, KeepsCharactersTogetherByTheRules) {
  struct Case {
    const char* text;  // the line; the scan starts after the first cell
    int keep;
    bool wait_follows;
    const char* next;
  };
  const Case cases[] = {
      {"ああい", 0, false, "あ"},
      {"ああ。", 1, false, "あ"},       // a full stop pulls the cell before it along
      {"ああ。」", 2, false, "あ"},     // and a closing bracket after it
      {"あ「あ", 1, false, "「"},       // an opening bracket goes with what follows
      {"あ「「あ", 2, false, "「"},
      {"あab。", 0, false, "。"},       // single bytes are invisible to the rules
      {"あ@あ", 0, true, "あ"},         // a wait before any character
      {"あい@", 0, false, "い"},        // a wait after one is not "before"
      {"あ(漢字/かんじ)は", 2, false, "（"},  // a ruby base binds to what follows
      {"あ(漢/かんじ)。", 1, false, "（"},
      {"あい/ろ)う", 0, false, "い"},   // ruby text is not collected
  };
  Kinsoku rules{kNoStart, kNoEnd, true};
  for (const Case& c : cases) {
    std::string line = sjis(c.text);
    LookAhead la = look_ahead(line, 2, rules, false);
    EXPECT_EQ(la.keep, c.keep) << c.text;
    EXPECT_EQ(la.wait_follows, c.wait_follows) << c.text;
    EXPECT_EQ(la.next, ch(c.next)) << c.text;
  }
}

TEST(LookAhead, RulesOffOrEmptySetsKeepNothing) {
  std::string line = sjis("ああ。」");
  EXPECT_EQ(look_ahead(line, 2, {kNoStart, kNoEnd, false}, false).keep, 0);
  EXPECT_EQ(look_ahead(line, 2, {"", kNoEnd, true}, false).keep, 0);
  // English mode: ruby marks are plain bytes, the base is not bound.
  std::string ruby = sjis("あ(漢/か)は");
  EXPECT_EQ(look_ahead(ruby, 2, {kNoStart, kNoEnd, true}, true).next, ch("漢"));
}

TEST(LookAhead, ScansAtMost128Units) {
  std::string line = sjis("あ") + std::string(127, 'a') + sjis("。");
  EXPECT_EQ(look_ahead(line, 2, {kNoStart, kNoEnd, true}, false).next, ch("。"));
  line = sjis("あ") + std::string(128, 'a') + sjis("。");
  EXPECT_EQ(look_ahead(line, 2, {kNoStart, kNoEnd, true}, false).next, 0);
}

TEST(Grid, CellPositions) {
  Grid g;  // the defaults: origin 21,16, 23 x 16, pitch 26 x 28
  EXPECT_EQ(cell_origin(g, 0, 0).x, 21);
  EXPECT_EQ(cell_origin(g, 3, 2).x, 21 + 3 * 26);
  EXPECT_EQ(cell_origin(g, 3, 2).y, 16 + 2 * 28);
  g.vertical = true;  // lines count from the right
  EXPECT_EQ(cell_origin(g, 3, 2).x, 21 + (23 - 2 - 1) * 26);
  EXPECT_EQ(cell_origin(g, 3, 2).y, 16 + 3 * 28);
}

TEST(Grid, RubyMakesRoomAboveEachLine) {
  Grid g;
  g.ruby = true;
  g.ruby_h = 13;
  EXPECT_EQ(line_start(g, 0, 1).y, 16 + 28 + 28 - 26);
  EXPECT_EQ(after_wrap(g, 0, 1).y, 16 + 28 + 28 - 26);
  g.ruby_per_line = true;  // rubyon2: the line is taller by the ruby
  EXPECT_EQ(line_start(g, 0, 1).y, 16 + 28 + 28 - 26 + 13);
  EXPECT_EQ(after_wrap(g, 0, 1).y, 16 + (28 + 13) + 13);
  g.vertical = true;
  g.pitch_x = 30;
  EXPECT_EQ(line_start(g, 0, 0).x, 21 + 22 * 30 + 26 - 30);
}

TEST(Grid, WrapsWhenTheKeptCellsRunPastTheLine) {
  Grid g;
  Point last = cell_origin(g, 22, 0);  // the last column
  EXPECT_FALSE(must_wrap(g, last, 0));
  EXPECT_TRUE(must_wrap(g, last, 1));
  EXPECT_TRUE(must_wrap(g, cell_origin(g, 23, 0), 0));
  g.vertical = true;
  EXPECT_FALSE(must_wrap(g, cell_origin(g, 15, 0), 0));
  EXPECT_TRUE(must_wrap(g, cell_origin(g, 16, 0), 0));
}

TEST(CharSet, ComparesTwoByteUnits) {
  std::string set = sjis("。」");
  EXPECT_TRUE(char_in_set(set, ch("」")));
  EXPECT_FALSE(char_in_set(set, ch("あ")));
  // The trail byte of one and the lead byte of the next are no character.
  Char2 straddle = static_cast<Char2>(static_cast<unsigned char>(set[1]) << 8 | static_cast<unsigned char>(set[2]));
  EXPECT_FALSE(char_in_set(set, straddle));
}

}  // namespace
}  // namespace zephel::text
