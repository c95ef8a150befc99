// Expressions read again and again from one offset (a loop body) are
// evaluated from their learned form from the third pass on: the values must
// follow the variables as the text would, and a report on a later pass must
// read exactly as the report of the text reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

struct Case {
  const char* expression;
  std::int64_t value;  // with %9 = 5 (the last pass)
};

// %1 = 20, %20 = 7, alias hp = 10, ?1[r][c] = 10 r + c, ?3[i] = i * i,
// %9 counts 1..5.
const std::vector<Case> kCases = {
    {"%9", 5},
    {"%9*2+1", 11},
    {"-%9", -5},
    {"(%9+1)*(%9-1)", 24},
    {"%9 mod 3", 2},
    {"-%9 mod 3", -2},
    {"100/%9/2", 10},
    {"%[%9+15]", 7},
    {"%%1+%9", 12},
    {"?1[1][%9 mod 4]", 11},
    {"?1[%9/4][?1[0][%9 mod 3]]", 12},
    {"hp*%9", 50},
    {"%hp+0", 0},
    {"?hp[0][0]", 0},
    {"[%9]*2", 10},
    {"2147483647+%9", -2147483644},
    {"%9 - -3", 8},
    {"2+3 mod 2+%9", 8},
    {"?3[%9]", 25},
    {"?3[%9]+?3[%9-1]", 41},
};

TEST(LearnedExpressions, FollowTheVariablesOnEveryPass) {
  std::string script =
      "*define\nnumalias hp, 10\ndim ?1[2][3]\ndim ?3[5]\ndim ?10[1][1]\ngame\n*start\nmov %1, 20\n"
      "mov %20, 7\nfor %2=0 to 2 : for %3=0 to 3 : mov ?1[%2][%3], %2*10+%3 : next : next\n"
      "for %2=0 to 5 : mov ?3[%2], %2*%2 : next\n"
      "for %9=1 to 5\n";
  for (std::size_t i = 0; i < kCases.size(); ++i)
    script += "mov %" + std::to_string(100 + i) + ", " + kCases[i].expression + "\n";
  script += "next\nend\n";
  auto r = testkit::run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  for (std::size_t i = 0; i < kCases.size(); ++i)
    EXPECT_EQ(r.num(static_cast<int>(100 + i)), kCases[i].value) << kCases[i].expression;
}

// Conditions of one test of two integers are learned per offset too: each
// pass must decide as the text does, with every operator, for if and
// notif; the other forms are read as text.
TEST(LearnedConditions, DecideAsTheTextOnEveryPass) {
  const struct {
    const char* condition;
    std::int64_t passes;  // of %9 = 1..5, those where the line ran
  } kConditions[] = {
      {"if %9 > 2", 3},          {"if %9 >= 2", 4},         {"if %9 < 3", 2},
      {"if %9 <= 3", 3},         {"if %9 = 3", 1},          {"if %9 == 3", 1},
      {"if %9 != 3", 4},         {"if %9 <> 3", 4},         {"notif %9 > 2", 2},
      {"if %9 mod 2 == 1", 3},   {"if %9*2 > %9+3", 2},     {"if 3 < %9", 2},
      {"if %9>2", 3},            {"if %9 > 1 && %9 < 5", 3}, {"if %9 = 1 || %9 = 5", 2},
      {"if $1 == \"\"", 5},      {"notif %9 = 1 || %9 = 5", 4},  // the last test decides
  };
  std::string script = "*define\ngame\n*start\nfor %9=1 to 5\n";
  for (std::size_t i = 0; i < std::size(kConditions); ++i)
    script += std::string(kConditions[i].condition) + " add %" + std::to_string(100 + i) + ", 1\n";
  script += "next\nend\n";
  auto r = testkit::run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  for (std::size_t i = 0; i < std::size(kConditions); ++i)
    EXPECT_EQ(r.num(static_cast<int>(100 + i)), kConditions[i].passes) << kConditions[i].condition;
}

// Text substitution reads terms (`%` and `?` in a shown line): a learned
// term follows its variables too.
TEST(LearnedExpressions, TermsInTextFollowTheVariables) {
  auto r = testkit::run_script(
      "*define\ndim ?1[3]\ngame\n*start\nfor %1=0 to 3 : mov ?1[%1], %1*3 : mov %[%1+10], %1*2+20 : next\n"
      "for %1=0 to 3\n値?1[%1]と%[%1+10]\nnext\nend\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.text.size(), 4u);
  EXPECT_EQ(r.text[3], "値９と２６");
}

// `%n,` of mov, add, sub and the like is learned per offset: from the
// third pass on, the written variable and the value must still be the
// text's, limits clamp as before, and any other target form is read as text.
TEST(LearnedExpressions, WrittenVariablesFollowTheText) {
  auto r = testkit::run_script(
      "*define\nintlimit 30, 0, 12\nnumalias hp, 40\ngame\n*start\nmov %7, 41\n"
      "for %1=1 to 6 : add %2,%1 : sub  %3 ,\t%1*2 : mov %4,%1 : add %30, 3 : mul %5,0 : add %5, %1 "
      ": mov %[%1+10], %1 : add %%7, 1 : mov %hp, %1 : mov %0004, %1 + 1 : next\nend\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(2), 21);
  EXPECT_EQ(r.num(3), -42);
  EXPECT_EQ(r.num(4), 7);  // %0004 is %4, written after %4
  EXPECT_EQ(r.num(30), 12);
  EXPECT_EQ(r.num(5), 6);
  EXPECT_EQ(r.num(16), 6);
  EXPECT_EQ(r.num(41), 6);
  EXPECT_EQ(r.num(40), 6);
}

struct ReportCase {
  const char* name;
  const char* dims;      // the define block's declarations
  const char* loop;      // a loop over %1 from %5 on, failing at %1 = 3
};

// Each loop fails when %1 reaches 3: once on its fourth pass (the form was
// learned), once on its first. Both reports must be the same bytes.
const ReportCase kReports[] = {
    {"division by zero", "", "for %1=%5 to 9 : mov %2, 6 / (%1 - 3) : next"},
    {"remainder by zero", "", "for %1=%5 to 9 : mov %2, 6 mod (3 - %1) : next"},
    {"subscript past the end", "dim ?1[2]\n", "for %1=%5 to 9 : mov %2, ?1[%1] : next"},
    {"negative subscript", "dim ?1[9]\n", "for %1=%5 to 9 : mov %2, ?1[2-%1] + 1 : next"},
    {"variable number out of range", "", "for %1=%5 to 9 : mov %2, %[%1*2000] : next"},
    {"undeclared array", "dim ?1[0]\ndim ?2[0]\ndim ?3[0]\n", "for %1=%5 to 9 : mov %2, ?[3-%1][0] : next"},
    {"shown text", "", "for %1=%5 to 9\n%[%1*2000]\nnext"},
    {"division by zero after a learned target", "", "for %1=%5 to 9 : div %2, 3 - %1 : next"},
    {"value of a learned target", "", "for %1=%5 to 9 : add %2, 6 / (%1 - 3) : next"},
    {"element of a learned target past the end", "dim ?1[2]\n", "for %1=%5 to 9 : add %2, ?1[%1] : next"},
    {"element of a learned target below 0", "dim ?1[9]\n", "for %1=%5 to 9 : add %2, ?1[2-%1] : next"},
    {"division by zero in a learned condition", "", "for %1=%5 to 9\nif 6 / (%1 - 3) > 0 mov %2, 1\nnext"},
    {"the right side of a learned condition", "", "for %1=%5 to 9\nif 0 < 6 mod (%1 - 3) mov %2, 1\nnext"},
};

std::string report_script(const ReportCase& c, int first) {
  // Four lines between the start value and the loop keep it out of the
  // report's context, so only the pass differs between the two runs.
  return std::string("*define\n") + c.dims + "game\n*start\nmov %5, " + std::to_string(first) +
         "\n;\n;\n;\n;\n" + c.loop + "\nend\n";
}

TEST(LearnedExpressions, ALaterPassReportsAsTheTextReaderDoes) {
  for (const ReportCase& c : kReports) {
    auto learned = testkit::run_script(report_script(c, 0));
    auto fresh = testkit::run_script(report_script(c, 3));
    EXPECT_EQ(learned.status, 2) << c.name;
    EXPECT_EQ(fresh.status, 2) << c.name;
    EXPECT_FALSE(fresh.err.empty()) << c.name;
    EXPECT_EQ(learned.err, fresh.err) << c.name;
  }
}

}  // namespace
}  // namespace zephel
