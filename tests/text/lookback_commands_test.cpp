// The text history's commands, run by the engine: pages committed at page
// waits, textclear and textcommit, the page limit, and reading pages back.
#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_script;

// One script and the variables it must leave. The define text goes before "game" and the body
// after "*start"; the pairs hold a variable number and its wanted value, and an empty list checks
// nothing of that kind.
struct Case {
  const char* what;
  const char* define;
  const char* body;
  std::vector<std::pair<int, std::string>> strs;  // $n wanted
  std::vector<std::pair<int, int>> nums;          // %n wanted
};

// Page 0 is the page still being recorded, and committed pages count back from 1, the newest. With
// a limit of 3 and five commits, page 1 is お, page 3 is う and page 4 no longer exists. Lengths are
// in Shift-JIS bytes and include line feeds: い and its line feed give 3, and the automatic break
// gives 8 + 1 + 2 + 2 + 1 = 14.
TEST(LookbackCommands, PagesAndTheirTexts) {
  const Case cases[] = {
      {"the page limit keeps the last pages", "maxkaisoupage 3\n",
       "あ\\\nい\\\nう\\\nえ\\\nお\\\ncheckpage %1,3\ncheckpage %2,4\ngetlog $1,1\ngetlog $2,3\n",
       {{1, "お"}, {2, "う"}}, {{1, 1}, {2, 0}}},
      {"page 0 is the page being read, a page past the last is empty", "",
       "あ\\\nい\ncheckpage %1,0\ncheckpage %2,2\ncheckpage %3,-1\ngetlog $1,0\ngetlog $2,2\ngetlog $3,-1\n"
       "len %4,$1\n",
       {{1, "い"}, {2, ""}, {3, ""}}, {{1, 1}, {2, 0}, {3, 0}, {4, 3}}},
      {"textcommit twice commits once", "", "あ\ntextcommit\ntextcommit\ncheckpage %1,1\ncheckpage %2,2\n",
       {}, {{1, 1}, {2, 0}}},
      {"lookbackoff records and commits nothing", "",
       "lookbackoff\nあ\\\nい\ntextcommit\ncheckpage %1,1\ngettext $1\nlookbackon\nう\ngettext $2\n",
       {{1, ""}, {2, "う"}}, {{1, 0}}},
      {"gettext drops the line feeds, getlogtext too", "",
       "Ａ\nＢ\ngettext $1\ngetlog $2,0\ntextclear\ngetlogtext $3,1\ngetlog $4,1\nlen %2,$2\nlen %4,$4\n",
       {{1, "ＡＢ"}, {3, "ＡＢ"}}, {{2, 6}, {4, 6}}},
      {"ruby is kept with its marks", "", "(漢字/かんじ)だ\ngetlog $1,0\ngetlogtext $2,0\n", {{1, "(漢字/かんじ)だ"}, {2, "(漢字/かんじ)だ"}}, {}},
      {"an automatic break records the indent", "",
       "setwindow 10,10,4,4,20,20,0,4,0,0,0,#000000,0,0,639,479\nindent 1\nあいうえお\ngetlogtext $1,0\n"
       "getlog $2,0\nlen %2,$2\n",
       {{1, "あいうえ　お"}}, {{2, 8 + 1 + 2 + 2 + 1}}},
      {"lookbackflush empties it", "", "あ\\\nlookbackflush\ncheckpage %1,1\ngetlog $1,1\n", {{1, ""}}, {{1, 0}}},
      {"setwindow empties it, setwindow3 keeps it", "",
       "あ\\\nsetwindow3 10,10,4,4,20,20,0,4,0,0,0,#000000,0,0,639,479\ncheckpage %1,1\n"
       "setwindow 10,10,4,4,20,20,0,4,0,0,0,#000000,0,0,639,479\ncheckpage %2,1\n",
       {}, {{1, 1}, {2, 0}}},
      {"a tag goes with its page", "pretextgosub *pt\n",
       "[名前]あ\\\n[次]い\ngettaglog $1,1\ngettaglog $2,0\ngettaglog $3,2\nend\n*pt\ngettag $9\nreturn\n",
       {{1, "名前"}, {2, "次"}, {3, ""}}, {}},
  };
  for (const Case& c : cases) {
    // A body with a subroutine ends itself before the label, so that the main path does not run
    // into it; the "end" added here then comes after its return.
    std::string script = std::string("*define\n") + c.define + "game\n*start\n" + c.body + "end\n";
    // Page waits need a click to pass, so clicks are supplied automatically, and the run time is
    // bounded.
    auto r = run_script(script, {}, {"--auto-click", "10", "--max-ms", "60000"});
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
    for (const auto& [n, text] : c.strs) EXPECT_EQ(r.str(n), text) << c.what << " $" << n;
    for (const auto& [n, value] : c.nums) EXPECT_EQ(r.num(n), value) << c.what << " %" << n;
  }
}

// checkpage stores a number, the other four store text. A literal such as 5 gets the same message
// as a variable of the wrong kind.
TEST(LookbackCommands, ResultsNeedTheirKindOfVariable) {
  const std::pair<const char*, const char*> cases[] = {
      {"gettext %1", "gettextの引数は文字変数です。"},
      {"getlog %1,1", "getlogの引数は文字変数です。"},
      {"getlogtext 5,1", "getlogtextの引数は文字変数です。"},
      {"gettaglog %1,0", "gettaglogの引数は文字変数です。"},
      {"checkpage $1,1", "checkpageの第一引数は数字変数です。"},
  };
  for (const auto& [line, message] : cases) {
    auto r = run_script(std::string("*define\ngame\n*start\n") + line + "\nend\n");
    EXPECT_EQ(r.status, 2) << line;
    // The heading and the message must be adjacent, joined by one line feed; what surrounds them
    // in the error output is not compared.
    EXPECT_NE(r.err.find(std::string("構文エラー\n") + message), std::string::npos) << line << r.err;
  }
}

TEST(LookbackCommands, ViewSettingsAreDefineBlockWords) {
  auto r = run_script("*define\ngame\n*start\nlookbackcolor #ff0000\nend\n");
  EXPECT_EQ(r.status, 2) << "outside the define block the word is no command";
  // Nothing here opens the view, so a mention of u1.bmp comes from running the define block, not
  // from drawing the indicators.
  auto ok = run_script("*define\nlookbackcolor #ff0000\nlookbacksp 1,2\nlookbackvoice \"a.wav\"\n"
                       "lookbackbutton \":c;u1.bmp\",\":c;u2.bmp\",\":c;d1.bmp\",\":c;d2.bmp\"\ngame\n*start\nend\n",
                       {}, {"--auto-click", "10"});
  EXPECT_NE(ok.err.find("u1.bmp"), std::string::npos) << "the pictures are loaded at once: " << ok.err;
}

}  // namespace
}  // namespace zephel
