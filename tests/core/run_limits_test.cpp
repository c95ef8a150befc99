// Every headless run ends: work moves the virtual clock, so a loop that
// never waits reaches --max-ms, and --max-wall-ms bounds the real time.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_script;

struct LoopCase {
  const char* what;
  std::string script;
  std::string input;
};

TEST(RunLimits, LoopsThatNeverWaitEndByMaxMs) {
  const LoopCase cases[] = {
      {"polling gettimer", "*define\ngame\n*start\nresettimer\n*l\ngettimer %0\nif %0 < 99999999 goto *l\nend\n",
       ""},
      {"a jumpb loop", "*define\ngame\n*start\n~\nadd %0,1\njumpb\n", ""},
      {"a skip loop", "*define\ngame\n*start\nadd %0,1\nskip -1\n", ""},
      // Escape over a button moves the pointer onto the button again: each
      // pass posts a move that the next pass takes without sleeping.
      {"a button wait with escoutcursor while Escape is held",
       "*define\nuseescspc\ngame\n*start\nbtndef \"\"\nbtn 1,10,10,100,50,0,0\nescoutcursor 50,30\n"
       "btnwait %1\nend\n",
       "wait 10\nmove 50 30\nwait 10\nhold ESCAPE\n"},
  };
  for (const LoopCase& c : cases) {
    auto r = run_script(c.script, c.input, {"--max-ms", "2000"});
    EXPECT_EQ(r.status, 4) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("--max-ms ran out"), std::string::npos) << c.what << "\n" << r.err;
  }
}

TEST(RunLimits, APollingLoopSeesTheTimerMove) {
  auto r = run_script("*define\ngame\n*start\nresettimer\n*l\ngettimer %0\nif %0 < 700 goto *l\nend\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(0), 700);
}

TEST(RunLimits, WorkShorterThanAMillisecondLeavesAWaitOnTime) {
  // A sleep wakes on a whole millisecond, so the few steps between the
  // waits of a game change no time; thousands of steps without a wait do.
  auto r = run_script(
      "*define\ngame\n*start\nresettimer\nfor %1 = 1 to 100\nnext\nwait 100\ngettimer %2\n"
      "resettimer\nfor %1 = 1 to 20000\nnext\nwait 100\ngettimer %3\nend\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(2), 100);
  EXPECT_GT(r.num(3), 110);
  EXPECT_LT(r.num(3), 200);
}

TEST(RunLimits, MaxWallMsEndsARunWhoseVirtualLimitIsFarAway) {
  // The default --max-ms, an hour of virtual time, is far beyond 300 ms of
  // real time for this loop.
  auto r = run_script("*define\ngame\n*start\n~\nadd %0,1\njumpb\n", "", {"--max-wall-ms", "300"});
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("--max-wall-ms ran out"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("--max-ms ran out"), std::string::npos) << r.err;
}

TEST(RunLimits, MaxWallMsLeavesAShortRunAlone) {
  auto r = run_script("*define\ngame\n*start\nwait 600000\nmov %0,1\nend\n", "", {"--max-wall-ms", "60000"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(0), 1);
}

}  // namespace
}  // namespace zephel
