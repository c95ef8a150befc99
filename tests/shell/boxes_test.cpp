// Message boxes, the text-input dialog and the text field, answered through
// the headless input file: results, every refusal box and the misuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

// One row of the table: the script lines to run, the keys that answer them, and what must be left
// in the variables and on standard error. The name serves only to tell rows apart in failure
// messages.
struct BoxCase {
  const char* name;
  std::string body;   // lines after *start
  const char* input;  // the --input file
  std::vector<std::pair<std::string, std::string>> vars;  // "%1" -> "5"; "" means not dumped
  std::vector<std::string> err;  // texts standard error must hold
};

// A box reaches standard error as its title, a newline, its text and a newline, which is the form
// the expected texts take. In the refusal rows one RETURN submits, the next closes the refusal
// box, and the field still holds what was typed. With limit 3, "abcd" is refused, BACKSPACE leaves
// "abc" and the last RETURN is accepted. A character cp932 lacks is refused while typing, so a
// single RETURN closes that box and the "a" before it stays. The wrapped value of -4294967297
// would be -1, which the saturation row rules out.
const std::vector<BoxCase> kCases = {
    {"mesbox shows caption and text", "mesbox \"本文です\", \"題名\"", "", {}, {"題名\n本文です\n"}},
    {"yesnobox yes", "yesnobox %1, \"続けますか\", \"確認\"", "key RETURN\n", {{"%1", "1"}},
     {"確認\n続けますか\n"}},
    {"yesnobox no", "mov %1, 5\nyesnobox %1, \"q\", \"c\"", "key ESCAPE\n", {{"%1", ""}}, {}},
    {"okcancelbox ok", "okcancelbox %1, \"q\", \"題\"", "key RETURN\n", {{"%1", "1"}}, {"題\nq\n"}},
    {"okcancelbox cancel", "mov %1, 5\nokcancelbox %1, \"q\", \"c\"", "key ESCAPE\n", {{"%1", ""}}, {}},
    // string mode
    {"inputstr takes typed text", "inputstr $1, \"名前を入力\", 10, 0", "type abc\nkey RETURN\n",
     {{"$1", "abc"}}, {"文字列入力\n名前を入力\n"}},
    {"inputstr empty is refused", "inputstr $1, \"p\", 10, 0",
     "key RETURN\nkey RETURN\ntype x\nkey RETURN\n", {{"$1", "x"}},
     {"文字列入力\n文字列を入力してください。\n"}},
    {"inputstr too long is refused", "inputstr $1, \"p\", 3, 0",
     "type abcd\nkey RETURN\nkey RETURN\nkey BACKSPACE\nkey RETURN\n", {{"$1", "abc"}},
     {"文字列入力\n文字列が長すぎます。\n"}},
    {"inputstr counts bytes", "inputstr $1, \"p\", 4, 0", "type あい\nkey RETURN\n", {{"$1", "あい"}}, {}},
    {"inputstr full width is checked", "inputstr $1, \"p\", 10, 1",
     "type aあ\nkey RETURN\nkey RETURN\nkey BACKSPACE\nkey BACKSPACE\ntype いう\nkey RETURN\n",
     {{"$1", "いう"}}, {"文字列入力\n全て全角文字で入力してください。\n"}},
    {"inputstr ignores escape", "inputstr $1, \"p\", 10, 0", "key ESCAPE\ntype a\nkey RETURN\n",
     {{"$1", "a"}}, {}},
    {"inputstr refuses a character cp932 lacks", "inputstr $1, \"p\", 10, 0",
     "type a😀\nkey RETURN\ntype b\nkey RETURN\n", {{"$1", "ab"}},
     {"文字列入力\nこの文字は入力できません（U+1F600）。\n"}},
    {"inputstr with sizes", "inputstr $1, \"p\", 10, 0, 300, 80, 150, 20", "type z\nkey RETURN\n",
     {{"$1", "z"}}, {}},
    {"inputstr prompt of any length", "inputstr $1, \"" + std::string(3000, 'p') + "\", 10, 0",
     "type q\nkey RETURN\n", {{"$1", "q"}}, {"文字列入力\n" + std::string(3000, 'p') + "\n"}},
    // input: the default is in the field, and escape gives it back
    {"input edits the default", "input $1, \"p\", \"def\", 10, 0", "type x\nkey RETURN\n",
     {{"$1", "defx"}}, {}},
    {"input escape gives the default", "input $1, \"p\", \"def\", 10, 0", "type x\nkey ESCAPE\n",
     {{"$1", "def"}}, {}},
    // numeric mode
    {"inputnum negative", "inputnum %1, \"数を入力\"", "type -12\nkey RETURN\n", {{"%1", "-12"}},
     {"数値入力\n数を入力\n"}},
    {"inputnum minus alone is 0", "mov %1, 5\ninputnum %1, \"p\"", "type -\nkey RETURN\n", {{"%1", ""}}, {}},
    {"inputnum empty is 0", "mov %1, 5\ninputnum %1, \"p\"", "key RETURN\n", {{"%1", ""}}, {}},
    {"inputnum refuses a minus inside", "inputnum %1, \"p\"",
     "type 1-2\nkey RETURN\nkey RETURN\nkey BACKSPACE\nkey BACKSPACE\nkey RETURN\n", {{"%1", "1"}},
     {"数値入力\n数値を入力してください。\n"}},
    // regression: a number past 32 bits saturates instead of wrapping
    {"inputnum saturates high", "inputnum %1, \"p\"", "type 99999999999\nkey RETURN\n",
     {{"%1", "2147483647"}}, {}},
    {"inputnum saturates low", "inputnum %1, \"p\"", "type -4294967297\nkey RETURN\n",
     {{"%1", "-2147483648"}}, {}},
    {"inputnum with sizes", "inputnum %1, \"p\", 200, 60, 100, 20", "type 7\nkey RETURN\n", {{"%1", "7"}}, {}},
    // the field over the screen
    {"textfield enter keeps the text", "mov $1, \"ab\"\ntextfield $1, 10, 10, 200, 30, 8, 16, 0\ngetret %2",
     "type c\nkey RETURN\n", {{"$1", "abc"}, {"%2", ""}}, {}},
    {"textfield tab gives 1", "textfield $1, 10, 10, 200, 30, 8, 16, 0\ngetret %2", "type x\nkey TAB\n",
     {{"$1", "x"}, {"%2", "1"}}, {}},
    {"textfield escape clears then ends", "mov $1, \"ab\"\ntextfield $1, 10, 10, 200, 30, 8, 16, 0",
     "key ESCAPE\nkey ESCAPE\n", {{"$1", ""}}, {}},
    {"textfield escape clears for retyping", "mov $1, \"ab\"\ntextfield $1, 10, 10, 200, 30, 8, 16, 0",
     "key ESCAPE\ntype z\nkey RETURN\n", {{"$1", "z"}}, {}},
    {"textfield backspace", "mov $1, \"aあ\"\ntextfield $1, 0, 0, 99, 19, 8, 16, 0",
     "key BACKSPACE\nkey RETURN\n", {{"$1", "a"}}, {}},
    {"textfield full width is checked", "textfield $1, 10, 10, 200, 30, 8, 16, 1",
     "type a\nkey RETURN\nkey RETURN\nkey BACKSPACE\ntype あ\nkey RETURN\n", {{"$1", "あ"}},
     {"文字列入力\n全て全角文字で入力してください。\n"}},
    {"textfield tab then refused keeps 1", "textfield $1, 10, 10, 200, 30, 8, 16, 1\ngetret %2",
     "type a\nkey TAB\nkey RETURN\nkey BACKSPACE\ntype あ\nkey RETURN\n", {{"$1", "あ"}, {"%2", "1"}}, {}},
    {"textfield off the screen", "textfield $1, -50, 900, -2147483648, 2147483647, 8, 16, 0",
     "type k\nkey RETURN\n", {{"$1", "k"}}, {}},
    {"textfield refuses a character cp932 lacks", "textfield $1, 10, 10, 200, 30, 8, 16, 0",
     "type 😀\nkey RETURN\ntype y\nkey RETURN\n", {{"$1", "y"}},
     {"文字列入力\nこの文字は入力できません（U+1F600）。\n"}},
};

TEST(Boxes, AnsweredThroughTheInputFile) {
  for (const BoxCase& c : kCases) {
    // The body is the first thing to run after *start, and `end` gives status 0 once every box has
    // been answered. A row whose keys do not suffice would end with status 3 instead, as the next
    // test shows.
    std::string script = "*define\ngame\n*start\n" + c.body + "\nend\n";
    auto r = testkit::run_script(script, c.input);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    for (const auto& [var, want] : c.vars) {
      // Zero and empty variables are not in the dump, so a missing one compares as "". That is why
      // several rows first set %1 to 5 or $1 to "ab": an empty result then proves that the command
      // stored something, not that it left the variable alone.
      auto it = r.vars.find(var);
      EXPECT_EQ(it == r.vars.end() ? std::string() : it->second, want) << c.name << " " << var;
    }
    // The texts may stand anywhere in standard error, and a row with an empty list makes no claim
    // about it.
    for (const std::string& text : c.err)
      EXPECT_NE(r.err.find(text), std::string::npos) << c.name << "\n--- got:\n" << r.err;
  }
}

// A question left unanswered ends the run as any wait for the player does.
TEST(Boxes, UnansweredQuestionEndsTheRun) {
  // One command of each kind: a question box, the input dialog and the field over the screen.
  for (const char* body : {"yesnobox %1, \"q\", \"c\"", "inputstr $1, \"p\", 10, 0",
                           "textfield $1, 0, 0, 50, 20, 8, 16, 0"}) {
    // No input is passed, so the first wait for the player already finds nothing left.
    auto r = testkit::run_script(std::string("*define\ngame\n*start\n") + body + "\nend\n");
    EXPECT_EQ(r.status, 3) << body << "\n" << r.err;
  }
}

// Reads one pixel as 0xRRGGBB from a row of three bytes a pixel, blue first. There is no bounds
// check, so x and y must lie inside the surface.
std::uint32_t rgb_at(const graphics::DibSurface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// Makes a picture with two upright stripes, which the animated sprite below uses as its two cells.
// The halves are equal only for an even width; with an odd one the right stripe gets the extra
// column.
graphics::DibSurface striped(int w, int h, std::uint32_t left, std::uint32_t right) {
  graphics::DibSurface s;
  s.create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // For w = 40 columns 0 to 19 take the left colour and 20 to 39 the right one.
      std::uint32_t c = x < w / 2 ? left : right;
      std::uint8_t* p = s.row(y) + 3 * x;
      // Blue goes first, the same order rgb_at reads back.
      p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8), p[2] = static_cast<std::uint8_t>(c >> 16);
    }
  return s;
}

// The field is drawn over the picture while it is up, animated sprites keep
// moving under it, and the picture is whole again once it is left.
TEST(Boxes, TextFieldOverTheMovingPicture) {
  testkit::TempDir game;
  // Cut in two, the 40 x 10 picture gives cells of 20 x 10, one yellow and one orange, so a single
  // pixel tells which cell is showing.
  game.write("star.bmp", graphics::decode::encode_bmp(striped(40, 10, 0xFFFF00, 0xFF8800)));
  game.script("*define\ngame\n*start\nbg black, 1\nlsp 1, \":c/2,100,0;star.bmp\", 300, 300\nprint 1\n"
              "textfield $1, 10, 10, 200, 30, 8, 16, 0\nend\n");
  std::string frames = game.file("frames");
  // The wait before typing keeps the field up long enough for the sprite to change cells under it.
  auto r = testkit::run_zephel(game, "wait 1000\ntype ok\nkey RETURN\n", {"--dump-frames", frames});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "ok");
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(frames)) names.push_back(f.path().string());
  // A directory is listed in no particular order. Sorting by name puts the frames in sequence,
  // which the check of the last frame after the loop depends on.
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  std::set<std::uint32_t> cells_under_field;
  // Declared outside the loop so that the last frame decoded is still there afterwards.
  graphics::DibSurface s;
  for (const std::string& n : names) {
    s = {};
    ASSERT_TRUE(graphics::decode::decode_png(*platform::read_file(n), s, false, 1)) << n;
    // The field covers x 10 to 209 and y 10 to 39, so (195, 28) is inside it and well to the right
    // of the short text. White there means the field is up, and only such frames count. The sprite
    // at (300, 300) covers (305, 305), which gives the colour of the current cell.
    if (rgb_at(s, 195, 28) == 0xFFFFFFu) cells_under_field.insert(rgb_at(s, 305, 305));
  }
  // Both colours must turn up: a sprite frozen while the field waits would leave just one in the
  // set.
  EXPECT_EQ(cells_under_field, (std::set<std::uint32_t>{0xFFFF00u, 0xFF8800u}));
  // Black is the background, so the field must have been wiped from the screen when it was left.
  EXPECT_EQ(rgb_at(s, 195, 28), 0u);  // the last frame: the field is gone
}

// The title and message are the two parts of the error box the script line has to cause.
struct Misuse {
  const char* body;
  const char* title;
  const char* message;
};

TEST(Boxes, WrongFirstArgument) {
  // The first six rows pass the wrong kind of argument, among them a plain number where a variable
  // is needed. The last two pass the right kind with number 4096, which is out of range, and get a
  // different message.
  const Misuse cases[] = {
      {"yesnobox $1, \"q\", \"c\"", "構文エラー", "yesnoboxの引数は数字変数です。"},
      {"okcancelbox 1, \"q\", \"c\"", "構文エラー", "okcancelboxの引数は数字変数です。"},
      {"input %1, \"p\", \"d\", 5, 0", "構文エラー", "inputの第一引数は文字変数です。"},
      {"inputstr %1, \"p\", 5, 0", "構文エラー", "inputstrの第一引数は文字変数です。"},
      {"inputnum $1, \"p\"", "構文エラー", "inputnumの第一引数は数字変数です。"},
      {"textfield %1, 0, 0, 9, 9, 8, 16, 0", "エラー", "textfield命令の第一引数は文字列変数です"},
      {"yesnobox %4096, \"q\", \"c\"", "エラー", "変数番号が範囲外をさしています。"},
      {"inputstr $4096, \"p\", 5, 0", "エラー", "文字列変数番号が範囲外です。"},
  };
  for (const Misuse& c : cases) {
    // Without input a box that opened would end the run with status 3, so status 2 also shows that
    // the error came before any question was asked.
    auto r = testkit::run_script(std::string("*define\ngame\n*start\n") + c.body + "\nend\n");
    EXPECT_EQ(r.status, 2) << c.body;
    // Joining title and message demands that they follow each other directly, so a right message
    // under the wrong title fails.
    EXPECT_NE(r.err.find(std::string(c.title) + "\n" + c.message + "\n"), std::string::npos)
        << c.body << "\n--- got:\n" << r.err;
  }
}

}  // namespace
}  // namespace zephel
