// The save and load menus: reached from the right-click menu, systemcall
// and the window menu, driven by the input file; and the commands that read
// a slot's comment and time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "save_rig.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_zephel;
using testkit::TempDir;

// Three right-click entries of 6 bytes: save on y 212..239, load on
// 240..267. Nine slots, 34-byte entries: x 99..541, slot 1 on y 156..183,
// slot 2 on 184..211. The question's "はい" from x 216 on y 268.
constexpr const char* kOpen = "wait 1000\nrclick 10 10\nwait 50\n";
// y 225 falls in the save entry's rows 212..239. The pointer moves there first and clicks after a
// short wait.
constexpr const char* kSaveEntry = "move 300 225\nwait 20\nclick 300 225\nwait 50\n";
constexpr const char* kLoadEntry = "move 300 250\nwait 20\nclick 300 250\nwait 50\n";
constexpr const char* kSlot1 = "move 200 160\nwait 20\nclick 200 160\nwait 50\n";
constexpr const char* kSlot2 = "move 200 190\nwait 20\nclick 200 190\nwait 50\n";
// x 230 is just inside the answer that starts at x 216; kNo clicks further right on the same row.
constexpr const char* kYes = "move 230 280\nwait 20\nclick 230 280\nwait 50\n";
constexpr const char* kNo = "move 380 280\nwait 20\nclick 380 280\nwait 50\n";
// Ends the click wait that @ puts the script in, so that mov %6 in menu_game() is reached.
constexpr const char* kGoOn = "wait 100\nclick 10 10\n";

// The menus open while the text waits for a click, after %5 is set. %6 becomes 42 + 1 = 43 only
// after that wait, so 43 tells a test that the script went on. The define text goes before game,
// inside the definition block.
std::string menu_game(const std::string& define = "") {
  return "*define\nrmenu \"セーブ\",save,\"ロード\",load,\"終了\",end\n" + define +
         "game\n*start\nbg #336699,1\nmov %5,42:mov $5,\"kept\"\nあいうえお@\nmov %6,%5+1\nend\n";
}

TEST(SaveMenus, SavedFromTheRightClickMenuAndLoadedInASecondRun) {
  TempDir game;
  game.script(menu_game());
  auto first = run_zephel(game, std::string(kOpen) + kSaveEntry + kSlot1 + kYes + kGoOn,
                          {"--screenshot", game.file("one.png")});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(game.exists("save1.dat"));
  EXPECT_EQ(first.num(6), 43);
  // A new process on the same folder: it plays up to its own click wait, then loads slot 1 over
  // that state.
  auto second = run_zephel(game, std::string(kOpen) + kLoadEntry + kSlot1 + kYes + kGoOn,
                           {"--screenshot", game.file("two.png")});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.vars, first.vars);
  EXPECT_TRUE(game.read("one.png") == game.read("two.png")) << "the page and the picture match";
  ASSERT_EQ(first.text.size(), 1u);
  ASSERT_EQ(second.text.size(), 2u) << "the loaded page is shown again";
  EXPECT_EQ(second.text[1], first.text[0]);
}

TEST(SaveMenus, NoReopensTheMenuAndAnEmptySlotCannotBeLoaded) {
  struct Case {
    const char* what;
    std::string input;
    bool saved1, saved2;
  };
  // Answering no must bring the slot list back, since the next click picks slot 2 with no new menu
  // opened. In the last two cases the right click leaves the list, and kGoOn then ends the
  // script's own click wait.
  const Case cases[] = {
      {"no, then slot 2", std::string(kOpen) + kSaveEntry + kSlot1 + kNo + kSlot2 + kYes + kGoOn, false, true},
      {"no, then cancel", std::string(kOpen) + kSaveEntry + kSlot1 + kNo + "rclick 10 10\nwait 50\n" + kGoOn, false,
       false},
      {"an empty slot refuses the load", std::string(kOpen) + kLoadEntry + kSlot1 + "rclick 10 10\nwait 50\n" + kGoOn,
       false, false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so a save from one cannot fill a slot that the next expects
    // empty.
    TempDir game;
    game.script(menu_game());
    auto r = run_zephel(game, c.input);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.num(6), 43) << c.what << ": the click wait went on";
    EXPECT_EQ(game.exists("save1.dat"), c.saved1) << c.what;
    EXPECT_EQ(game.exists("save2.dat"), c.saved2) << c.what;
  }
}

TEST(SaveMenus, SystemcallAndTheWindowMenuOpenThem) {
  struct Case {
    const char* what;
    std::string script;
    std::string input;
    const char* file;
  };
  // lrclick takes the first click, then systemcall opens the menu by itself; these scripts set no
  // rmenu. Nine slots are listed, so Up leads to save9.dat. No kGoOn is needed, as %6 is set right
  // after the call.
  const Case cases[] = {
      {"systemcall save", "*define\ngame\n*start\nlrclick\nsystemcall save\nmov %6,1\nend\n",
       std::string("wait 1000\nclick 0 0\nwait 50\n") + kSlot2 + kYes, "save2.dat"},
      {"Down with nothing highlighted goes to the first slot, Return chooses it",
       "*define\ngame\n*start\nlrclick\nsystemcall save\nmov %6,1\nend\n",
       std::string("wait 1000\nclick 0 0\nwait 50\nkey DOWN\nwait 50\nkey RETURN\nwait 50\n") + kYes, "save1.dat"},
      {"Up with nothing highlighted goes to the last slot",
       "*define\ngame\n*start\nlrclick\nsystemcall save\nmov %6,1\nend\n",
       std::string("wait 1000\nclick 0 0\nwait 50\nkey UP\nwait 50\nkey RETURN\nwait 50\n") + kYes, "save9.dat"},
      {"rmode 0 leaves systemcall save working", "*define\ngame\n*start\nrmode 0\nlrclick\nsystemcall save\nmov %6,1\nend\n",
       std::string("wait 1000\nclick 0 0\nwait 50\n") + kSlot2 + kYes, "save2.dat"},
  };
  for (const Case& c : cases) {
    TempDir game;
    game.script(c.script);
    auto r = run_zephel(game, c.input);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.num(6), 1) << c.what;
    EXPECT_TRUE(game.exists(c.file)) << c.what;
  }
}

TEST(SaveMenus, TheWindowMenuOpensThemInAClickWait) {
  // The script's own menu bar holds one entry, the save keyword: a click
  // on the bar runs it.
  TempDir game;
  game.script(menu_game("resetmenu\ninsertmenu \"セーブ\",SAVE\n"));
  // y -10 lies above the picture, on the menu bar.
  auto r = run_zephel(game, std::string("wait 1000\nclick 5 -10\nwait 50\n") + kSlot2 + kYes + kGoOn);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(6), 43);
  EXPECT_TRUE(game.exists("save2.dat"));
}

TEST(SaveMenuCommands, CommentTimeAndExistence) {
  TempDir game;
  // getret reads 0 when a comment was found and 1 when there was none. %10 to %13 start at -1 so
  // that a value written by savetime can be told from one left alone.
  game.script(
      "*define\ngame\n*start\nsavegame2 3,\"abc\"\nsavegame 4\ngetsavestr $1,3\ngetret %1\n"
      "getsavestr $2,4\ngetret %2\ngetsavestr $3,5\ngetret %3\nsavefileexist %4,3\nsavefileexist %5,5\n"
      "mov %10,-1:mov %11,-1:mov %12,-1:mov %13,-1\nsavetime 6,%10,%11,%12,%13\n"
      "savetime2 3,%20,%21,%22,%23,%24\nend\n");
  auto r = run_zephel(game);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "abc");
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.str(2), "") << "a plain save has no comment";
  EXPECT_EQ(r.num(2), 1);
  EXPECT_EQ(r.num(3), 1) << "a missing file";
  EXPECT_EQ(r.num(4), 1);
  EXPECT_EQ(r.num(5), 0);
  EXPECT_EQ(r.num(10), 0) << "a missing slot: the month is 0";
  EXPECT_EQ(r.num(11), -1) << "and the rest stay";
  // The expected date is taken from the file's own modification time, in local time, so it does
  // not depend on when the test runs.
  struct stat st {};
  ASSERT_EQ(stat(game.file("save3.dat").c_str(), &st), 0);
  std::time_t t = st.st_mtime;
  std::tm tm{};
  localtime_r(&t, &tm);
  EXPECT_EQ(r.num(20), tm.tm_mon + 1);
  EXPECT_EQ(r.num(21), tm.tm_mday);
  // The year stays as years since 1900, so 2026 is 126, while the month above is raised from 0..11
  // to 1..12.
  EXPECT_EQ(r.num(24), tm.tm_year);
}

TEST(SaveMenuCommands, GetsavestrStaysInsideOddFiles) {
  struct Case {
    std::string bytes;
    const char* comment;
    int ret;
  };
  // A comment counts only with both quotes and a star at the very end. ""* holds an empty comment
  // and returns 0; "* has a single quote and returns 1, as does a file without the star.
  const Case cases[] = {
      {"*", "", 1}, {"\"*", "", 1}, {"\"\"*", "", 0}, {"x\"ab\"*", "ab", 0}, {"ab\"*", "", 1}, {"\"ab\"", "", 1},
  };
  for (const Case& c : cases) {
    TempDir game;
    game.write("save5.dat", c.bytes);
    // $1 starts as old, so an empty result shows that the command cleared it.
    game.script("*define\ngame\n*start\nmov $1,\"old\"\ngetsavestr $1,5\ngetret %1\nend\n");
    auto r = run_zephel(game);
    EXPECT_EQ(r.status, 0) << c.bytes << "\n" << r.err;
    EXPECT_EQ(r.str(1), c.comment) << c.bytes;
    EXPECT_EQ(r.num(1), c.ret) << c.bytes;
  }
}

TEST(SaveMenuCommands, ArgumentErrors) {
  struct Case {
    const char* body;
    const char* message;
  };
  // The messages name savedate and savedate2 for savetime and savetime2. %5000 is of the right
  // kind but lies past the last variable, %4095.
  const Case cases[] = {
      {"getsavestr %1,1", "getsavestrの第一引数は文字列変数です。"},
      {"savetime 1,%1,$2,%3,%4", "savedateの第三引数は数字変数です。"},
      {"savetime2 1,%1,%2,%3,%4,5", "savedate2の第六引数は数字変数です。"},
      {"savetime 1,%1,%2,%3,%5000", "変数番号が範囲外をさしています。"},
      {"savefileexist $1,1", "savefileexistの第一引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    auto r = testkit::run_script(std::string("*define\ngame\n*start\n") + c.body + "\nend\n");
    // Status 2 is the exit of a script stopped by an error.
    EXPECT_EQ(r.status, 2) << c.body;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.body << "\n" << r.err;
  }
}

}  // namespace
}  // namespace zephel
