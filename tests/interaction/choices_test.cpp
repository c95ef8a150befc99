// Choices: select, selgosub, selnum by mouse and by keys; the custom choice
// commands; nextcsel.
#include <gtest/gtest.h>

#include <string>

#include "sync.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using interaction_tests::kSyncScript;
using interaction_tests::synced;
using testkit::run_script;

// The text window's first cell is at (21, 16), 26 x 28 pixels: the first
// choice covers y 16..43, the second 44..71, the third 72..99.
std::string choice_game(const std::string& command, const std::string& define = "") {
  // `define` lands ahead of `game`, so its commands run in the define block, while `command` runs
  // after *start and the sync script. %2 becomes 9 only when the command falls through to the next
  // line; a label that is jumped to sets %1 and ends without touching %2. *sub and *rclick return,
  // and leave their marks in %3 and %4.
  return "*define\n" + define + "game\n*start\n" + std::string(kSyncScript) + command +
         "\nmov %2,9\nend\n"
         "*left\nmov %1,1\nend\n*right\nmov %1,2\nend\n*never\nmov %1,3\nend\n"
         "*sub\nmov %3,7\nreturn\n*rclick\nmov %4,5\nreturn\n";
}

// Three pairs but two rows on screen: *right is the second row, so y 55 picks it and y 85 lies
// below both. *never would put 3 in %1 if the empty pair could be chosen.
constexpr const char* kSelect = "select \"左へ行く\", *left, \"\", *never, \"右へ行く\", *right";

struct Case {
  const char* name;
  const char* input;
  int chosen;  // %1
};

TEST(Select, ByMouseAndByKeys) {
  // The texts are four cells wide, x 21..124, so x 300 is beside them. Where two clicks are sent,
  // the first must choose nothing: had the click at (300, 30) taken the first row, %1 would be 1
  // and not 2.
  const Case cases[] = {
      {"click on the second choice", "move 40 55\nwait 20\nclick 40 55\n", 2},
      {"click on the first", "move 40 30\nwait 20\nclick 40 30\n", 1},
      {"the empty pair is left out: nothing below the second", "click 40 85\nwait 20\nclick 40 30\n", 1},
      {"a click beside the texts chooses nothing", "click 300 30\nwait 20\nclick 40 55\n", 2},
      {"Down goes to the first, Down again to the second",
       "hold DOWN\nwait 10\nrelease DOWN\nwait 200\nhold DOWN\nwait 10\nrelease DOWN\nwait 50\nkey RETURN\n", 2},
      {"Up on none goes to the last", "hold UP\nwait 10\nrelease UP\nwait 50\nkey RETURN\n", 2},
      {"Up on the first wraps to the last",
       "move 40 30\nwait 20\nhold UP\nwait 10\nrelease UP\nwait 50\nkey RETURN\n", 2},
      {"Down on the last wraps to the first",
       "move 40 55\nwait 20\nhold DOWN\nwait 10\nrelease DOWN\nwait 50\nkey RETURN\n", 1},
  };
  for (const Case& c : cases) {
    auto r = run_script(choice_game(kSelect), synced(std::string("wait 10\n") + c.input));
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.num(1), c.chosen) << c.name;
  }
}

TEST(Select, OneChoicePerLineAndSelgosubReturnsAfterTheCommand) {
  // The list goes on over a line break after a comma. y 55 is in the second row, so *right sets %1
  // to 2.
  auto r = run_script(choice_game("select \"左\", *left,\n   \"右\", *right"),
                      synced("wait 10\nclick 30 55\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 2);
  // y 30 takes the first row and calls *sub as a subroutine: %3 becomes 7, and its return leads on
  // to the line that sets %2.
  auto g = run_script(choice_game("selgosub \"一\", *sub, \"二\", *left"), synced("wait 10\nclick 30 30\n"));
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_EQ(g.num(3), 7);
  EXPECT_EQ(g.num(2), 9);  // went on after selgosub
}

TEST(Selnum, StoresTheIndex) {
  // Indexes count from 0: y 85 is in the third row, 72..99, so %5 becomes 2. There is no label to
  // jump to, so the script falls through and sets %2 too.
  auto r = run_script(choice_game("selnum %5, \"Ａ\", \"Ｂ\", \"Ｃ\""), synced("wait 10\nclick 30 85\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(5), 2);
  EXPECT_EQ(r.num(2), 9);
}

TEST(Select, RightClickRoutineRunsAndTheScriptGoesOnAfterTheSelect) {
  auto r = run_script(choice_game(kSelect, "rgosub *rclick\n"), synced("wait 10\nrclick 40 30\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(4), 5);  // the routine ran
  EXPECT_EQ(r.num(1), 0);  // no jump
  EXPECT_EQ(r.num(2), 9);
}

TEST(Select, DefaultRightClickHidesTheWindowUntilTheNextClick) {
  // The click that brings the window back is not a choice; the next one is.
  auto r = run_script(choice_game(kSelect),
                      synced("wait 10\nrclick 40 30\nwait 50\nclick 40 30\nwait 50\nclick 40 55\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 2);
}

TEST(Select, RoffMakesRightClicksDoNothing) {
  // With roff the single click that follows is already a choice. Under the default it would only
  // bring the window back, and %1 would not be set.
  auto r = run_script(choice_game(kSelect, "roff\n"), synced("wait 10\nrclick 40 30\nwait 50\nclick 40 30\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
}

TEST(CustomChoices, CselJumpsToCustomselAndCselgotoToTheLabel) {
  // The empty pair is not counted, so getcselnum gives 2 and index 1 is "Ｂ", the third pair as
  // written. cselbtn ties choice 0 to button 10 and choice 1 to button 11; the click at (120, 110)
  // hits button 10. cselgoto takes a choice index, not the button number, so 1 leads to *b
  // whatever was clicked.
  std::string script = "*define\ngame\n*start\n" + std::string(kSyncScript) +
                       "csel \"ＡＢ\", *a, \"\", *never, \"Ｂ\", *b\nend\n"
                       "*customsel\ngetcselnum %1\ngetcselstr $1,1\ngetcselstr $2,5\n"
                       "btndef \"\"\ncselbtn 0,10,100,100\ncselbtn 1,11,100,200\nselectbtnwait %2\n"
                       "cselgoto 1\nend\n*a\nmov %3,1\nend\n*b\nmov %3,2\nend\n*never\nend\n";
  auto r = run_script(script, synced("wait 10\nclick 120 110\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 2);
  EXPECT_EQ(r.str(1), "Ｂ");
  EXPECT_EQ(r.str(2), "");  // past the last csel: the empty text
  EXPECT_EQ(r.num(2), 10);  // "ＡＢ" is 52 x 28 pixels at (100,100)
  EXPECT_EQ(r.num(3), 2);
}

// nextcsel looks at the script text after the gosub that called *check, skipping blank and comment
// lines, and matches csel in either case. *check ends the run instead of returning, so the csel or
// select itself is never carried out.
TEST(CustomChoices, NextcselLooksPastCommentLines) {
  struct Case { const char* after; int expected; };
  const Case cases[] = {
      {"\n; a comment\n\n  csel \"Ａ\", *a\n", 1},
      {"\n  select \"Ａ\", *a\n", 0},
      {"\n\t\n  Csel \"Ａ\", *a\n", 1},
  };
  for (const Case& c : cases) {
    std::string script = "*define\ngame\n*start\ngosub *check" + std::string(c.after) +
                         "end\n*check\nnextcsel %1\nend\n*a\nend\n";
    auto r = run_script(script);
    EXPECT_EQ(r.status, 0) << c.after << r.err;
    EXPECT_EQ(r.num(1), c.expected) << c.after;
  }
  // With nothing on the stack there is nothing after it.
  auto empty = run_script("*define\ngame\n*start\nmov %1,5\nnextcsel %1\nend\n");
  EXPECT_EQ(empty.status, 0) << empty.err;
  // %1 held 5 before, so the 0 was written by nextcsel.
  EXPECT_EQ(empty.num(1), 0);
}

TEST(Choices, Errors) {
  // One choice more than the 50 that the message allows.
  std::string fifty_one = "select ";
  for (int i = 0; i < 51; ++i) fifty_one += std::string(i ? ", " : "") + "\"Ａ\", *a";
  struct Case { std::string script; const char* message; };
  const Case cases[] = {
      {"selnum $1, \"Ａ\"", "selnumの第一引数は数値変数です。"},
      {"getcselnum $1", "getcselnumの第一引数は数字変数です。"},
      {"getcselstr %1, 0", "getcselstrの第一引数は文字変数です。"},
      {"nextcsel $1", "nextcsel命令の第一パラメータは数字変数です。"},
      {"cselgoto 0", "cselgotoの番号が選択肢の数を超えています。"},
      {fifty_one, "選択肢が多すぎます（50個まで）。"},
  };
  for (const Case& c : cases) {
    auto r = run_script("*define\ngame\n*start\n" + c.script + "\nend\n*a\nend\n");
    // Most cases pass a variable of the wrong kind. cselgoto 0 fails because no csel has run, so
    // even index 0 is past the end of the list.
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
  }
}

}  // namespace
}  // namespace zephel
