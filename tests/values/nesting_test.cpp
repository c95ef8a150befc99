// Terms nested inside terms: a depth no script is written with ends in the
// syntax report, never in a crashed stack; a modest depth still evaluates.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const char* const kDefine = "*define\ndim ?1[5]\ngame\n*start\n";
const char* const kTooDeep = "構文エラー\n式の入れ子が深すぎます（200段まで）。\n";

// Each form nested `n` deep, as one line of the game.
struct Form {
  const char* what;
  std::string (*line)(int n);
};

const Form kForms[] = {
    {"brackets", [](int n) { return "mov %2, " + repeat("[", n) + "1+1" + repeat("]", n); }},
    {"variables", [](int n) { return "mov %2, " + repeat("%", n) + "1"; }},
    {"array subscripts", [](int n) { return "mov %2, " + repeat("?1[", n) + "3" + repeat("]", n); }},
    {"string variable numbers", [](int n) { return "mov $2, $" + repeat("%", n) + "1"; }},
    {"file tests", [](int n) {
       std::string s = "\"a.bmp\"";
       for (int i = 0; i < n; ++i) s = "(" + s + ")\"x\" \"y\"";
       return "mov $2, " + s;
     }},
    {"conditions", [](int n) { return "if " + repeat("[", n) + "2" + repeat("]", n) + " == 2 mov %3, 1"; }},
    {"a text line", [](int n) { return repeat("%", n) + "1"; }},
};

TEST(Nesting, FarTooDeepIsTheSyntaxReport) {
  for (const Form& f : kForms) {
    std::string script = kDefine + f.line(30000) + "\nend\n";
    auto r = testkit::run_script(script);
    EXPECT_EQ(r.status, 2) << f.what << "\n" << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(kTooDeep), std::string::npos) << f.what << "\n" << r.err.substr(0, 300);
  }
}

TEST(Nesting, ModestDepthStillEvaluates) {
  // %1 = 1 and ?1[3] = 3 are their own fixed points: the value is the same
  // at every depth.
  const std::string setup = "mov %1, 1\nmov ?1[3], 3\nmov $1, \"ok\"\n";
  struct Expect {
    int num;  // %2 (or %3 for the condition); -1: $2 is checked
    std::int64_t value;
    const char* text;
  };
  const Expect expected[] = {{2, 2, ""},  {2, 1, ""},  {2, 3, ""}, {-1, 0, "ok"},
                             {-1, 0, "y"}, {3, 1, ""}, {0, 0, ""}};
  static_assert(std::size(expected) == std::size(kForms));
  for (std::size_t i = 0; i < std::size(kForms); ++i) {
    const Form& f = kForms[i];
    std::string script = kDefine + setup + f.line(50) + "\nend\n";
    auto r = testkit::run_script(script, "", {"--auto-click", "10"});
    ASSERT_EQ(r.status, 0) << f.what << "\n" << r.err.substr(0, 300);
    const Expect& x = expected[i];
    if (x.num > 0) {
      EXPECT_EQ(r.num(x.num), x.value) << f.what;
    } else if (x.num < 0) {
      EXPECT_EQ(r.str(2), x.text) << f.what;
    }
  }
  // The limit: 200 brackets are read, 201 are not.
  auto r = testkit::run_script(kDefine + kForms[0].line(200) + "\nend\n");
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
  EXPECT_EQ(r.num(2), 2);
  r = testkit::run_script(kDefine + kForms[0].line(201) + "\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(kTooDeep), std::string::npos) << r.err.substr(0, 300);
}

// Parentheses inside one expression are no nesting of readers: any depth
// evaluates.
TEST(Nesting, DeepParenthesesEvaluate) {
  auto r = testkit::run_script(std::string(kDefine) + "mov %2, " + repeat("(", 30000) + "6*7" +
                               repeat(")", 30000) + "\nend\n");
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
  EXPECT_EQ(r.num(2), 42);
}

}  // namespace
}  // namespace zephel
