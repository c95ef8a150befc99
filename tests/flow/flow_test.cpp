// Jumps, subroutines, loops and conditions: scripts and the variables they
// must leave behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// One script and the numeric variables it must leave behind. The three texts are pieces that the
// loop in the test below joins into a full script, so a new case needs only a new entry in the
// table.
struct FlowCase {
  const char* name;
  // Extra lines for the define block, such as defsub or intlimit. Empty text just leaves a blank
  // line there.
  const char* define;
  // A body with subroutines needs its own end before the first one, or the run would fall into the
  // subroutine a second time. The appended one serves bodies that run off their last line, as
  // after *o in the case of a return with a label.
  const char* body;  // after *start; `end` is appended
  // Variable number to expected value. Variables that are not listed go unchecked. An expected 0
  // shows that a command was skipped, since variables start at 0.
  std::map<int, std::int64_t> num;
};

// Many bodies pack order or choice into one number. With %3 * 10 + %1, passes 1, 2, 3 give 123 and
// a countdown gives 321. The comparison case adds a different power of two per operator: 1 + 2 + 4
// + 8 + 32 = 47, so a missing 16 or 64 means that test was false. In the case of getparam
// evaluating when it runs, %1 is 4, the first store makes it 5, and the second argument then reads
// 5.
const std::vector<FlowCase> kCases = {
    {"gosub returns onto the calling line", "",
     "gosub *s : mov %2, 2\nmov %3, 3\nend\n*s\nmov %1, 1\nreturn",
     {{1, 1}, {2, 2}, {3, 3}}},
    {"return with a label drops the return offset", "",
     "gosub *s\nmov %1, 1\nend\n*s\nreturn *o\n*o\nmov %2, 2",
     {{1, 0}, {2, 2}}},
    {"for runs the end inclusive and leaves the next value", "",
     "for %1 = 1 to 3\nadd %2, %1\nmov %3, %3 * 10 + %1\nnext",
     {{1, 4}, {2, 6}, {3, 123}}},
    {"for counts down with a negative step", "",
     "for %1 = 3 to 1 step -1 : mov %3, %3 * 10 + %1 : next", {{1, 0}, {3, 321}}},
    {"a for whose range is empty skips to the first next", "",
     "for %1 = 5 to 1 : mov %2, 1 : next : mov %3, 1", {{1, 5}, {2, 0}, {3, 1}}},
    {"skipping does not count nesting", "",
     "for %1 = 5 to 1\nfor %2 = 1 to 3\nadd %4, 1\nnext\nadd %5, 1", {{2, 0}, {4, 0}, {5, 1}}},
    {"step 0 loops until break, which leaves after the next", "",
     "for %1 = 1 to 2 step 0\nadd %2, 1\nif %2 = 5 break\nnext\nmov %3, %2",
     {{1, 1}, {2, 5}, {3, 5}}},
    {"break with a label", "",
     "for %1 = 1 to 10\nif %1 = 3 break *out\nnext\nmov %2, 99\n*out\nmov %3, %1",
     {{2, 0}, {3, 3}}},
    {"nested loops", "",
     "for %1 = 1 to 3\nfor %2 = 1 to 4\nadd %3, 1\nnext\nnext", {{3, 12}, {1, 4}, {2, 5}}},
    {"loop variable is clamped", "intlimit 1, 0, 5",
     "for %1 = 1 to 100\nadd %2, 1\nif %2 = 20 break\nnext", {{1, 5}, {2, 20}}},
    {"a loop inside a subroutine", "",
     "gosub *s\nmov %9, 9\nend\n*s\nfor %1 = 1 to 2 : add %2, %1 : next\nreturn",
     {{2, 3}, {9, 9}}},
    {"skip forward", "",
     "skip 2\nmov %1, 1\nmov %2, 2\nmov %3, 3", {{1, 0}, {2, 2}, {3, 3}}},
    {"skip back", "",
     "mov %1, %1 + 1\nif %1 < 3 skip -1\nmov %2, %1", {{1, 3}, {2, 3}}},
    {"skip 0 does nothing", "", "skip 0 : mov %1, 1", {{1, 1}}},
    {"jumpf jumps past the next tilde", "",
     "jumpf\nmov %1, 1\n~mov %2, 2", {{1, 0}, {2, 2}}},
    {"jumpb loops back to the tilde", "",
     "~\nadd %1, 1\nif %1 < 4 jumpb\nmov %2, %1", {{1, 4}, {2, 4}}},
    {"tablegoto takes the n-th label", "",
     "mov %1, 2\ntablegoto %1, *a, *b, *c\n*a\nmov %2, 1\nend\n*b\nmov %2, 2\nend\n*c\nmov %2, 3",
     {{2, 3}}},
    {"tablegoto below 0 takes the first", "",
     "tablegoto -4, *a, *b\n*a\nmov %2, 1\nend\n*b\nmov %2, 2", {{2, 1}}},
    {"getparam reads the caller's arguments", "defsub mycmd",
     "mycmd 5 + 1, \"x\" : mov %9, 9\nend\n*mycmd\ngetparam %1, $1\nmov %2, %1 * 2\nreturn",
     {{1, 6}, {2, 12}, {9, 9}}},
    {"getparam i%n and s%n take variable numbers", "defsub mycmd\nnumalias seven, 7",
     "mov %8, 9\nmycmd %seven, $%8\nend\n*mycmd\ngetparam i%2, s%3\nreturn", {{2, 7}, {3, 9}}},
    {"getparam evaluates when it runs", "defsub mycmd",
     "mov %1, 4\nmycmd %1 + 1, %1\nend\n*mycmd\ngetparam %1, %2\nreturn", {{1, 5}, {2, 5}}},
    {"an underscore reaches the built-in under a user command", "defsub goto",
     "goto *x\n_goto *y\nmov %2, 2\n*goto\nmov %1, 1\nreturn\n*y\nmov %3, 3",
     {{1, 1}, {3, 3}}},
    // conditions
    {"if and", "", "mov %1, 1\nmov %2, 2\nif %1 == 1 && %2 == 2 mov %3, 1\n"
                   "if %1 == 1 & %2 == 3 mov %4, 1", {{3, 1}, {4, 0}}},
    {"if or", "", "mov %1, 1\nif %1 == 2 || %1 == 1 mov %3, 1\nif %1 == 2 | %1 == 3 mov %4, 1",
     {{3, 1}, {4, 0}}},
    {"if skips every command after it on a false line", "",
     "if 1 > 2 mov %1, 1 : mov %2, 2\nmov %3, 3", {{1, 0}, {2, 0}, {3, 3}}},
    {"comparison operators", "",
     "if 1 = 1 add %1, 1\nif 1 != 2 add %1, 2\nif 1 <> 2 add %1, 4\nif 2 >= 2 add %1, 8\n"
     "if 2 <= 1 add %1, 16\nif 3 > 2 add %1, 32\nif 3 < 2 add %1, 64",
     {{1, 47}}},
    {"string comparisons are byte-wise", "",
     "mov $1, \"abc\"\nif $1 == \"abc\" mov %1, 1\nif $1 > \"abb\" mov %2, 1\n"
     "if $1 + \"d\" = \"abcd\" mov %3, 1\nif \"あ\" > \"z\" mov %4, 1",
     {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {"notif runs the line when the test is false", "",
     "mov %1, 2\nnotif %1 == 1 mov %2, 1\nnotif %1 == 2 mov %3, 1", {{2, 1}, {3, 0}}},
    {"notif with and runs when every test is false", "",
     "notif 1 = 2 && 3 = 4 mov %1, 1\nnotif 1 = 2 && 3 = 3 mov %2, 1", {{1, 1}, {2, 0}}},
    {"notif with or follows the last test", "",
     "notif 1 = 1 || 3 = 4 mov %1, 1\nnotif 1 = 2 || 3 = 3 mov %2, 1", {{1, 1}, {2, 0}}},
    {"an alias on the right of a comparison", "numalias full, 3",
     "mov %1, 3\nif %1 = full mov %2, 1", {{2, 1}}},
    {"lchk sees labels passed by a jump", "",
     "goto *seen\n*seen\nif lchk *seen mov %1, 1\nif lchk *other mov %2, 1\nend\n*other",
     {{1, 1}, {2, 0}}},
    {"a looped jump logs its label again after the log is emptied", "gosub *loop\nsavedir \"d\"",
     "if lchk *s mov %3, 1\ngosub *loop\nif lchk *s mov %4, 1\nend\n"
     "*loop\nfor %1=1 to 4 : gosub *s : next\nreturn\n*s\nreturn",
     {{3, 0}, {4, 1}}},
    {"a word run as the built command runs the user's once defsub names it",
     "for %1 = 1 to 2\nresettimer\nif %1 = 1 defsub resettimer\nnext\nnumalias calls, %3",
     "mov %3, calls\nend\n*resettimer\nadd %3, 1\nreturn", {{3, 1}}},
};

TEST(Flow, ScriptsLeaveTheirValues) {
  for (const FlowCase& c : kCases) {
    // The define lines must stand before game, which closes the define block, and the body starts
    // on the line after *start.
    std::string script = std::string("*define\n") + c.define + "\ngame\n*start\n" + c.body + "\nend\n";
    // Each case is a run of its own, so no variable, alias or label log carries over from the case
    // before.
    auto r = testkit::run_script(script);
    // A failed expectation does not stop the loop, so the remaining cases still run; the name and
    // the captured errors tell which script went wrong.
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    for (auto [n, v] : c.num) EXPECT_EQ(r.num(n), v) << c.name << ": %" << n;
  }
}

// Covers string variables, which the table above cannot check because it holds numbers only.
TEST(Flow, GetparamStoresLabelsAndStrings) {
  // No label *target exists in this script, so the run also shows that a label passed as an
  // argument is stored as text without being looked up.
  auto r = testkit::run_script(
      "*define\ndefsub call\ngame\n*start\ncall *Target, \"s\" + \"t\"\nend\n"
      "*call\ngetparam $1, $2\nreturn\n");
  // Stops here on a failed run, as the strings would then say nothing about getparam.
  ASSERT_EQ(r.status, 0) << r.err;
  // The label keeps its star and comes back in lower case, though the call wrote *Target.
  EXPECT_EQ(r.str(1), "*target");
  // The argument is a whole expression: "s" + "t" is joined before it is stored.
  EXPECT_EQ(r.str(2), "st");
}

}  // namespace
}  // namespace zephel
