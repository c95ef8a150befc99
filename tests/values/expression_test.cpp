// Integer expressions and terms: a table of expressions and their values,
// all evaluated in one headless run (each row stores into its own %n).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

struct Case {
  const char* expression;
  std::int64_t value;
};

// %1 = 20, %20 = 7, %12 = 5, alias hp = 10, ?1[1][2] = 9 are set first.
const std::vector<Case> kCases = {
    {"1+2*3", 7},
    {"(1+2)*3", 9},
    {"10-4-3", 3},
    {"7 mod 3", 1},
    {"-7 mod 3", -1},
    {"7 mod -3", 1},
    {"-7/2", -3},
    {"7/-2", -3},
    {"-5+2", -3},
    {"2*-3", -6},
    {"5 - -3", 8},
    {"- 5", -5},
    {"-(2+3)*2", -10},
    {"--4", 4},
    {"7mod 3", 1},
    {"7 MOD 3", 1},
    {"100/7/2", 7},
    {"2+3 mod 2", 3},
    {"1+2*3-4/2", 5},
    {"3*(2+(1+1))", 12},
    {"((((1))))", 1},
    {"2147483647+1", -2147483648},
    {"65536*65536", 0},
    {"2147483648", -2147483648},
    {"4294967297", 1},
    {"123456789012345678", -1506741426},  // 18 digits, wrapped
    {"-2147483648 mod -1", 0},
    {"%1", 20},
    {"%%1", 7},
    {"%[%1-8]", 5},
    {"[1+2]*2", 6},
    {"hp", 10},
    {"hp*2+%hp", 20},
    {"?1[1][2]", 9},
    {"?1[ 1 ] [%1-18]+1", 10},
    {"?hp[0][0]", 0},
    {"%1 + 2 ", 22},
    {"%0012", 5},
    {"%00020", 7},
    {"007", 7},
    {"999999999+1", 1000000000},
};

TEST(Expressions, TableOfValues) {
  std::string script =
      "*define\nnumalias hp, 10\ndim ?1[2][3]\ndim ?10[1][1]\ngame\n*start\n"
      "mov %1, 20\nmov %20, 7\nmov %12, 5\nmov ?1[1][2], 9\n";
  for (std::size_t i = 0; i < kCases.size(); ++i)
    script += "mov %" + std::to_string(100 + i) + ", " + kCases[i].expression + "\n";
  script += "end\n";
  auto r = testkit::run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  for (std::size_t i = 0; i < kCases.size(); ++i)
    EXPECT_EQ(r.num(static_cast<int>(100 + i)), kCases[i].value) << kCases[i].expression;
}

// Where an expression ends decides what runs next.
TEST(Expressions, EndsAtTheFirstByteAfterACompleteOperand) {
  auto s = testkit::run_script("*define\ngame\n*start\nmov %1, 5 + 2 : mov %2, 3\nmov %3, 4;c\nend\n");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.num(1), 7);
  EXPECT_EQ(s.num(2), 3);
  EXPECT_EQ(s.num(3), 4);
}

// Variables shown inside a text line read through the same terms.
TEST(Expressions, TextLineSubstitutesArrayAndBracketTerms) {
  auto r = testkit::run_script(
      "*define\ndim ?3[4]\ngame\n*start\nmov ?3[2], -12\nmov %5, 2\n"
      "値?3[%5]と%[%5+1]@\nend\n",
      "", {"--auto-click", "50"});
  ASSERT_GE(r.text.size(), 1u) << r.err;
  EXPECT_EQ(r.text[0], "値－１２と０");
}

}  // namespace
}  // namespace zephel
