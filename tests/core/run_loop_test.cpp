/*
 * Runs short scripts and checks how the run loop reads a line and what it shows for it: whether
 * the line is text or a command, when variables are replaced, where waits stop and which errors
 * end the run. Cases that need nothing but a script and input go through testkit::run_script. The
 * others build an inproc::Game, set engine state in the callback passed to run, and look at
 * g.engine() afterwards. The exit status carries much of the proof: 0 when end is reached, 2 for a
 * script error, 3 when a wait finds no input left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "inproc.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_script;

// Nothing sets %1, so it is shown as 0. The click at 1000 ms passes the @ and lets the run reach
// end.
TEST(RunLoop, ShowsTextWithFullWidthNumbersAndEndsOnEnd) {
  auto r = run_script("*define\ngame\n*start\n残り%1個@\nend\n", "wait 1000\nclick 1 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.text.size(), 1u);
  EXPECT_EQ(r.text[0], "残り０個");
}

// With no input at all the @ can never be passed; the run must stop with 3 instead of waiting on.
TEST(RunLoop, InputUsedUpWhileWaitingExitsThree) {
  auto r = run_script("*define\ngame\n*start\nこんにちは@\nend\n");
  EXPECT_EQ(r.status, 3);
}

TEST(RunLoop, UnknownCommandReportsPositionAndContext) {
  auto r = run_script("*define\ngame\n*start\n;a\n;b\nxyz\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("構文エラー\n不正な命令\"xyz\"です。\n\n0.txt line:6\n\n|;a\n|;b\n>xyz"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// The define block and the start of the game that most cases share.
std::string game(const std::string& body) { return "*define\ngame\n*start\n" + body; }

// The body goes through game(), so it holds what follows *start; one expected entry stands for one
// shown line.
struct ShownCase {
  const char* what;
  std::string body;                  // script after *start
  std::vector<std::string> shown;    // --text-out lines
};

// A case that expects no text proves that end ran: in "debuglog 0:end", losing the second command
// would let あ through to the output.
TEST(RunLoop, ElementsOfALine) {
  const ShownCase cases[] = {
      {"two commands on a line", "debuglog 0:end\nあ@\n", {}},
      {"a comment after a command", "debuglog 0 ;note\nend\n", {}},
      {"separators and jump marks", " \t::~~ end\n", {}},
      {"text after a command on its line", "debuglog 0あいう@\nend\n", {"あいう"}},
      {"a label line, then a command on it", "*here end\nあ@\n", {}},
      {"a line beginning with a digit is text", "12ab@\nend\n", {"12ab"}},
      {"a line beginning with a double-byte character", "漢字@\nend\n", {"漢字"}},
      {"a text line ends at its newline", "あ\nい@\nend\n", {"あ", "い"}},
  };
  for (const ShownCase& c : cases) {
    // One input serves all the cases. Clicks still unused when end is reached do not change the
    // status, so cases without a wait pass with it too.
    auto r = testkit::run_script(game(c.body), "wait 1000\nclick 1 1\nwait 1000\nclick 1 1\n");
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(r.text, c.shown) << c.what;
  }
}

TEST(RunLoop, WhatALineBeginsWithDecidesTextOrCommand) {
  // Text is refused in the define block, so the report tells text apart.
  const char* const text_starts[] = {"12", "!x", "#y", "\"q\"", "漢字", ">x", "[x", "{x}", "%1",
                                     "$1", "@", "\\", "ｱ", "\x7f"};
  for (const char* start : text_starts) {
    auto r = testkit::run_script(std::string("*define\n") + start + "\ngame\n");
    EXPECT_EQ(r.status, 2) << start;
    EXPECT_NE(r.err.find("定義ブロックエラー\n*defineブロックには、表示文はおけません。"), std::string::npos)
        << start << r.err;
  }
  // These reach the command in spite of capitals, a leading underscore or leading blanks. Status 0
  // needs game to have closed the define block, since *start has to run to end.
  for (const char* command : {"game", "GAME", "_game", "\t game"}) {
    auto r = testkit::run_script(std::string("*define\n") + command + "\n*start\nend\n");
    EXPECT_EQ(r.status, 0) << command << r.err;
  }
}

TEST(RunLoop, VariablesInsideBracesAreLeftToTheDisplay) {
  // {$1,...} and {%2,...} assign when shown; $1 and %2 outside braces are
  // replaced while the line is read, before those assignments.
  inproc::Game g;
  // Reading the line turns it into {$1,いろ,%2,5}XY３ with the old values. The braces assign
  // afterwards, so the output shows XY３ while the variables end as いろ and 5.
  g.dir.script(game("{$1,いろ,%2,5}$1%2@\nend\n"));
  g.input = "wait 1000\nclick 1 1\n";
  auto r = g.run([](Engine& e) {
    e.vars.str[1] = "XY";
    e.vars.num[2] = 3;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, std::vector<std::string>{"XY３"});
  EXPECT_EQ(testkit::utf8(g.engine().vars.str[1]), "いろ");
  EXPECT_EQ(g.engine().vars.num[2], 5);
}

TEST(RunLoop, InlineWaitsKeepTheirVariables) {
  // `!w%1` reaches the display as written: no full-width digits appear.
  inproc::Game g;
  // %1 is 1, so replacing it in any of the three waits would put a １ into the text.
  g.dir.script(game("あ!w%1い!d%1う!s%1え@\nend\n"));
  g.input = "wait 1000\nclick 1 1\n";
  auto r = g.run([](Engine& e) { e.vars.num[1] = 1; });
  EXPECT_EQ(r.status, 0) << r.err;
  // The pieces are joined before the search, so it does not matter how the waits split the output.
  std::string shown;
  for (const std::string& t : r.text) shown += t;
  EXPECT_EQ(shown.find("１"), std::string::npos) << shown;
}

// The minus sign becomes full-width as well. INT32_MIN is here because its magnitude, 2147483648,
// does not fit in an int32: code that negates the value first would fail on it.
TEST(RunLoop, VariablesInTextBecomeFullWidthNumbers) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {-12, "残り－１２個"},
      {0, "残り０個"},
      {7, "残り７個"},
      {1234567890, "残り１２３４５６７８９０個"},
      {INT32_MIN, "残り－２１４７４８３６４８個"},
  };
  for (const auto& [value, shown] : cases) {
    inproc::Game g;
    g.dir.script(game("残り%1個@\nend\n"));
    g.input = "wait 1000\nclick 1 1\n";
    // The init-capture is needed because value is a structured binding, which C++17 does not let a
    // lambda capture by its plain name.
    auto r = g.run([v = value](Engine& e) { e.vars.num[1] = v; });
    EXPECT_EQ(r.status, 0) << value << r.err;
    EXPECT_EQ(r.text, std::vector<std::string>{shown}) << value;
  }
}

TEST(RunLoop, StringVariablesInText) {
  inproc::Game g;
  g.dir.script(game("名前は$1です。@\nend\n"));
  g.input = "wait 1000\nclick 1 1\n";
  // Engine strings hold Shift-JIS bytes while this source and the captured output are UTF-8, so
  // the literal is converted on the way in.
  auto r = g.run([](Engine& e) { e.vars.str[1] = testkit::sjis("太郎"); });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, std::vector<std::string>{"名前は太郎です。"});
}

TEST(RunLoop, TextInTheDefineBlockIsAnError) {
  auto r = testkit::run_script("*define\nあいう\ngame\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("定義ブロックエラー\n*defineブロックには、表示文はおけません。\n"), std::string::npos)
      << r.err;
}

// Running off the end after the last command is an error with status 2; it does not count as a
// normal end.
TEST(RunLoop, TheEndOfTheScriptIsAnError) {
  auto r = testkit::run_script(game("debuglog 0\n"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("スクリプトエラー\nファイルの終端に達しました。\n"), std::string::npos) << r.err;
}

TEST(RunLoop, NoDefineLabel) {
  auto r = testkit::run_script("game\n*start\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ラベルエラー\nラベル*defineは存在しません"), std::string::npos) << r.err;
}

// No input is given, so the status shows whether skip mode survived: 0 if it passed both waits, 3
// if it went off and the first @ was left waiting for a click.
TEST(RunLoop, ReadTextSkipStopsAtUnreadText) {
  // Skip mode passes click waits by itself; with read-text mode on it ends
  // at the first offset that was never passed.
  for (bool all_read : {true, false}) {
    inproc::Game g;
    g.dir.script(game("あ@\nい@\nend\n"));
    auto r = g.run([all_read](Engine& e) {
      e.persist.kidoku_mode = true;
      e.input.skip_mode = true;
      // One bit stands for one script offset, so filling the table with 0xFF marks the whole
      // script as read.
      if (all_read) std::fill(e.persist.kidoku.begin(), e.persist.kidoku.end(), 0xFF);
    });
    EXPECT_EQ(r.status, all_read ? 0 : 3) << all_read << r.err;
    EXPECT_EQ(g.engine().input.skip_mode, all_read);
  }
}

TEST(RunLoop, PassingMarksReadText) {
  inproc::Game g;
  g.dir.script(game("debuglog 0\nend\n"));
  g.run([](Engine& e) { e.persist.kidoku_mode = true; });
  const Engine& e = g.engine();
  // The mark for offset p is bit p % 8 of byte p / 8, counted from the lowest bit.
  auto bit = [&](std::int32_t p) { return (e.persist.kidoku[p / 8] >> (p % 8)) & 1; };
  std::int32_t start = e.script.labels.entries[e.script.labels.find("start")].offset;
  EXPECT_EQ(bit(start), 1);           // the command's first byte
  EXPECT_EQ(bit(start + 1), 0);       // read as part of the word
  // "debuglog" takes offsets 0 to 7 from start, the blank is 8, the argument 9 and the newline 10.
  EXPECT_EQ(bit(start + 10), 1);      // the newline after the argument
}

// Hello has five characters and gains a blank; Hi has two and stays as it is. Each part after a >
// is padded by itself, and the > is not shown.
TEST(RunLoop, EnglishLinesArePaddedToAnEvenLength) {
  inproc::Game g;
  g.dir.script(game(">Hello@>Hi\\\nend\n"));
  g.input = "wait 1000\nclick 1 1\nwait 1000\nclick 1 1\n";
  auto r = g.run([](Engine& e) { e.text.english_mode = true; });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, (std::vector<std::string>{"Hello ", "Hi"}));
}

// With five characters to a line, あい gets three full-width blanks at its newline. う and え are
// followed by waits instead, so they are not padded.
TEST(RunLoop, PageTagModePadsLinesAndStopsAtWaits) {
  inproc::Game g;
  g.dir.script(game("あい\nう@え\\\nend\n"));
  g.input = "wait 1000\nclick 1 1\nwait 1000\nclick 1 1\n";
  auto r = g.run([](Engine& e) {
    e.text.page_tag_mode = true;
    e.text.chars_per_line = 5;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, (std::vector<std::string>{"あい　　　う", "え"}));
}

// The script has neither @ nor \, so the appended wait is the one thing that can stop it before
// end.
TEST(RunLoop, LinePageAppendsAPageWait) {
  // The appended wait needs a click: without one the input runs out.
  for (bool click : {true, false}) {
    inproc::Game g;
    g.dir.script(game("あ\nend\n"));
    if (click) g.input = "wait 1000\nclick 1 1\n";
    auto r = g.run([](Engine& e) { e.text.linepage = true; });
    EXPECT_EQ(r.status, click ? 0 : 3) << r.err;
  }
}

// Each two-byte bracket is overwritten in the script buffer by two ASCII ones, so no later offset
// moves. The tag routine itself runs end, which is why the run finishes without a click for the @.
TEST(RunLoop, FullWidthBracketsBecomeATagForGood) {
  inproc::Game g;
  g.dir.script(game("【名前】あ@\nend\n*tag\nend\n"));
  auto r = g.run([](Engine& e) {
    e.flow.tag_mode = true;
    e.text.zenkakko = true;
    e.flow.tag_routine = "tag";
  });
  EXPECT_EQ(r.status, 0) << r.err;
  const Engine& e = g.engine();
  std::int32_t start = e.script.labels.entries[e.script.labels.find("start")].offset;
  // Ten bytes cover the whole change: [[ is 2, 名前 is 4, ]] is 2 and あ is 2.
  EXPECT_EQ(testkit::utf8(std::string(e.script.ptr(start), 10)), "[[名前]]あ");
  ASSERT_EQ(e.flow.stack.size(), 1u);
  EXPECT_EQ(e.flow.stack[0].return_offset, start + 1);  // the second '['
}

TEST(RunLoop, ALineLongerThanTheBufferIsRefused) {
  // 754 bytes of text fit (the waits count); one more is refused. Page
  // waits keep the text inside the window.
  const std::string part(300, '1'), last(151, '1'), over(754, '1');
  // The line is exactly full: 300 + 1 + 300 + 1 + 151 + 1 = 754, three of those bytes being waits.
  // That leaves 751 digits to count in the output.
  auto ok = testkit::run_script(game(part + "\\" + part + "\\" + last + "@\nend\n"),
                                "wait 100000\nclick 1 1\nwait 100000\nclick 1 1\nwait 100000\nclick 1 1\n");
  EXPECT_EQ(ok.status, 0) << ok.err;
  std::string shown;
  for (const std::string& t : ok.text) shown += t;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '1'), 751);
  // Each body passes the limit in its own way: by the wait, by one more digit, and on a line that
  // starts with a variable. No input is given, so the refusal has to come before a wait could end
  // the run with 3.
  for (const std::string& body : {over + "@\nend\n", over + "1\nend\n", "$1 " + over + "1\n"}) {
    auto r = testkit::run_script(game(body));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("エラー\n表示する文が長すぎます（754バイトまで）。"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace zephel
