// Button waits over image buttons: result codes for clicks, keys, the
// wheel, time-outs and the area limit; the table's life across waits.
#include <gtest/gtest.h>

#include <string>

#include "sync.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using interaction_tests::kSyncScript;
using interaction_tests::synced;
using testkit::run_script;

// Button 1 at (10,10)-(109,59), button 2 at (10,100)-(109,149).
constexpr const char* kButtons = "btndef \"\"\nbtn 1,10,10,100,50,0,0\nbtn 2,10,100,100,50,0,0\n";

// One row of the table: the texts are pasted into a fixed script by button_game, and result is
// what the button wait must leave in %1.
struct WaitCase {
  const char* name;
  const char* define;  // define-block settings
  const char* setup;   // after the two buttons
  const char* input;
  int result;
};

// Builds the complete game around one btnwait. The setup comes after both buttons are defined, so
// it can mask, delete or cover them. The timer is read into %2 straight after the wait.
std::string button_game(const WaitCase& c) {
  return std::string("*define\n") + c.define + "\ngame\n*start\n" + kSyncScript + kButtons + c.setup +
         "\nbtnwait %1\ngettimer %2\nend\n";
}

// Each row is a run of its own, so no button or setting carries over. Rows that expect an event to
// be ignored follow it with a right click: the result -1 shows that the wait was still going on.
// The meaning of a code depends on the settings: -2 is the time-out normally, but a wheel turn
// under usewheel, where the time-out becomes -5. A negative btnarea ends the wait below the line,
// as y 450 is past 400; a positive one ends it above, as 50 is before 100.
TEST(ButtonWait, ResultCodes) {
  const WaitCase cases[] = {
      {"click on button 1", "", "", "click 50 30\n", 1},
      {"click on button 2", "", "", "click 50 120\n", 2},
      {"the right edge is inside", "", "", "click 109 59\n", 1},
      {"click on nothing", "", "", "click 300 300\n", 0},
      {"right click", "", "", "rclick 50 30\n", -1},
      {"masked buttons are not chosen", "", "maskbtn 1", "click 50 30\n", 0},
      {"a button above the mask is", "", "maskbtn 1", "click 50 120\n", 2},
      {"the last of overlapping buttons wins", "", "btn 3,0,0,200,200,0,0", "click 50 30\n", 3},
      {"a deleted button is out of reach", "", "delbtn 1", "click 50 30\n", 0},
      {"mouse-over range ends on hovering", "", "getmouseover 1,5", "move 50 120\n", 2},
      {"mouse-over lo 0 is off", "", "getmouseover 0,5", "move 50 120\nwait 10\nrclick 1 1\n", -1},
      {"time-out", "", "btntime 1000", "", -2},
      {"time-out with usewheel", "usewheel", "btntime 1000", "", -5},
      {"wheel away with usewheel", "usewheel", "", "wheel 1\n", -2},
      {"wheel towards with usewheel", "usewheel", "", "wheel -1\n", -3},
      {"wheel without usewheel is nothing", "", "", "wheel 1\nwait 10\nrclick 1 1\n", -1},
      {"area limit below", "", "btnarea -400", "move 10 450\n", -4},
      {"area limit above", "", "btnarea 100", "move 10 50\n", -4},
      {"Escape with useescspc", "useescspc", "", "hold ESCAPE\n", -10},
      {"Space with useescspc", "useescspc", "", "hold SPACE\n", -11},
      {"spclclk keeps Space a click", "useescspc", "spclclk", "hold SPACE\n", 0},
      {"Escape move instead of ending", "useescspc", "escoutcursor 50,120\ngetmouseover 2,2",
       "move 50 30\nwait 10\nhold ESCAPE\n", 2},
      {"Page Up", "", "getpageup", "hold PAGEUP\n", -12},
      {"Page Down", "", "getpage", "hold PAGEDOWN\n", -13},
      {"Insert", "", "getinsert", "hold INSERT\n", -50},
      {"X of getzxc", "", "getzxc", "hold X\n", -52},
      {"middle click", "", "getmclick", "mclick 1 1\n", -70},
      {"Enter", "", "getenter", "hold RETURN\n", -19},
      {"Tab", "", "gettab", "hold TAB\n", -20},
      {"F3", "", "getfunction", "hold F3\n", -23},
      {"Left with getcursor", "", "getcursor", "hold LEFT\n", -43},
      {"keys not asked for do nothing", "", "", "hold F3\nwait 10\nrclick 1 1\n", -1},
      {"Down moves the mouse onto the first button", "", "getmouseover 1,5", "hold DOWN\n", 1},
      {"Up wraps to the last button", "", "getmouseover 1,5", "hold UP\n", 2},
      {"press mode chooses on the press", "", "btndown 1", "mousedown 50 30\n", 1},
      {"btn0down: a press over nothing is 0", "", "btn0down", "mousedown 300 300\n", 0},
      {"btncancel removes the last buttons", "", "btncancel 1", "click 50 120\n", 0},
      {"btncancel past the count leaves none", "", "btncancel 100\nbtn 5,10,10,10,10,0,0",
       "click 15 15\n", 5},
  };
  for (const WaitCase& c : cases) {
    // A wait begins by dropping the clicks already waiting: input comes later.
    auto r = run_script(button_game(c), synced(std::string("wait 10\n") + c.input));
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    // A zero would mean that no time had passed or that the script never got as far as gettimer.
    EXPECT_NE(r.num(2), 0) << c.name;
    EXPECT_EQ(r.num(1), c.result) << c.name;
  }
}

// Button 1 shows the danger: 2147483647 + 100 - 1 would wrap to -2147483550. Button 2 does the
// same at the negative end with a size of -1, and the bars put their areas through similar sums
// before barclear.
TEST(ButtonWait, AreasAtTheEndsOfTheIntegerRangeAreNeverHit) {
  // A button's last column is its x plus its width less one, and a bar's
  // dirty area the same: at the ends of the integer range neither wraps.
  auto r = run_script(std::string("*define\ngame\n*start\n") + kSyncScript + "btndef \"\"\n"
                                  "btn 1,2147483647,2147483647,100,50,0,0\n"
                                  "btn 2,-2147483648,-2147483648,-1,-1,0,0\n"
                                  "btn 3,0,0,2147483647,2147483647,0,0\n"
                                  "bar 1,5,2147483647,2147483647,100,20,10,#ffffff\n"
                                  "bar 2,5,0,0,2147483647,2147483647,10,#ffffff\nbarclear\n"
                                  "btnwait %1\nend\n",
                      synced("wait 10\nclick 5 5\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 3);  // only the button that covers the screen from its corner
}

// Enter goes down before btnwait starts at about 200 ms, is released at 500 and pressed again at
// 600. The code alone would be the same for either press, so the time decides: about 400 ms into
// the wait means that the second press counted.
TEST(ButtonWait, EnterHeldFromBeforeTheWaitCountsOnlyAfterARelease) {
  auto r = run_script(std::string("*define\ngame\n*start\n") + kSyncScript + "wait 200\n" + kButtons +
                          "getenter\nbtnwait %1\ngetbtntimer %2\nend\n",
                      synced("hold RETURN\nwait 500\nrelease RETURN\nwait 100\nhold RETURN\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), -19);
  EXPECT_GE(r.num(2), 400);
  EXPECT_LE(r.num(2), 410);
}

// The first wait runs out at exactly 700 ms on the virtual clock. The second starts there and is
// ended by the click at 900, so its timer reads about 200, which shows that getbtntimer counts
// from the start of the latest wait and not from the first.
TEST(ButtonWait, TimeoutAndElapsedTime) {
  auto r = run_script(std::string("*define\ngame\n*start\n") + kSyncScript + kButtons +
                          "btntime 700\nbtnwait2 %1\ngetbtntimer %2\nbtntime -1\nbtnwait %3\n"
                          "getbtntimer %4\nend\n",
                      synced("wait 900\nclick 50 30\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), -2);
  EXPECT_EQ(r.num(2), 700);
  EXPECT_EQ(r.num(3), 1);
  EXPECT_GE(r.num(4), 190);
  EXPECT_LE(r.num(4), 210);
}

// Clicks the same spot twice. If the first wait emptied the table, the second click hits nothing
// and gives 0; if the buttons were kept, it gives 1 again.
TEST(ButtonWait, ChosenButtonEmptiesTheTableUnlessBtnwait2) {
  // This is a printf format: the %s places take the buttons and the two wait commands, and %%1
  // comes out as the script variable %1.
  const char* script = "*define\ngame\n*start\nlrclick\n%s%s %%1\n%s %%2\nend\n";
  struct Case { const char* first; int second; };
  const Case cases[] = {{"btnwait", 0}, {"btnwait2", 1}};
  for (const Case& c : cases) {
    char buf[512];
    std::snprintf(buf, sizeof buf, script, kButtons, c.first, "btnwait");
    auto r = run_script(buf, synced("wait 10\nclick 50 30\nwait 50\nclick 50 30\n"));
    ASSERT_EQ(r.status, 0) << c.first << r.err;
    EXPECT_EQ(r.num(1), 1) << c.first;
    EXPECT_EQ(r.num(2), c.second) << c.first;
  }
  // A wait that returns 0 or a negative code keeps the buttons.
  auto kept = run_script(std::string("*define\ngame\n*start\n") + kSyncScript + kButtons +
                             "btnwait %1\nbtnwait %2\nend\n",
                         synced("wait 10\nrclick 1 1\nwait 50\nclick 50 30\n"));
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.num(1), -1);
  EXPECT_EQ(kept.num(2), 1);
}

// The click has to land on button 2, because button 1 would store 1 with or without the limit.
TEST(ButtonWait, ResultsAreStoredUnderTheVariableLimits) {
  auto r = run_script(std::string("*define\nintlimit 1,0,1\ngame\n*start\n") + kSyncScript + kButtons +
                          "btnwait %1\nend\n",
                      synced("wait 10\nclick 50 120\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);  // button 2, clamped to the limit
}

// With no input and no time-out the wait could never end, so the headless run stops with status 3
// instead of hanging.
TEST(ButtonWait, WaitingWithoutInputEndsTheHeadlessRun) {
  EXPECT_EQ(run_script(std::string("*define\ngame\n*start\n") + kButtons + "btnwait %1\nend\n").status, 3);
}

TEST(Buttons, ErrorsAndLimits) {
  struct Case { const char* script; const char* message; };
  // Each command gets the wrong kind of variable, or one whose number is out of range.
  // selectbtnwait reports under the name of textbtnwait.
  const Case cases[] = {
      {"btnwait $1", "btnwaitの第一引数は数字変数です。"},
      {"textbtnwait 1", "textbtnwaitの第一引数は数字変数です。"},
      {"selectbtnwait $1", "textbtnwaitの第一引数は数字変数です。"},
      {"tbtnwait $1", "tbtnwaitの第一引数は数字変数です。"},
      {"getbtntimer $1", "getbtntimerの第一引数は数字変数です。"},
      {"gettextbtnstr %1,1", "gettextbtnstrの第１引数は文字変数です。"},
      {"bexec 1", "bexecの引数は文字変数か数値変数です。"},
      {"btnwait %4096", "変数番号が範囲外をさしています。"},
  };
  // These errors end the run with status 2, and the message has to appear in the error output.
  for (const Case& c : cases) {
    auto r = run_script(std::string("*define\ngame\n*start\n") + c.script + "\nend\n");
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
  }
  // 511 buttons fit; the 512th is the overflow report.
  std::string many = "*define\ngame\n*start\nbtndef \"\"\n";
  // The buttons are given different numbers, 1 to 511, so each definition counts as a new one.
  for (int i = 0; i < 511; ++i) many += "btn " + std::to_string(i + 1) + ",0,0,1,1,0,0\n";
  auto fits = run_script(many + "end\n");
  EXPECT_EQ(fits.status, 0) << fits.err;
  // Only the button line is added to the script that has just passed, so the failure comes from
  // the table being full.
  auto over = run_script(many + "btn 999,0,0,1,1,0,0\nend\n");
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("ボタン定義がオーバーフローしました。"), std::string::npos) << over.err;
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// The text of a button can be read before any wait, and a number without a button gives an empty
// string. The cells are 26 pixels wide, as 47 + 3 * 26 - 1 = 124, so the click at x 80 falls on
// the middle character.
TEST(TextButtons, TextbtnwaitChoosesThemAndGettextbtnstrReadsThem) {
  // "あ" takes the first cell; the button's text the next three (x 47..124).
  std::string script = std::string("*define\ngame\n*start\n") + interaction_tests::kSyncScript +
                       "あ<5ボタン>い\ngettextbtnstr $1,5\ngettextbtnstr $2,6\ntextbtnwait %1\n"
                       "erasetextbtn\ntextbtnoff\ntextbtnwait %2\ntbtnwait %3\nend\n";
  // Both clicks hit the same place. The first chooses button 5; the second arrives after
  // erasetextbtn and textbtnoff and must find nothing.
  auto r = testkit::run_script(script, interaction_tests::synced("wait 300\nclick 80 30\nwait 50\nclick 80 30\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "ボタン");
  EXPECT_EQ(r.str(2), "");
  EXPECT_EQ(r.num(1), 5);
  EXPECT_EQ(r.num(2), 0);  // text buttons off: a click on nothing
}

}  // namespace
}  // namespace zephel
