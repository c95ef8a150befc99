// Keys and clicks against click waits, end to end: the press that cuts a
// line's typing short must not also pass the line's click wait, whatever
// ended the wait before it and however long a key is held.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// Each press as input lines; a held key goes down, stays 50 ms, comes up.
struct Press {
  const char* name;
  const char* input;
  int lasts_ms;
};

const Press kPresses[] = {
    {"click", "click 5 5\n", 0},
    {"RETURN", "key RETURN\n", 0},
    {"SPACE", "key SPACE\n", 0},
    {"held RETURN", "hold RETURN\nwait 50\nrelease RETURN\n", 50},
    {"held SPACE", "hold SPACE\nwait 50\nrelease SPACE\n", 50},
};

TEST(ClickWaitKeys, ThePressThatEndsTypingLeavesTheWaitWaiting) {
  // The first line's wait ends by the first press at 400 ms. The second
  // line types 40 cells at 20 ms (800 ms); the second press, 100 ms into
  // it, only shows the rest. A click 200 ms later passes its wait, and the
  // timer says when. Had the second press passed the wait too, the click
  // would end `click` and the run would end by itself (status 0).
  std::string line;
  for (int i = 0; i < 40; ++i) line += "い";
  const std::string script = "*define\ngame\n*start\n!s20あい@\nresettimer\n" + line +
                             "@\ngettimer %3\nmov %2,1\nclick\nend\n";
  for (const Press& first : kPresses) {
    for (const Press& second : kPresses) {
      std::string input = std::string("wait 400\n") + first.input + "wait 100\n" + second.input +
                          "wait 200\nclick 5 5\n";
      auto r = testkit::run_script(script, input);
      std::string which = std::string(first.name) + " then " + second.name;
      EXPECT_EQ(r.status, 3) << which << "\n" << r.err;
      EXPECT_EQ(r.num(2), 1) << which;
      // The click came 300 ms (plus the holds) after the timer started.
      std::int64_t at = 300 + first.lasts_ms + second.lasts_ms;
      EXPECT_GE(r.num(3), at - 5) << which;
      EXPECT_LT(r.num(3), at + 50) << which;
    }
  }
}

}  // namespace
}  // namespace zephel
