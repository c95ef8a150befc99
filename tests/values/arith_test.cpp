// Multiplication and division, random numbers, angles, the clock and the
// engine's numbers: tables of script lines and the value each must leave,
// run through the real headless engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "testkit/testkit.h"
#include "values/report_cases.h"

namespace zephel {
namespace {

// A line of script with `%V` standing for a variable of its own, and the
// value that variable must hold afterwards.
struct ValueCase {
  const char* line;
  std::int64_t expected;
};

// Every row in one script, row i writing %(i + 1), and each value checked.
void expect_values(const std::vector<ValueCase>& rows, const char* define = "") {
  std::string script = std::string("*define\n") + define + "\ngame\n*start\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string line = rows[i].line, var = "%" + std::to_string(i + 1);
    for (std::size_t at; (at = line.find("%V")) != std::string::npos;) line.replace(at, 2, var);
    script += line + "\n";
  }
  auto r = testkit::run_script(script + "end\n*sub_1\nreturn\n");
  ASSERT_EQ(r.status, 0) << script << r.err;
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(r.num(static_cast<int>(i + 1)), rows[i].expected) << rows[i].line;
}

TEST(Arithmetic, ResultsWrapAt32Bits) {
  expect_values({
      {"mov %V, 2147483647 : add %V, 5", -2147483644},
      {"mov %V, -2147483648 : sub %V, 1", 2147483647},
      {"mov %V, 2147483647 : inc %V", -2147483648LL},
      {"mov %V, -2147483648 : dec %V", 2147483647},
      {"mov %V, 6 : mul %V, -7", -42},
      {"mov %V, 65536 : mul %V, 65536", 0},
      {"mov %V, 2147483647 : mul %V, 2", -2},
      {"mov %V, -20 : div %V, 7", -2},
      {"mov %V, 20 : div %V, -7", -2},
      {"mov %V, -20 : mod %V, 7", -6},
      {"mov %V, 20 : mod %V, -7", 6},
      // regression: the one quotient beyond 32 bits wraps instead of trapping
      {"mov %V, -2147483648 : div %V, -1", -2147483648LL},
      {"mov %V, -2147483648 : mod %V, -1", 0},
      {"mov %V, 9 : div %V, 2+1", 3},
  });
}

TEST(Angles, ThousandfoldRoundedWithTheGamesPi) {
  expect_values({
      {"sin %V, 30", 500},
      {"cos %V, 90", 0},
      {"tan %V, 45", 1000},
      {"sin %V, -30", -500},
      {"cos %V, 0", 1000},
      {"cos %V, 180", -1000},
      {"sin %V, 45", 707},
      // the single-precision pi shows in far turns: exact pi would give -985
      {"sin %V, 10000000", -984},
      // regression: a tangent beyond 32 bits saturates instead of wrapping
      {"tan %V, 90", -2147483648LL},
      {"tan %V, -90", 2147483647},
  });
}

TEST(Random, SequenceOfTheSeededGenerator) {
  setenv("ZEPHEL_HEADLESS_SEED", "1", 1);
  expect_values({
      {"rnd %V, 32768", 41},
      {"rnd %V, 32768", 18467},
      {"rnd %V, 32768", 6334},
      {"rnd %V, 100", 26500 % 100},
      {"rnd2 %V, 10, 20", 10 + 19169 % 11},
      {"rnd %V, -100", 15724 % 100},
      {"rnd %V, 1", 0},
      {"rnd2 %V, 3, 3", 3},
      // the whole 32-bit range has a span of 2^32, not 0
      {"rnd2 %V, -2147483648, 2147483647", -2147483648LL + 26962},
  });
  unsetenv("ZEPHEL_HEADLESS_SEED");
}

// Without a fixed seed the virtual clock seeds the generator: the same run
// gives the same numbers, a run that starts at another time others.
TEST(Random, HeadlessRunsRepeat) {
  std::string script = "*define\ngame\n*start\n";
  for (int i = 1; i <= 8; ++i) script += "rnd %" + std::to_string(i) + ", 32768\n";
  script += "end\n";
  auto a = testkit::run_script(script), b = testkit::run_script(script);
  setenv("ZEPHEL_HEADLESS_CLOCK_START", "123456", 1);
  auto c = testkit::run_script(script);
  unsetenv("ZEPHEL_HEADLESS_CLOCK_START");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.vars, b.vars);
  EXPECT_NE(a.vars, c.vars);
}

// Each (re)initialisation seeds again, so after definereset a fixed seed
// gives the same numbers as at the start.
TEST(Random, EveryInitialisationSeedsAgain) {
  setenv("ZEPHEL_HEADLESS_SEED", "7", 1);
  std::string error;
  auto platform = platform::make_headless({}, error);
  unsetenv("ZEPHEL_HEADLESS_SEED");
  ASSERT_TRUE(platform) << error;
  core::Options o;
  auto engine = std::make_unique<Engine>(*platform, o);
  values::init(*engine);
  std::int32_t first = values::next_random(*engine);
  values::next_random(*engine);
  values::init(*engine);
  EXPECT_EQ(values::next_random(*engine), first);
  EXPECT_EQ(first, static_cast<std::int32_t>(((7u * 214013u + 2531011u) >> 16) & 0x7FFF));
}

// Clamp: the commands that clamp bring a limited variable (here 10 to 20)
// into its range after storing; the others leave it as stored.
TEST(Arithmetic, LimitedVariables) {
  struct Case {
    const char* body;
    std::int64_t expected;
  };
  const std::vector<Case> cases = {
      {"mov %1, 15 : add %1, 100", 20},   {"mov %1, 15 : sub %1, 100", 10},
      {"mov %1, 15 : mul %1, 3", 20},     {"mov %1, 20 : div %1, 4", 10}, 
      {"mov %1, 15 : div %1, -1", 10},    {"mov %1, 20 : inc %1", 20},
      {"mov %1, 10 : dec %1", 10},        {"mov %1, 15 : mod %1, 7", 10},
      {"rnd2 %1, 500, 600", 20},          {"rnd %1, 5", 10},
      {"sin %1, -90", 10},                {"cos %1, 0", 20},
      {"tan %1, 80", 20},                 {"getversion %1", 20},
      // these store without the clamp
      {"len %1, \"abcdefghijklmnopqrstuvwxyz0123456789\"", 36},
      {"atoi %1, \"-5\"", -5},            {"cmp %1, \"a\", \"b\"", -1},
      {"date %2, %3, %1", 1},             {"labelexist %1, *start", 1},
      {"split \"-9\", \",\", %1", -9},
  };
  for (const Case& c : cases) {
    auto r = testkit::run_script(std::string("*define\nintlimit 1, 10, 20\ngame\n*start\n") + c.body +
                                 "\nend\n");
    ASSERT_EQ(r.status, 0) << c.body << r.err;
    EXPECT_EQ(r.num(1), c.expected) << c.body;
  }
}

TEST(Clock, DateAndTimeFromTheHeadlessCalendar) {
  setenv("ZEPHEL_HEADLESS_DATE", "2008-03-05 23:59:58", 1);
  expect_values({
      {"date %V, %0, %0", 8},
      {"date %0, %V, %0", 3},
      {"date %0, %0, %V", 5},
      {"time %V, %0, %0", 23},
      {"time %0, %V, %0", 59},
      {"time %0, %0, %V", 58},
      // the calendar moves with the virtual clock, past midnight
      {"wait 3000 : date %0, %0, %V", 6},
      {"time %V, %0, %0", 0},
      {"time %0, %0, %V", 1},
      // the variable number is a whole expression
      {"date %0, %0, %V+0", 6},
  });
  setenv("ZEPHEL_HEADLESS_DATE", "1999-12-31", 1);
  expect_values({{"date %V, %0, %0", 99}, {"date %0, %0, %V", 31}, {"time %V, %0, %0", 0}});
  unsetenv("ZEPHEL_HEADLESS_DATE");
  // without the variable: a fixed start, so no test depends on today
  expect_values({{"date %V, %0, %0", 0}, {"date %0, %V, %0", 1}, {"date %0, %0, %V", 1}});
}

TEST(Clock, BadHeadlessDateIsSaidAndIgnored) {
  setenv("ZEPHEL_HEADLESS_DATE", "2008-02-30", 1);
  auto r = testkit::run_script("*define\ngame\n*start\ndate %1, %2, %3\nend\n");
  unsetenv("ZEPHEL_HEADLESS_DATE");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("ZEPHEL_HEADLESS_DATE=2008-02-30"), std::string::npos) << r.err;
  EXPECT_EQ(r.num(2), 1);
}

TEST(EngineNumbers, VersionAndLabels) {
  expect_values({
      {"getversion %V", 295},
      // the variable number is a whole expression
      {"getversion %V+0", 295},
      {"labelexist %V, *start", 1},
      {"labelexist %V, *START", 1},
      {"labelexist %V, \"*Sub_1\"", 1},
      {"labelexist %V, *nowhere", 0},
      {"labelexist %V, \"*\"", 0},
  });
}

const std::vector<values_test::ReportCase> kErrors = {
    // regression rows: each was a trap or a silent wrong value
    {"div %1, 0", "０除算エラー", "０で除算しました。"},
    {"mov %2, 0 : div %1, %2", "０除算エラー", "０で除算しました。"},
    {"mod %1, 0", "０除算エラー", "０で剰余演算しました。"},
    {"rnd %1, 0", "０除算エラー", "０で剰余演算しました。"},
    {"rnd2 %1, 5, 4", "０除算エラー", "０で剰余演算しました。"},
    {"mul $1, 2", "構文エラー", "mulの第一引数は数字変数です。"},
    {"div 1, 2", "構文エラー", "divの第一引数は数字変数です。"},
    {"mod $1, 2", "構文エラー", "modの第一引数は数字変数です。"},
    {"rnd $1, 2", "構文エラー", "rndの第一引数は数字変数です。"},
    {"rnd2 $1, 2, 3", "構文エラー", "rnd2の第一引数は数字変数です。"},
    {"sin $1, 2", "構文エラー", "sinの第一引数は数字変数です。"},
    {"cos 1, 2", "構文エラー", "cosの第一引数は数字変数です。"},
    {"tan ?1[0], 2", "構文エラー", "tanの第一引数は数字変数です。"},
    {"mul %4096, 2", "エラー", "変数番号が範囲外をさしています。"},
    {"rnd2 %1, 2", "構文エラー", "コンマが必要なところにコンマが有りません。"},
    {"date $1, %2, %3", "構文エラー", "dateの第一引数は数字変数です。"},
    {"date %1, 2, %3", "構文エラー", "dateの第ニ引数は数字変数です。"},
    {"date %1, %2, $3", "構文エラー", "dateの第三引数は数字変数です。"},
    {"time 1, %2, %3", "構文エラー", "timeの第一引数は数字変数です。"},
    {"time %1, $2, %3", "構文エラー", "timeの第ニ引数は数字変数です。"},
    {"time %1, %2, 3", "構文エラー", "timeの第三引数は数字変数です。"},
    {"date %1, %2, %4000+96", "エラー", "変数番号が範囲外をさしています。"},
    {"getversion $1", "構文エラー", "getversionの第一引数は数字変数です。"},
    {"getversion %-1", "エラー", "変数番号が範囲外をさしています。"},
    {"labelexist $1, *start", "エラー", "labelexistの第一引数は数字変数です。"},
    {"labelexist %1, start", "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。"},
    {"testfunc", "0 0", "0 0"},
};

TEST(ArithmeticErrors, EachMisuseGivesItsReport) {
  values_test::expect_reports(kErrors, "*sub_1\nreturn\n");
}

}  // namespace
}  // namespace zephel
