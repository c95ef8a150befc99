// The argument readers, run on a script line at the cursor.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/readers.h"
#include "inproc.h"

namespace zephel {
namespace {

// Names the reader a case is meant for; run_reader turns it into the call. A new reader needs a
// value here and a branch there.
enum class Reader { Token, StringArg, Label, Colour, Comma };

// One script line and what a reader must make of it. When an error is set, value and rest are not
// looked at.
struct ReaderCase {
  const char* what;
  Reader reader;
  std::string line;     // the script bytes the reader starts on
  std::string value;    // the result (colours as six hex digits)
  // Compared over its own length only, so an empty string here means that the cursor's position is
  // not checked.
  std::string rest;     // what follows the cursor afterwards (a prefix)
  std::string error;    // when set: "title\nmessage" expected instead
};

// Common state: $1 = "X", $2 = "*start", $3 = "start", the string alias
// `nick`, a logged picture and a logged label.
void set_up(Engine& e) {
  e.vars.str[1] = "X";
  e.vars.str[2] = "*start";
  e.vars.str[3] = "start";
  e.vars.str_aliases.emplace_back("nick", "N");
  e.persist.file_log.on = true;  // filelog: only then are images logged
  // Logged once with a forward slash and in lower case; the cases ask for it as PIC\A.BMP and as
  // pic/a.bmp, and both must find it.
  persistence::log_file(e, "pic/a.bmp");
  persistence::log_label(e, "seen");
}

// Brings the results of all readers to a string so that one table can hold them. A comma has no
// result, and its cases are judged by the cursor or the error.
std::string run_reader(Engine& e, Reader reader) {
  char hex[8];
  switch (reader) {
    case Reader::Token: return core::read_token(e);
    case Reader::StringArg: return core::read_string_arg(e);
    case Reader::Label: return core::read_label(e);
    case Reader::Colour:
      // Six digits padded with zeros, so that 00ff80 does not become ff80; with the closing zero
      // this takes seven of the eight bytes.
      std::snprintf(hex, sizeof hex, "%06x", core::read_colour(e));
      return hex;
    case Reader::Comma: core::expect_comma(e); return "";
  }
  return "";
}

// Runs one case in a game of its own, so no case sees variables, logs or a cursor left by another.
void check(const ReaderCase& c) {
  inproc::Game g;
  // The bytes are written as they are, not converted like a script text, so a case can hold a NUL
  // or bytes from 0x80 up. The label in front gives the jump a target, and the cursor then stands
  // on the first byte of the case's line.
  g.dir.write("0.txt", "*t\n" + c.line + "\n");
  std::string value;
  std::string rest;
  // A reader that fails throws out of this callback; load catches that and returns status 2, with
  // value and rest still empty.
  auto r = g.load([&](Engine& e) {
    set_up(e);
    core::jump_to_label(e, "t");
    value = run_reader(e, c.reader);
    // Copies by count and not up to a NUL. This must happen inside the callback, right after the
    // reader has moved the cursor.
    rest.assign(e.script.ptr(e.script.cursor), c.rest.size());
  });
  if (!c.error.empty()) {
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << "\n" << r.err;
    return;
  }
  ASSERT_EQ(r.status, 0) << c.what << r.err;
  EXPECT_EQ(value, c.value) << c.what;
  EXPECT_EQ(rest, c.rest) << c.what;
}

TEST(Readers, Token) {
  // The longest word accepted. The refused case has 256 bytes, and its report quotes the first
  // 255: reading stops as soon as the limit is passed.
  const std::string w254(254, 'w');
  const ReaderCase cases[] = {
      {"lower-cased, blanks around skipped", Reader::Token, " \tWait  100", "wait", "100", ""},
      {"digits and _ after the first byte", Reader::Token, "a1_B2,", "a1_b2", ",", ""},
      {"a digit cannot start a word", Reader::Token, "1ab", "", "1ab", ""},
      {"bytes from 0x80 end a word", Reader::Token, "ab\x82\xA0", "ab", "\x82\xA0", ""},
      {"254 bytes are a word", Reader::Token, w254 + ":", w254, ":", ""},
      {"255 bytes are refused", Reader::Token, w254 + "ww", "", "",
       "命令エラー\n長すぎるトークンです:" + w254 + "w\n"},
  };
  for (const ReaderCase& c : cases) check(c);
}

TEST(Readers, Strings) {
  // The longest string accepted, whether written as one literal or joined: 8000 + 190 bytes pass,
  // and 8000 + 191 are refused. The two have different reports, and only the one for a literal
  // quotes the text.
  const std::string l8190(8190, 's');
  const ReaderCase cases[] = {
      {"a literal, blanks after it skipped", Reader::StringArg, "\"a b\"  ,", "a b", ",", ""},
      {"no escape character", Reader::StringArg, "\"a\\\" x", "a\\", "x", ""},
      {"three terms joined", Reader::StringArg, "\"ab\" + $1 +\"cd\" :", "abXcd", ":", ""},
      {"variable number from a term", Reader::StringArg, "$[0+1]", "X", "", ""},
      {"a string alias", Reader::StringArg, "nick+\"!\"", "N!", "", ""},
      {"file test, file logged", Reader::StringArg, "(\"PIC\\A.BMP\")\"yes\" \"no\"", "yes", "", ""},
      {"file test, / taken as \\", Reader::StringArg, "(\"pic/a.bmp\")\"yes\" \"no\"", "yes", "", ""},
      {"file test, not logged", Reader::StringArg, "(\"b.bmp\")\"yes\" \"no\"x", "no", "x", ""},
      {"label test, passed", Reader::StringArg, "[*Seen]\"yes\" \"no\"", "yes", "", ""},
      {"label test, never passed", Reader::StringArg, "[*other]\"yes\" \"no\"", "no", "", ""},
      {"a literal of 8190 bytes", Reader::StringArg, "\"" + l8190 + "\"", l8190, "", ""},
      {"a literal of 8191 bytes", Reader::StringArg, "\"" + l8190 + "s\"", "", "",
       "構文エラー\n文字列が長すぎます。:" + l8190 + "s\n"},
      {"newline inside a literal", Reader::StringArg, "\"abc", "", "",
       "構文エラー\n文字列中に改行が有ります。"},
      {"a NUL inside a literal", Reader::StringArg, std::string("\"ab\0cd\"", 7), "", "",
       "構文エラー\n文字列中に改行が有ります。"},
      {"joined string too long", Reader::StringArg,
       "\"" + std::string(8000, 'a') + "\"+\"" + std::string(191, 'b') + "\"", "", "",
       "エラー\n文字列が長すぎます。\n"},
      {"joined string of 8190 bytes", Reader::StringArg,
       "\"" + std::string(8000, 'a') + "\"+\"" + std::string(190, 'b') + "\"",
       std::string(8000, 'a') + std::string(190, 'b'), "", ""},
      {"string variable 4096", Reader::StringArg, "$4096", "", "", "エラー\n文字列変数番号が範囲外です。"},
      {"string variable -1", Reader::StringArg, "$-1", "", "", "エラー\n文字列変数番号が範囲外です。"},
      {"unknown alias", Reader::StringArg, "nobody", "", "",
       "構文エラー\n文字列が来るべきところに文字列がありません。"},
      {"nothing at all", Reader::StringArg, ",", "", "",
       "構文エラー\n文字列が来るべきところに文字列がありません。"},
      {"file test without )", Reader::StringArg, "(\"a.bmp\" \"y\" \"n\"", "", "",
       "エラー\nファイル文字列指定は(\"ファイル名\")という形式です。"},
  };
  for (const ReaderCase& c : cases) check(c);
}

TEST(Readers, Labels) {
  // Expected both for a literal and for a variable, since the leading * is checked on the finished
  // string, wherever it came from.
  const std::string bad_string =
      "実行時エラー\nラベル名を指定すべきところで文字列が代わりに指定されましたが、"
      "文字列の先頭が*ではありません。";
  // A label written directly is lower-cased, but one taken from a string keeps its case: *Start
  // gives start, and "*Start" gives Start. The * itself is not part of the result in either form.
  const ReaderCase cases[] = {
      {"a written label is lower-cased", Reader::Label, "  *Start ,", "start", ",", ""},
      {"a literal keeps its case", Reader::Label, "\"*Start\"", "Start", "", ""},
      {"$2 holding *start", Reader::Label, "$2", "start", "", ""},
      {"$3 holding start", Reader::Label, "$3", "", "", bad_string},
      {"a literal without *", Reader::Label, "\"start\"", "", "", bad_string},
      {"no label at all", Reader::Label, "start", "", "",
       "構文エラー\nラベル名が来るべきところにラベル名が来ませんでした。"},
  };
  for (const ReaderCase& c : cases) check(c);
}

TEST(Readers, Colours) {
  const std::string bad =
      "構文エラー\nカラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";
  // Written directly, a colour is read digit by digit, so #123 fails at the line end and a blank
  // behind a good one stays unread. In any other form a whole string expression is read first and
  // joined, and the six digits are taken from its second byte on.
  const ReaderCase cases[] = {
      {"#rrggbb", Reader::Colour, "#75fe1b,", "75fe1b", ",", ""},
      {"upper-case digits", Reader::Colour, "#A0B0C0", "a0b0c0", "", ""},
      {"no blanks skipped after it", Reader::Colour, "#000000 x", "000000", " x", ""},
      {"a literal", Reader::Colour, "\"#00ff80\"", "00ff80", "", ""},
      {"a literal's first byte is not checked", Reader::Colour, "\"x123456\"", "123456", "", ""},
      {"a string variable", Reader::Colour, "$9+\"#102030\"", "102030", "", ""},
      {"a bad digit", Reader::Colour, "#12345g", "", "", bad},
      {"too short before the line end", Reader::Colour, "#123", "", "", bad},
      {"a literal too short", Reader::Colour, "\"#12\"", "", "", bad},
  };
  for (const ReaderCase& c : cases) check(c);
}

TEST(Readers, Comma) {
  // Blanks and tabs are skipped on both sides of the comma. In the last case the line is empty, so
  // the cursor stands on the newline; the reader must report that and not go on to look for a
  // comma in the next line.
  const ReaderCase cases[] = {
      {"blanks on both sides", Reader::Comma, " \t, \tx", "", "x", ""},
      {"missing", Reader::Comma, " x", "", "", "構文エラー\nコンマが必要なところにコンマが有りません。"},
      {"a newline is no blank", Reader::Comma, "", "", "", "構文エラー\nコンマが必要なところにコンマが有りません。"},
  };
  for (const ReaderCase& c : cases) check(c);
}

}  // namespace
}  // namespace zephel
