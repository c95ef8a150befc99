// Numbers to text and back, slices, comparisons, splitting and the tag
// parameters: tables of script lines and what each must leave, run through
// the real headless engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "values/report_cases.h"

namespace zephel {
namespace {

// A line with `%V` / `$V` standing for a variable of its own (row i uses
// number i + 1) and the value it must hold: a number for `%V`, a text for
// `$V`.
struct Row {
  const char* line;
  const char* expected;
};

void expect_rows(const std::vector<Row>& rows, const std::string& define = "") {
  std::string script = "*define\n" + define + "\ngame\n*start\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string line = rows[i].line, n = std::to_string(i + 1);
    for (const char* v : {"%V", "$V"})
      for (std::size_t at; (at = line.find(v)) != std::string::npos;) line.replace(at + 1, 1, n);
    script += line + "\n";
  }
  auto r = testkit::run_script(script + "end\n*plain\ngettag %60\nreturn\n");
  ASSERT_EQ(r.status, 0) << script << r.err;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int n = static_cast<int>(i + 1);
    bool text = std::string(rows[i].line).find("$V") != std::string::npos;
    std::string got = text ? r.str(n) : std::to_string(r.num(n));
    EXPECT_EQ(got, rows[i].expected) << rows[i].line;
  }
}

TEST(Strings, NumbersToText) {
  expect_rows({
      {"itoa $V, 0", "0"},
      {"itoa $V, -305", "-305"},
      {"itoa $V, 2147483647", "2147483647"},
      {"itoa $V, -2147483648", "-2147483648"},
      {"itoa $V, 6*7", "42"},
      {"itoa2 $V, -305", "－３０５"},
      {"itoa2 $V, 0", "０"},
      {"itoa2 $V, 1234567890", "１２３４５６７８９０"},
      // regression: the one negative number without a positive twin
      {"itoa2 $V, -2147483648", "－２１４７４８３６４８"},
  });
}

TEST(Strings, TextToNumbers) {
  expect_rows({
      {"atoi %V, \"123\"", "123"},
      {"atoi %V, \"  -45xyz\"", "-45"},
      {"atoi %V, \"+7\"", "7"},
      {"atoi %V, \"abc\"", "0"},
      {"atoi %V, \"\"", "0"},
      {"atoi %V, \"- 5\"", "0"},
      {"atoi %V, \"2147483647\"", "2147483647"},
      {"atoi %V, \"-2147483648\"", "-2147483648"},
      // regression: beyond the range it saturates instead of overflowing
      {"atoi %V, \"2147483648\"", "2147483647"},
      {"atoi %V, \"-99999999999999999999999\"", "-2147483648"},
      {"len %V, \"あい\"", "4"},
      {"len %V, \"\"", "0"},
      {"len %V, \"ab\"+\"cd\"", "4"},
      {"cmp %V, \"abc\", \"abd\"", "-1"},
      {"cmp %V, \"abd\", \"abc\"", "1"},
      {"cmp %V, \"abc\", \"abc\"", "0"},
      {"cmp %V, \"ab\", \"abc\"", "-1"},
      {"cmp %V, \"\", \"\"", "0"},
      // bytes compare unsigned: a double-byte character sorts after ASCII
      {"cmp %V, \"あ\", \"z\"", "1"},
  });
}

TEST(Strings, Slices) {
  expect_rows({
      {"mid $V, \"abcdef\", 2, 3", "cde"},
      {"mid $V, \"abc\", 1, 10", "bc"},
      {"mid $V, \"abc\", 5, 1", ""},
      {"mid $V, \"abc\", 3, 1", ""},
      {"mid $V, \"abc\", 0, 0", ""},
      {"mid $V, \"あい\", 2, 2", "い"},
      // regression: a negative start or count gives the empty string
      {"mov $V, \"old\" : mid $V, \"abc\", -1, 2", ""},
      {"mov $V, \"old\" : mid $V, \"abc\", 1, -1", ""},
      {"mid $V, \"abc\", -2147483648, 2147483647", ""},
      {"mid $V, \"abc\", 0, 2147483647", "abc"},
  });
}

// A string joined onto itself is built in place; every other form of the
// join must come out as it reads.
TEST(Strings, JoinsOntoTheSameVariable) {
  expect_rows({
      {"mov $V, \"ab\" : mov $V, $V + $V + \"c\"", "ababc"},
      {"mov $V, \"q\" : mov $V, $V + \"r\" + $V", "qrq"},
      {"mov $V, \"a\" : mov $V, $V", "a"},
      {"mov $V, \"x\" : for %90 = 1 to 5 : mov $V, $V + \"y\" : next", "xyyyyy"},
      {"mov $V, \"k\" : mov $V, \"j\" + $V", "jk"},
      {"mov $90, \"m\" : mov $V, $90 + \"n\"", "mn"},
      {"mov $V, \"\" : for %90 = 1 to 8190 : mov $V, $V + \"z\" : next : len %91, $V : itoa $V, %91",
       "8190"},
  });
}

TEST(Strings, Split) {
  std::string script =
      "*define\ngame\n*start\n"
      "split \"10,20\", \",\", %1, %2, %3\n"
      "split \"a,,b\", \",\", $1, $2, $3, $4\n"
      // the second byte of 表 is the delimiter's byte, and is not taken for it
      "split \"表\\x\", \"\\\", $5, $6\n"
      "splitnum \"7 8\", \" \", 99, %4 , %5\n"
      "split \"x,y,z\", \",\", $7\n"
      "split \" 12 ,abc\", \",\", %6, $8\n"
      "mov $9, \"keep\" : split \"q\", \"/\"\n"
      "split \"あ,い\", \",\", $10, $11 : mov %7, 1\n"
      "end\n";
  auto r = testkit::run_script(script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 10);
  EXPECT_EQ(r.num(2), 20);
  EXPECT_EQ(r.num(3), 0);
  EXPECT_EQ(r.str(1), "a");
  EXPECT_EQ(r.str(2), "");
  EXPECT_EQ(r.str(3), "b");
  EXPECT_EQ(r.str(4), "");
  EXPECT_EQ(r.str(5), "表");
  EXPECT_EQ(r.str(6), "x");
  EXPECT_EQ(r.num(4), 7);
  EXPECT_EQ(r.num(5), 8);
  EXPECT_EQ(r.str(7), "x");
  EXPECT_EQ(r.num(6), 12);
  EXPECT_EQ(r.str(8), "abc");
  EXPECT_EQ(r.str(9), "keep");
  EXPECT_EQ(r.str(10), "あ");
  EXPECT_EQ(r.str(11), "い");
  EXPECT_EQ(r.num(7), 1);  // the command ended before the colon
}

// The tag routine reads the tag of each text line and the line goes on
// after it; a line without a tag gives 0 and "" and is shown whole.
TEST(Tags, GettagReadsTheTagAndMovesTheReturn) {
  std::string script =
      "*define\nnumalias seven, 7\npretextgosub *tag\ngame\n*start\n"
      "[12/abc]一行目@\n"
      "二行目@\n"
      "[seven/ x y /%10]三行目@\n"
      "[5]]]四行目@\n"
      "end\n"
      "*tag\n"
      "inc %100 : mov %20, 1\n"
      "gettag %1, $1, %2\n"
      "itoa $9, %1 : add $50, $9 + \"|\" + $1 + \"|\" : itoa $9, %2 : add $50, $9 + \";\"\n"
      "return\n";
  auto r = testkit::run_script(script, "", {"--auto-click", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(100), 4);
  EXPECT_EQ(r.str(50), "12|abc|0;0||0;7|x y |0;5||0;");
  std::vector<std::string> shown = {"一行目", "二行目", "三行目", "四行目"};
  EXPECT_EQ(r.text, shown);
}

// regression: outside a tag routine (nothing on the gosub stack, or a for
// frame on top) gettag reads no tag instead of a wild offset.
TEST(Tags, GettagOutsideATagRoutine) {
  expect_rows({
      {"mov %V, 9 : gettag %V", "0"},
      {"mov $V, \"x\" : gettag $V", ""},
      {"for %50 = 1 to 1 : mov %V, 9 : gettag %V : next", "0"},
      {"gosub *plain : mov %V, %60", "0"},
  });
}

const std::vector<values_test::ReportCase> kErrors = {
    {"itoa %1, 2", "構文エラー", "itoaの第一引数は文字変数です。"},
    {"itoa2 %1, 2", "構文エラー", "itoaの第一引数は文字変数です。"},
    {"itoa2 $4096, 2", "エラー", "文字列変数番号が範囲外です。"},
    {"atoi $1, \"2\"", "構文エラー", "atoiの第一引数は数字変数です。"},
    {"len $1, \"2\"", "構文エラー", "lenの第一引数は数字変数です。"},
    {"len %1, 2", "構文エラー", "文字列が来るべきところに文字列がありません。"},
    {"mid %1, \"abc\", 0, 1", "構文エラー", "midの第一引数は文字変数です。"},
    {"mid $1, \"abc\", 0", "構文エラー", "コンマが必要なところにコンマが有りません。"},
    {"cmp $1, \"a\", \"b\"", "構文エラー", "cmpの第一引数は数字変数です。"},
    {"split \"a,b\", \",,\", $1", "エラー", "splitの分割文字は一文字です"},
    {"split \"a,b\", \"\", $1", "エラー", "splitの分割文字は一文字です"},
    {"splitnum \"a,b\", \"ab\", 1, $1", "エラー", "splitの分割文字は一文字です"},
    {"split \"a,b\", \",\", $1, ?1[0]", "エラー",
     "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
    {"split \"a\", \",\", %4096", "エラー", "変数番号が範囲外をさしています。"},
    {"gettag 1", "エラー", "gettag指定が間違っています。"},
    {"gettag %1, x", "エラー", "gettag指定が間違っています。"},
    {"for %1 = 1 to 8191 : mov $1, $1 + \"z\" : next", "エラー", "文字列が長すぎます。"},
};

TEST(StringErrors, EachMisuseGivesItsReport) {
  values_test::expect_reports(kErrors);
}

}  // namespace
}  // namespace zephel
