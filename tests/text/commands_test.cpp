// Text commands and text lines through the real binary: the reports of bad
// input, and the cursor queries.
#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_script;

// Appends small scripts to one shared prologue, runs each with run_script and reads back the exit
// status, the error output, the variables and the text shown. Failing scripts must end with status
// 2 and a given report. Scripts meant to finish copy results into numbered variables, which the
// test compares with pixel sums worked out from the window's origin and pitch. The prologue ends
// just after the start label, so a body begins as the first line of the game.
const std::string kHead = "*define\ngame\n*start\n";

TEST(TextReports, BadInputGetsItsReport) {
  struct Case {
    std::string body;
    std::string report;  // title and message as printed
  };
  const Case cases[] = {
      {"setwindow 8,16,-1,20,26,26,0,2,0,1,1,#999999,0,0,639,479\n",
       "setwindowの縦横文字数指定が間違っています。"},
      {"kinsoku maybe\n", "kinsoku命令にはonかoffを指定してください。"},
      {"setcolor 256,#ffffff\n", "setcolorの番号は0-255です"},
      {"textmode 0\nあ\n", "エラー！\ntextmodeが非表示設定なのに文字を書こうとしました。"},
      {"locate 30,0\nあ\n", "エラー！\n文字がウィンドウからはみ出ました"},
      {"locate 0,15\nあ\n", "文字が枠をはみ出してしまいました。"},
      {"br\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\nbr\n", "文字が枠をはみ出してしまいました。"},
      {"あ/い\n", "表示文中の、/の次は改行文字でなければなりません。"},
      {"{%1}\n", "表示文中の{}の指定が間違っています。"},
      {"{#1,2}\n", "表示文中の{}の指定が間違っています。"},
      {"{%5000,1}\n", "変数番号が範囲外をさしています。"},
      {"{$5000,a}\n", "文字列変数番号が範囲外です。"},
      {"spfont foo\n", "spfontの引数は、文字列もしくはclearです。"},
      {"rubyon 10,10,\"" + std::string(256, 'a') + "\"\n", "ルビフォント名が長すぎます。"},
      {"getcursorpos $1,%2\n", "構文エラー\ngetcurposの第１，２引数は数字変数です。"},
      {"getcursorpos2 %1,2\n", "getcurpos2の第１，２引数は数字変数です。"},
      {"getnextline 1,%2\n", "getnextlineの第１，２引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    auto r = run_script(kHead + c.body + "end\n");
    EXPECT_EQ(r.status, 2) << c.body;
    // The report is searched for inside the error output, so text around it does not matter.
    EXPECT_NE(r.err.find(c.report), std::string::npos) << c.body << r.err;
  }
}

TEST(TextShadow, DistancesAtTheEndsOfTheIntegerRangeDrawNothingAndGoOn) {
  // A shadow is placed at the glyph plus the distance, in the text window
  // and in a text sprite: far distances are off every picture.
  for (const char* d : {"2147483647,2147483647", "-2147483648,-2147483648", "2147483647,-2147483648"}) {
    // The mov after print is the marker: %1 holds 7 when the script got past both the window text
    // and the sprite. The click wait at @ is answered by --auto-click.
    auto r = run_script(kHead + "shadedistance " + d +
                            "\ntextspeed 0\nあい@\nstrsp 1,\"うえ\",0,0,4,1,20,20,0,0,0,1\n"
                            "print 1\nmov %1,7\nend\n",
                        "", {"--auto-click", "100"});
    EXPECT_EQ(r.status, 0) << d << "\n" << r.err;
    EXPECT_EQ(r.num(1), 7) << d;
  }
}

TEST(TextReports, InlineAssignmentsAndCursorQueries) {
  auto r = run_script(kHead +
                      "{%1,7,$2,文字}\n"
                      "locate 3,2:getcursorpos %3,%4\n"
                      "あい\ngetcursorpos2 %5,%6\n"
                      "locate 0,2:getnextline %7,%8\n"
                      "setwindow 10,20,10,5,20,22,4,6,0,1,1,#999999,0,0,639,479\n"
                      "locate 2,1:getcursorpos %9,%10\n"
                      "end\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 7);
  EXPECT_EQ(r.str(2), "文字");
  EXPECT_EQ(r.num(3), 21 + 3 * 26);
  EXPECT_EQ(r.num(4), 16 + 2 * 28);
  EXPECT_EQ(r.num(5), 21 + 4 * 26);  // the last cell drawn: column 4 of line 2
  EXPECT_EQ(r.num(6), 16 + 2 * 28);
  EXPECT_EQ(r.num(7), 21);
  EXPECT_EQ(r.num(8), 16 + 3 * 28);
  // The new window has its origin at 10,20, glyphs of 20 x 22 and gaps of 4 and 6, so the pitch is
  // 24 x 28 and column 2 starts at 58.
  EXPECT_EQ(r.num(9), 10 + 2 * 24);
  EXPECT_EQ(r.num(10), 20 + 28);
}

TEST(TextOut, OneLinePerShownSegment) {
  // The two clicks release @ and then the page wait. The colour code and the assignment inside the
  // last line neither show as text nor split it.
  auto r = run_script(kHead + "textspeed 0\nあい@うえ\\\n#ff0000お{%1,2}か\nend\n",
                      "wait 100\nclick 1 1\nwait 100\nclick 1 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, (std::vector<std::string>{"あい", "うえ", "おか"}));
}

}  // namespace
}  // namespace zephel
