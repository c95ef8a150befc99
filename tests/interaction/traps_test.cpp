// Click traps and the timer trap: which fires on what, stop and resume, and
// the timer trap across the 32-bit wrap of the millisecond clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sync.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using interaction_tests::kSyncScript;
using interaction_tests::synced;
using testkit::run_script;

// `setup` arms traps; the story then waits a while. Reaching *a stores the
// time in %1, *b in %2, the story's end in %3.
std::string trap_game(const std::string& setup, const std::string& story = "wait 300\nwait 300\nwait 300") {
  return "*define\ngame\n*start\n" + std::string(kSyncScript) + setup + "\n" + story +
         "\ngettimer %3\nend\n*a\ngettimer %1\nend\n*b\ngettimer %2\nend\n";
}

struct TrapCase {
  const char* name;
  const char* setup;
  const char* input;
  int reached;  // 1 for *a, 2 for *b, 3 for the story's end
};

TEST(ClickTraps, FireByButtonKind) {
  const TrapCase cases[] = {
      {"trap takes a left click", "trap *a", "wait 100\nclick 1 1\n", 1},
      {"trap ignores a right click", "trap *a", "wait 100\nrclick 1 1\n", 3},
      {"lr_trap takes a right click", "lr_trap *a", "wait 100\nrclick 1 1\n", 1},
      {"lr_trap takes a left click", "lr_trap *a", "wait 100\nclick 1 1\n", 1},
      {"r_trap ignores a left click", "r_trap *a", "wait 100\nclick 1 1\n", 3},
      {"r_trap takes a right click", "r_trap *a", "wait 100\nrclick 1 1\n", 1},
      {"lr_trap2 takes a right click", "lr_trap2 *a", "wait 100\nrclick 1 1\n", 1},
      {"the last trap command sets the kind whole", "lr_trap *a\ntrap2 *b", "wait 100\nrclick 1 1\n", 3},
      {"...and its label", "lr_trap *a\ntrap2 *b", "wait 100\nclick 1 1\n", 2},
      {"trap off disarms", "trap *a\ntrap off", "wait 100\nclick 1 1\n", 3},
      {"arming removes a click already waiting", "trap *a", "click 1 1\n", 3},
      {"a string label", "trap \"*b\"", "wait 100\nclick 1 1\n", 2},
      {"trap2 fires at once in skip mode", "systemcall skip\nwait 10\ntrap2 *b", "", 2},
      {"trap does not", "systemcall skip\nwait 10\ntrap *b", "", 3},
      {"timertrap replaces the click trap", "trap *a\ntimertrap *b, 5000", "wait 100\nclick 1 1\n", 3},
      {"trap replaces the timer trap", "timertrap *a, 100\ntrap *b", "", 3},
  };
  for (const TrapCase& c : cases) {
    auto r = run_script(trap_game(c.setup), synced(c.input));
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
    for (int v = 1; v <= 3; ++v) EXPECT_EQ(r.num(v) != 0, v == c.reached) << c.name << " %" << v;
  }
}

TEST(ClickTraps, FiresAtTheStepAfterTheWaitAndDisarms) {
  // The click comes in the first wait; the jump happens when it has ended.
  auto r = run_script(trap_game("trap *a", "wait 300\nwait 300\nwait 300"),
                      synced("wait 100\nclick 1 1\nwait 300\nclick 1 1\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GE(r.num(1), 300);
  EXPECT_LE(r.num(1), 305);
  // After firing the trap is off: a second click in *a's wait jumps nowhere.
  auto again = run_script(
      "*define\ngame\n*start\nlrclick\ntrap *a\nwait 100\nend\n*a\nwait 300\nwait 300\ngettimer %1\nend\n",
      synced("wait 50\nclick 1 1\nwait 300\nclick 1 1\n"));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.num(1), 0);
}

TEST(ClickTraps, StopAndResume) {
  const char* story = "wait 300\nwait 300\ngettimer %4\ntrap resume\nwait 300";
  // A click while stopped only marks the trap: resume then jumps.
  auto fired = run_script(trap_game("trap *a\ntrap stop", story), synced("wait 100\nclick 1 1\n"));
  ASSERT_EQ(fired.status, 0) << fired.err;
  EXPECT_NE(fired.num(4), 0);
  EXPECT_GE(fired.num(1), 600);
  EXPECT_LE(fired.num(1), 605);
  // Without a click resume only re-arms: a later click fires as usual.
  auto rearmed = run_script(trap_game("trap *a\ntrap stop", story), synced("wait 700\nclick 1 1\n"));
  ASSERT_EQ(rearmed.status, 0) << rearmed.err;
  EXPECT_GE(rearmed.num(1), 900);
  EXPECT_EQ(rearmed.num(3), 0);
}

TEST(TimerTrap, FiresAfterItsIntervalStopsAndResumes) {
  auto r = run_script(trap_game("timertrap *a, 700"), synced(""));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 900);  // the step after the wait that crossed 700 ms
  auto stopped = run_script(
      trap_game("timertrap *a, 100\ntimertrap stop", "wait 300\ngettimer %4\ntimertrap resume\nwait 300"),
      synced(""));
  ASSERT_EQ(stopped.status, 0) << stopped.err;
  EXPECT_EQ(stopped.num(4), 300);
  EXPECT_EQ(stopped.num(1), 300);
  auto off = run_script(trap_game("timertrap *a, 100\ntimertrap off"), synced(""));
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(off.num(1), 0);
  EXPECT_EQ(off.num(3), 900);
}

TEST(TrapSelection, TheTrapGivenLastIsTheOneChecked) {
  // Reaching *a (the click trap's) stores %1, *b (the timer trap's) %2 and
  // goes on waiting, so that a click there would still find a click trap.
  auto game = [](const std::string& setup) {
    return "*define\ngame\n*start\n" + std::string(kSyncScript) + setup +
           "\nwait 300\nwait 300\nwait 300\nend\n"
           "*a\ngettimer %1\nend\n"
           "*b\ngettimer %2\nwait 300\nwait 300\nend\n";
  };
  struct Case {
    const char* name;
    const char* setup;
    const char* input;
    bool a, b;  // which labels are reached
  };
  const char* click_late = "wait 500\nclick 1 1\n";
  const char* click_early = "wait 100\nclick 1 1\n";
  const Case cases[] = {
      {"a fired timer trap leaves no click trap", "trap *a\ntimertrap *b, 100", click_late, false, true},
      {"...not even for a click before it fired", "trap *a\ntimertrap *b, 200", "wait 50\nclick 1 1\n",
       false, true},
      {"timertrap off leaves no click trap", "trap *a\ntimertrap *b, 5000\ntimertrap off", click_early,
       false, false},
      {"timertrap stop leaves no click trap", "trap *a\ntimertrap *b, 100\ntimertrap stop", click_early,
       false, false},
      {"trap off leaves the timer trap", "trap *a\ntimertrap *b, 200\ntrap off", click_early, false, true},
      {"a trap given after the timer trap is checked", "timertrap *b, 200\ntrap *a", click_late, true, false},
      {"...after the timer trap is off too", "timertrap *b, 200\ntimertrap off\ntrap *a", click_late, true,
       false},
      {"timertrap off of a trap not checked", "trap *a\ntimertrap off", click_early, true, false},
      {"trap off of the trap checked", "timertrap *b, 200\ntrap *a\ntrap off", click_late, false, false},
  };
  for (const Case& c : cases) {
    auto r = run_script(game(c.setup), synced(c.input));
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.num(1) != 0, c.a) << c.name;
    EXPECT_EQ(r.num(2) != 0, c.b) << c.name;
  }
}

TEST(TrapSelection, AResetTakesBothTrapsAway) {
  // The first pass arms a trap and resets; the game starts again at *start
  // and must not be pulled into the old pass's trap label. %150 is global,
  // so it counts the passes across the reset.
  for (const char* arm : {"timertrap *b, 200", "trap *b"}) {
    auto r = run_script(std::string(";value100\n*define\ngame\n*start\ninc %150\nif %150 == 1 ") + arm +
                            " : reset\nwait 300\nwait 300\nmov %151, 1\nend\n*b\nmov %152, 1\nend\n",
                        "wait 100\nclick 1 1\n");
    ASSERT_EQ(r.status, 0) << arm << "\n" << r.err;
    EXPECT_EQ(r.num(150), 2) << arm;
    EXPECT_EQ(r.num(151), 1) << arm;
    EXPECT_EQ(r.num(152), 0) << arm;
  }
}

// The virtual clock starts 500 ms before the 32-bit millisecond timer wraps.
class ClockNearWrap : public ::testing::Test {
 protected:
  void SetUp() override { setenv("ZEPHEL_HEADLESS_CLOCK_START", "4294966796", 1); }
  void TearDown() override { unsetenv("ZEPHEL_HEADLESS_CLOCK_START"); }
};

TEST_F(ClockNearWrap, TimerTrapAndWaitsUseElapsedTime) {
  // start + 1000 wraps to a small number; the trap must still wait 1000 ms.
  auto r = run_script(trap_game("timertrap *a, 1000", "wait 300\nwait 300\nwait 300\nwait 300\nwait 300"),
                      synced(""));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1200);
  auto w = run_script("*define\ngame\n*start\nlrclick\nresettimer\nwait 1000\ngettimer %1\nresettimer\n"
                      "waittimer 800\ngettimer %2\nresettimer\ndelay 2000\ngettimer %3\nend\n",
                      synced("wait 2100\nclick 1 1\n"));
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.num(1), 1000);
  EXPECT_GE(w.num(2), 800);
  EXPECT_LE(w.num(2), 805);
  EXPECT_GE(w.num(3), 300);
  EXPECT_LE(w.num(3), 310);
}

}  // namespace
}  // namespace zephel
