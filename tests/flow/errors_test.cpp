// Misuse of jumps, subroutines and loops: scripts and their reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// One wrong script and the report it must give. The test puts `define` into the define block and
// `body` after `*start`, then searches the error output for `title` and `message` on consecutive
// lines, so both must match the engine's text byte for byte.
struct ErrorCase {
  const char* define;
  // Rows with a subroutine put their own `end` before its label; otherwise the main line would
  // fall through into the routine without a gosub.
  const char* body;  // after *start
  const char* title;
  const char* message;
};

// The overflow rows need no deep script: `gosub *start` leaves one more return entry on each pass,
// and `for` followed by `goto *start` opens a new loop that no `next` closes, until the engine
// reports a full stack. `next` and `break` give the same message on an empty stack as inside a
// subroutine whose caller's entry is on top.
const std::vector<ErrorCase> kCases = {
    {"", "return", "スタックエラー", "returnとgosub文が正しく対応していません。"},
    {"", "return *start", "スタックエラー", "returnとgosub文が正しく対応していません。"},
    {"", "noreturn", "スタックエラー", "noreturnとgosub文が正しく対応していません。"},
    {"", "next", "スタックエラー", "next文とfor文が正しく対応していません。"},
    {"", "break", "スタックエラー", "break文とfor文が正しく対応していません。"},
    {"", "gosub *s\nend\n*s\nnext", "スタックエラー", "next文とfor文が正しく対応していません。"},
    {"", "for %1 = 1 to 2\ngosub *s\nnext\nend\n*s\nbreak", "スタックエラー",
     "break文とfor文が正しく対応していません。"},
    {"", "gosub *s\nend\n*s\nfor %1 = 1 to 3\nreturn", "スタックエラー",
     "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにしてください。"},
    {"", "gosub *start", "スタックエラー", "gosub文のせいでスタックが溢れました。"},
    {"", "for %1 = 1 to 2\ngoto *start", "スタックエラー", "for文のせいでスタックが溢れました。"},
    {"defsub again", "*again\nagain", "スタックエラー", "defsub文のせいでスタックが溢れました。"},
    {"defsub _x", "", "エラー", "defsubサブルーチンの一文字目に_は使えません。"},
    {"", "for 1 = 1 to 2", "構文エラー",
     "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
    {"", "for %1 1 to 2", "構文エラー",
     "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
    {"", "for %1 = 1 upto 2", "構文エラー",
     "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
    {"", "for %1 = 1 to 2 stop 1", "構文エラー",
     "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。"},
    {"", "for %4096 = 1 to 2", "エラー", "変数番号が範囲外をさしています。"},
    {"", "skip 1000", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"},
    {"", "skip -10", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"},
    {"", "jumpf", "エラー", "jumpf命令が~を見つけられませんでした。"},
    {"", "jumpb", "エラー", "jumpb命令が~を見つけられませんでした。"},
    {"", "tablegoto 2, *a, *b\n*a\n*b", "構文エラー", "コンマが必要なところにコンマが有りません。"},
    {"", "goto *nowhere", "ラベルエラー", "ラベル*nowhereは存在しません"},
    {"", "goto start", "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。"},
    {"", "getparam %1", "エラー", "getparamはdefsubで呼ばれたサブルーチンの中で使ってください。"},
    {"defsub cmd", "cmd 1\nend\n*cmd\ngetparam x1", "エラー", "getparam指定が間違っています。"},
    {"defsub cmd", "cmd 1\nend\n*cmd\ngetparam i1", "エラー", "getparam指定が間違っています。"},
    {"defsub cmd", "cmd 1\nend\n*cmd\ngetparam i%1", "エラー",
     "数字変数があるべきところで数字変数がありません"},
    {"defsub cmd", "cmd %1\nend\n*cmd\ngetparam s%1", "エラー",
     "文字変数があるべきところで数字変数がありません"},
    {"defsub cmd", "cmd 1\nend\n*cmd\ngetparam %1, %2", "構文エラー",
     "コンマが必要なところにコンマが有りません。"},
    {"defsub cmd", "cmd 1\nend\n*cmd\ngetparam %4096", "エラー", "変数番号が範囲外をさしています。"},
    {"defsub cmd", "cmd %5000\nend\n*cmd\ngetparam i%1", "エラー", "変数番号が範囲外をさしています。"},
    {"", "textgosub *t", "構文エラー", "不正な命令\"textgosub\"です。"},
    // the tag routine guards its push: a routine that jumps back to the text
    {"pretextgosub *tag", "[x]文\n*tag\ngoto *start", "スタックエラー",
     "gosub文のせいでスタックが溢れました。"},
    {"textgosub *tg", "あ\\\nend\n*tg\ntexec\ngoto *start", "スタックエラー",
     "textgosub処理のせいでスタックが溢れました。"},
};

TEST(FlowErrors, EachMisuseGivesItsReport) {
  for (const ErrorCase& c : kCases) {
    std::string script = std::string("*define\n") + c.define + "\ngame\n*start\n" + c.body + "\nend\n";
    auto r = testkit::run_script(script);
    // The rows have no name, so the whole script is printed to identify the one that failed.
    EXPECT_EQ(r.status, 2) << script;
    // The blank line after the message is part of the search, so a longer message that merely
    // starts with the expected text fails.
    EXPECT_NE(r.err.find(std::string(c.title) + "\n" + c.message + "\n\n"), std::string::npos)
        << script << "\n--- got:\n" << r.err;
  }
}

}  // namespace
}  // namespace zephel
