// Misuse of variables, arrays, aliases, expressions and conditions: a table
// of scripts and the report each one must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// One misuse and the report it must give. Some rows put the faulty line in the define block and
// others after *start, and the unused side is an empty string, which only leaves a blank line in
// the script.
struct ErrorCase {
  const char* define;  // lines of the define block
  const char* body;    // lines after *start
  // First line of the report; it separates a syntax report from a general one.
  const char* title;
  // Second line of the report, compared to its last character, so numbers quoted in it, such as a
  // subscript and its maximum, must match too.
  const char* message;
};

// Several rows sit one step past a limit. Variable numbers end at 4095, so mov5 %4092 fails
// because its fifth value would go to 4092+4 = 4096. A declared array size is itself the highest
// valid subscript: ?1[2][3] takes 0 to 2 and 0 to 3, so 3 and 4 are the first refused. The loop
// from 0 to 4096 asks for 4097 arrays where 4096 are allowed. A 19-digit number is refused with
// its first 18 digits quoted.
const std::vector<ErrorCase> kCases = {
    // expressions
    {"", "mov %1, 1/0", "エラー", "式の中で０で除算しました。"},
    {"", "mov %1, 5 mod (2-2)", "エラー", "式の中で０で剰余演算しました。"},
    {"", "mov %1, -2147483648/-1", "エラー", "式の中の除算の結果が範囲を超えました。"},
    {"", "mov %1, 1234567890123456789", "構文エラー", "数字が長すぎます。:123456789012345678"},
    {"", "mov %1, (1+2", "エラー", "式のカッコの対応が間違っています"},
    {"", "mov %1, 1+2)", "エラー", "式のカッコの対応が間違っています"},
    {"", "mov %1, )1+2(", "エラー", "式が間違っています"},
    {"", "mov %1, 1+*2", "エラー", "式が間違っています"},
    {"", "mov %1, mod 2", "エラー", "式が間違っています"},
    {"", "mov %1, 2*(3)(4)", "エラー", "式のカッコの対応が間違っています"},
    {"", "mov %1, nothing", "構文エラー", "数字がくるべきところに数字がありません。"},
    {"", "mov %1, [1+2", "エラー", "数値の記述に間違いがあります"},
    {"", "mov %1, 7 mod3", "構文エラー", "不正な命令\"mod3\"です。"},
    // variables
    {"", "mov %4096, 1", "エラー", "変数番号が範囲外をさしています。"},
    {"", "mov %-1, 1", "エラー", "変数番号が範囲外をさしています。"},
    {"", "mov %1, %5000", "エラー", "変数番号が範囲外をさしています。"},
    {"", "mov $4096, \"a\"", "エラー", "文字列変数番号が範囲外です。"},
    {"", "mov 5, 1", "構文エラー", "movの第一引数は数字／文字変数／配列です。"},
    {"", "mov3 $1, 1, 2, 3", "構文エラー", "mov3の第一引数は数字変数です。"},
    {"", "mov10 ?1[0], 1", "構文エラー", "mov10の第一引数は数字変数です。"},
    {"", "mov5 %4092, 1, 2, 3, 4, 5", "エラー", "変数番号が範囲外をさしています。"},
    {"", "mov3 %1, 1, 2", "構文エラー", "コンマが必要なところにコンマが有りません。"},
    {"intlimit 4096, 0, 1", "", "エラー", "変数番号が範囲外をさしています。"},
    // arrays
    {"dim ?1[2][3]", "mov ?1[3][0], 9", "エラー",
     "配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値3）"},
    {"dim ?1[2][3]", "mov ?1[0][-1], 9", "エラー",
     "配列の添字が宣言された範囲を超えています（第2次元 最大値3 指定値-1）"},
    {"dim ?1[2][3]", "mov %1, ?1[0][4]", "エラー",
     "配列の添字が宣言された範囲を超えています（第2次元 最大値3 指定値4）"},
    {"dim ?1[2][3]", "mov ?1[1], 9", "エラー", "配列の添字指定が間違っています。"},
    {"dim ?1[2][3]", "mov ?1[1][1][1], 9", "エラー", "配列の添字指定が間違っています。"},
    {"dim ?1[2][3]", "movl ?1[0][0], 1", "エラー", "配列の添字指定が間違っています。"},
    {"dim ?1[2][3]", "mov ?1[0, 1], 9", "エラー", "配列変数指定が間違っています。"},
    {"dim ?1[2][3]", "mov ?2[0][0], 1", "エラー", "未宣言の配列変数を使いました。"},
    {"", "movl %1, 1", "エラー", "movlの第一引数は?数字です。"},
    {"dim ?1[2]", "movl ?1, 1, 2", "構文エラー", "コンマが必要なところにコンマが有りません。"},
    {"dim 1[2]", "", "エラー", "Dim文の第一引数は~数字です。"},
    {"dim ?1[2]\ndim ?1[3]", "", "エラー", "配列変数の二重宣言です。"},
    {"dim ?1", "", "エラー", "配列の次元数が間違っています（1次元から20次元まで）。"},
    {"dim ?1[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]", "", "エラー",
     "配列の次元数が間違っています（1次元から20次元まで）。"},
    {"dim ?1[-1]", "", "エラー", "配列の大きさに負の数は指定できません。"},
    {"dim ?1[100000][100000]", "", "エラー", "配列の要素数が多すぎます。"},
    {"for %1 = 0 to 4096 : dim ?%1[0] : next", "", "エラー",
     "配列の宣言が多すぎます（4096個まで）。"},
    // aliases
    {"numalias a, 1\nnumalias a, 2", "", "エラー", "数字エイリアスaが二重定義されています。"},
    {"stralias s, \"x\"\nstralias s, \"y\"", "", "エラー",
     "文字列エイリアスsが二重定義されています。"},
    {"numalias , 1", "", "エラー", "エイリアスの名前がありません。"},
    {"", "numalias a, 1", "構文エラー", "不正な命令\"numalias\"です。"},
    {"", "mov $1, nosuch", "構文エラー", "文字列が来るべきところに文字列がありません。"},
    // conditions
    {"", "mov %1, 1\nmov %2, 2\nif %1 = 1 && %2 = 2 || %3 = 3 mov %4, 1", "エラー",
     "&と|は混在させないでください。"},
    {"", "if %1 # 1 mov %2, 1", "エラー", "if条件式が間違っています。"},
    {"", "if fchx \"a\" mov %2, 1", "エラー", "if条件式が間違っています。"},
    {"if fchk \"a.bmp\" mov %1, 1", "", "エラー", "fchk条件式は、定義ブロックでは使えません。"},
    {"if lchk *start mov %1, 1", "", "エラー", "lchk条件式は、定義ブロックでは使えません。"},
    // data commands used by the loops
    {"", "add 1, 2", "構文エラー", "addの第一引数は数字／文字変数です。"},
    {"", "sub $1, 2", "構文エラー", "subの第一引数は数字変数です。"},
    {"", "inc $1", "構文エラー", "incの引数は数字変数です。"},
    {"", "dec 1", "構文エラー", "decの引数は数字変数です。"},
};

// Runs the rows one at a time, because a report ends the run and a second misuse in the same
// script would not be reached.
TEST(ValueErrors, EachMisuseGivesItsReport) {
  for (const ErrorCase& c : kCases) {
    // The closing end matters: if a misuse went unnoticed, the script would finish normally with
    // status 0 and the status check below would catch it.
    std::string script = std::string("*define\n") + c.define + "\ngame\n*start\n" + c.body + "\nend\n";
    auto r = testkit::run_script(script);
    EXPECT_EQ(r.status, 2) << script;
    // The two newlines after the message pin its end, so a longer message with the same beginning
    // does not match. Whatever follows the blank line is left unchecked.
    EXPECT_NE(r.err.find(std::string(c.title) + "\n" + c.message + "\n\n"), std::string::npos)
        << script << "\n--- got:\n" << r.err;
  }
}

// The joined string of add $n is refused at 8190 bytes, and one byte less
// is kept.
TEST(ValueErrors, AddedStringLength) {
  // Two literals of 4094 bytes make 8188. One more letter gives 8189, the longest result kept, and
  // two more give 8190, the first one refused.
  std::string lit(4094, 'x');
  auto ok = testkit::run_script("*define\ngame\n*start\nmov $1, \"" + lit + "\"\nadd $1, \"" + lit +
                                "a\"\nend\n");
  // Stops here on failure, since the length check below means nothing if the script did not
  // finish.
  ASSERT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.str(1).size(), 8189u);
  // Only the added literal differs from the run above, by one byte, so the joined length alone
  // decides the outcome.
  auto bad = testkit::run_script("*define\ngame\n*start\nmov $1, \"" + lit + "\"\nadd $1, \"" + lit +
                                 "ab\"\nend\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("足し合わせた結果の文字列が長すぎます。"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace zephel
