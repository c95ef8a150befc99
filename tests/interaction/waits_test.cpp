// Timed waits, click queries and key queries, driven by scripted input.
#include <gtest/gtest.h>

#include <string>

#include "sync.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using interaction_tests::kSyncScript;
using interaction_tests::synced;
using testkit::run_script;

// Joins the sync lines and `body` into a whole script, so the script timer starts at zero on the
// first click. The input has to come from synced(): the leading lrclick takes that click, and
// without one the run would stop there. `body` needs no newline at its end.
std::string game(const std::string& body) {
  return "*define\ngame\n*start\n" + std::string(kSyncScript) + body + "\nend\n";
}

// How long a wait took (the script timer is read right after it).
struct WaitCase {
  const char* name;
  const char* command;
  const char* input;
  // Both bounds are inclusive, in milliseconds on the script timer. Equal bounds demand the exact
  // time.
  int at_least, at_most;
};

// Input times count from the sync click, as the script timer does, so a key held after `wait 1000`
// goes down at about 1000. The Enter case expects 1020 to 1030 because the wait ends on the
// release, 20 ms after the press. The negative wait expects 1, not 0, since gettimer reads 1 even
// right after a reset.
TEST(TimedWait, EndsByTimeClickKeysAndSkipKey) {
  const WaitCase cases[] = {
      {"wait runs its time", "wait 3000", "", 3000, 3000},
      {"wait ignores a click", "wait 3000", "wait 1000\nclick 5 5\n", 3000, 3000},
      {"wait ends on Enter pressed and released", "wait 3000",
       "wait 1000\nhold RETURN\nwait 20\nrelease RETURN\n", 1020, 1030},
      {"wait ignores the skip key", "wait 3000", "wait 1000\nhold CTRL\nwait 20\nrelease CTRL\n",
       3000, 3000},
      {"delay runs its time", "delay 3000", "", 3000, 3000},
      {"delay ends on a click", "delay 3000", "wait 1000\nclick 5 5\n", 1000, 1010},
      {"delay ends on the skip key", "delay 3000", "wait 1000\nhold CTRL\n", 1000, 1005},
      {"delay ignores a right click", "delay 3000", "wait 1000\nrclick 5 5\n", 3000, 3000},
      {"a negative time is no wait", "wait -5", "", 1, 2},
  };
  for (const WaitCase& c : cases) {
    auto r = run_script(game(std::string(c.command) + "\ngettimer %1"), synced(c.input));
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_GE(r.num(1), c.at_least) << c.name;
    EXPECT_LE(r.num(1), c.at_most) << c.name;
  }
}

TEST(Timer, GettimerRightAfterResetIsOneAndWaittimerIgnoresClicks) {
  // The click at 100 ms falls inside `waittimer 2000`, so a reading of 2000 or more shows that it
  // was ignored. waittimer's number is a time on the timer, not a length: at about 2000 the target
  // 500 is already past, where a wait of 500 more would read about 2500.
  auto r = run_script(game("resettimer\ngettimer %1\nwaittimer 2000\ngettimer %2\n"
                           "waittimer 500\ngettimer %3"),
                      synced("wait 100\nclick 1 1\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  EXPECT_GE(r.num(2), 2000);
  EXPECT_LE(r.num(2), 2005);
  // A target already passed returns after one message.
  EXPECT_LE(r.num(3), r.num(2) + 3);
}

// The sync script's lrclick uses up the first click, so the case's input meets the second lrclick.
// In the last case the middle click is passed over and the left click after it gives the 1.
TEST(LrClick, ResultValueIsOneForLeftZeroForRight) {
  struct Case { const char* input; int value; };
  const Case cases[] = {{"click 3 3\n", 1}, {"rclick 3 3\n", 0}, {"wait 50\nmclick\nclick 1 1\n", 1}};
  for (const Case& c : cases) {
    auto r = run_script(game("lrclick\ngetret %1"), synced(c.input));
    ASSERT_EQ(r.status, 0) << c.input << r.err;
    EXPECT_EQ(r.num(1), c.value) << c.input;
  }
}

TEST(LrClick, GetretFillsArraysAndStrings) {
  // The script is written out here because `dim` belongs in the define block, which game() leaves
  // empty. The array element is copied to %5, as the result is read by plain variable number.
  auto r = run_script("*define\ndim ?1[3]\ngame\n*start\n" + std::string(kSyncScript) +
                          "lrclick\ngetret ?1[2]\nmov %5,?1[2]\ngetret $1\nend\n",
                      synced("wait 10\nclick 3 3\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(5), 1);
  EXPECT_EQ(r.str(1), "");
}

TEST(ClickRecorder, StoresOneForLeftMinusOneForRightThenStops) {
  struct Case { const char* input; int first, second; };
  const Case cases[] = {{"wait 10\nclick 1 1\nwait 100\nrclick 1 1\n", 1, 1},
                        {"wait 10\nrclick 1 1\nwait 100\nclick 1 1\n", -1, -1},
                        {"", 0, 0}};
  for (const Case& c : cases) {
    // %5 starts at 9 so that the case without input shows arming itself sets it to 0. %6 copies it
    // at 50 ms, after the click at 10 ms; the other button follows at about 110 ms, within the
    // second wait, and must leave %5 as it was.
    auto r = run_script(game("mov %5,9\nlr_trap_value %5\nwait 50\nmov %6,%5\nwait 200\nlr_trap_value off"),
                        synced(c.input));
    ASSERT_EQ(r.status, 0) << c.input << r.err;
    EXPECT_EQ(r.num(6), c.first) << c.input;
    EXPECT_EQ(r.num(5), c.second) << c.input;  // the recorder turned itself off
  }
}

TEST(SkipAndAutomaticMode, IsskipDelaySkipoffAndAutoclick) {
  // isskip gives 0 for neither mode, 1 for skip mode and 2 for automatic mode; skipoff ends both.
  // No input follows the sync click, so the button wait can only end through autoclick's 300 ms.
  auto r = run_script(game("systemcall skip\nwait 10\nisskip %1\nresettimer\ndelay 1000\ngettimer %2\n"
                           "systemcall automode\nwait 10\nisskip %3\nskipoff\nisskip %4\n"
                           "autoclick 300\nresettimer\ntextbtnwait %5\ngettimer %6"),
                      synced(""));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  EXPECT_LE(r.num(2), 3);  // delay passes at once in skip mode
  EXPECT_EQ(r.num(3), 2);  // automatic mode, with skip mode on too
  EXPECT_EQ(r.num(4), 0);
  EXPECT_EQ(r.num(5), 0);  // autoclick ends the text-mode button wait
  EXPECT_GE(r.num(6), 300);
  EXPECT_LE(r.num(6), 310);
}

TEST(Click, ClickposStoresWhereTheClickWasAndIgnoresTheRightButton) {
  // clickpos passes over the right click at 10 ms and takes the left one at about 20 ms. `click`
  // then needs a new click, which comes at about 120 ms, hence the bound on %3.
  auto r = run_script(game("clickpos %1,%2\nclick\ngettimer %3"),
                      synced("wait 10\nrclick 5 5\nwait 10\nclick 33 44\nwait 100\nclick 1 1\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 33);
  EXPECT_EQ(r.num(2), 44);
  EXPECT_GE(r.num(3), 120);
}

TEST(LrClick, WaitingWithoutInputEndsTheHeadlessRun) {
  // The only click goes to the sync script, so the second lrclick has nothing left to wait for.
  // The run then ends with status 3 instead of hanging.
  EXPECT_EQ(run_script(game("lrclick"), synced("")).status, 3);
}

TEST(Keys, CheckkeyIsdownAndTheKeyNameTable) {
  // The keys are never released, so they are still down at 50 ms. Script names may differ from the
  // input's: ESC for ESCAPE, a space for SPACE, enter for RETURN. An empty or unknown name gives
  // 0, not an error, and isdown stays 0 because it does not count keys.
  auto r = run_script(game("wait 50\ncheckkey %1,\"f5\"\ncheckkey %2,\"q\"\ncheckkey %3,\"ESC\"\n"
                           "checkkey %4,\"\"\ncheckkey %5,\"nosuchkey\"\ncheckkey %6,\" \"\n"
                           "checkkey %7,\"enter\"\nisdown %8"),
                      synced("hold F5\nhold Q\nhold ESCAPE\nhold SPACE\nhold RETURN\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 1);
  EXPECT_EQ(r.num(3), 1);
  EXPECT_EQ(r.num(4), 0);
  EXPECT_EQ(r.num(5), 0);
  EXPECT_EQ(r.num(6), 1);
  EXPECT_EQ(r.num(7), 1);
  EXPECT_EQ(r.num(8), 0);
}

TEST(Keys, AreUpWhileAnotherProgramHasTheFocus) {
  // Focus is lost at 20 ms, returns at 120 and goes again at 220. The readings at 50 and 150 ms
  // fall on either side of the return: F5 and the mouse button read as up, then as down again
  // without a new press. The delay starts at about 150 ms, so CTRL would cut it short near 220 if
  // it counted.
  auto r = run_script(game("wait 50\ncheckkey %1,\"f5\"\nisdown %2\nwait 100\ncheckkey %3,\"f5\"\nisdown %4\n"
                           "delay 1000\ngettimer %5"),
                      synced("hold F5\nmousedown 5 5\nwait 20\nfocus off\nwait 100\nfocus on\n"
                             "wait 100\nfocus off\nhold CTRL\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.num(2), 0);
  EXPECT_EQ(r.num(3), 1);
  EXPECT_EQ(r.num(4), 1);
  EXPECT_GE(r.num(5), 1000);  // the skip key held for another program does not end delay
}

TEST(Mouse, GetmouseposFollowsMovesAndMovemousecursor) {
  auto r = run_script(game("wait 20\ngetmousepos %1,%2\nmovemousecursor 300,200\n"
                           "getmousepos %3,%4"),
                      synced("move 12 34\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 12);
  EXPECT_EQ(r.num(2), 34);
  EXPECT_EQ(r.num(3), 300);
  EXPECT_EQ(r.num(4), 200);
}

TEST(Queries, JoypadIsAllZerosAndSkipQueriesStartOff) {
  auto r = run_script(game("getjoypad %1,%2,%3,%4,%5,%6,%7,%8,%9,%10\nisskip %11\nispage %12\n"
                           "isfull %13"), synced(""));
  ASSERT_EQ(r.status, 0) << r.err;
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(r.num(i), 0) << i;
}

struct ErrorCase {
  const char* script;
  // Text that must occur somewhere in the error output, byte for byte.
  const char* message;
};

TEST(Errors, ResultVariablesAndWordsAreChecked) {
  // `bar 100` and `prnum -1` sit just outside the range 0 to 99, one at each end.
  const ErrorCase cases[] = {
      {"gettimer $1", "gettimerの引数は数字変数です。"},
      {"clickpos %1,$2", "clickposの第ニ引数は数字変数です。"},
      {"getjoypad %1,%2,%3,%4,%5,%6,%7,%8,%9,10", "getjoypadの第十引数は数字変数です。"},
      {"getjoypad %1,$2", "getjoypadの第ニ引数は数字変数です。"},
      {"isskip %5000", "変数番号が範囲外をさしています。"},
      {"trap somewhere", "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"timertrap on", "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"lr_trap_value on", "getclick命令の引数は数字変数です"},
      {"mousecursor on", "mousecursorのパラメータは、offかファイル名です。"},
      {"mousecursor \"none.cur\"", "カーソルファイルが見つかりません。"},
      {"setcursor 2,\"a.bmp\",0,0", "カーソルは０（通常）と１（クリック消去用）です。"},
      {"getret 5", "getretの第一引数は数字／文字変数／配列です。"},
      {"layermessage 1,\"x\"", "そのレイヤにはメッセージ関数がありません。"},
      {"bar 100,1,0,0,10,10,10,#ffffff", "barの番号は0から99までです。"},
      {"prnum -1,1,0,0,10,10,#ffffff", "prnumの番号は0から99までです。"},
  };
  for (const ErrorCase& c : cases) {
    auto r = run_script(game(c.script), synced(""));
    // Status 2 is a script error, unlike the 3 of a run that waits without input.
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
  }
}

TEST(Overlays, GaugesAndNumbersAcceptEdgeValues) {
  // A zero maximum and displays partly off the screen draw nothing wrong.
  auto r = run_script(game("bar 0,5,10,10,100,8,0,#ff0000\nbar 99,50,630,470,100,30,100,#00ff00\n"
                           "prnum 0,7,10,10,12,24,#ffffff\nprnum 1,-123,630,470,12,24,#ffffff\n"
                           "barclear\nprnumclear"), synced(""));
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace zephel
