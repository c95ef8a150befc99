// Error reports (title, message, location line, context) and the debug
// trace with debuglog.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "inproc.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// One game and the report it must give. The report is compared as a whole, so extra output on
// standard error fails the case as well.
struct ReportCase {
  const char* what;
  Files files;           // UTF-8 scripts, written as Shift-JIS
  std::string report;    // the whole standard-error text of the box
};

TEST(ErrorReport, LocationLineAndContext) {
  const ReportCase cases[] = {
      {"two lines before the failing one",
       {{"0.txt", "*define\n;2\n;3\n;4\nxyz\n"}},
       "構文エラー\n不正な命令\"xyz\"です。\n\n0.txt line:5\n\n|;3\n|;4\n>xyz\n"},
      {"the cursor stands after the word and its blanks",
       {{"0.txt", "*define\n;2\n;3\n  XYZ  ,1\n"}},
       "構文エラー\n不正な命令\"xyz\"です。\n\n0.txt line:4\n\n|;2\n|;3\n>  XYZ  \n"},
      {"the first line: no markers",
       {{"0.txt", "*define xyz\n"}},
       "構文エラー\n不正な命令\"xyz\"です。\n\n0.txt line:1\n*define xyz\n"},
      {"the second line: one marker",
       {{"0.txt", "*define\nxyz\n"}},
       "構文エラー\n不正な命令\"xyz\"です。\n\n0.txt line:2\n*define\n>xyz\n"},
      {"a later file, named as on disk",
       {{"0.txt", "*define\n;a\n"}, {"03.txt", ";b\nxyz\n"}},
       "構文エラー\n不正な命令\"xyz\"です。\n\n03.txt line:2\n\n|\n|;b\n>xyz\n"},
      {"a later file without a leading zero",
       {{"00.txt", "*define\n;a\n"}, {"12.txt", "\nxyz\n"}},
       "構文エラー\n不正な命令\"xyz\"です。\n\n12.txt line:2\n\n|\n|\n>xyz\n"},
      {"a Japanese message and context",
       {{"0.txt", "*define\n;日本語\nあ\n"}},
       "定義ブロックエラー\n*defineブロックには、表示文はおけません。\n\n0.txt line:3\n*define\n|;日本語\n>\n"},
  };
  for (const ReportCase& c : cases) {
    testkit::TempDir game;
    // The pairs hold the name first, while script() takes the text first. A fresh directory for
    // each case keeps the files of one case out of the next.
    for (const auto& [name, text] : c.files) game.script(text, name);
    auto r = testkit::run_zephel(game);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, c.report) << c.what;
  }
}

TEST(ErrorReport, ScriptPositionCountsLinesPerFile) {
  inproc::Game g;
  // Neither file ends in a newline. In the joined script a is at 0, b at 2, an added newline at 3,
  // c at 4 and e at 8, followed by added newlines at 9 and 10.
  g.dir.write("0.txt", "a\nb");
  g.dir.write("1.txt", "c\nd\ne");
  ASSERT_EQ(g.load().status, 0);
  const Engine& e = g.engine();
  // "a\nb" '\n' "c\nd\ne" '\n' '\n'...: a file's first byte still counts
  // as the end of the file before it.
  const std::pair<std::int32_t, std::pair<int, int>> cases[] = {
      {0, {0, 1}}, {2, {0, 2}}, {3, {0, 2}}, {4, {0, 3}},
      {5, {1, 1}}, {8, {1, 3}}, {10, {1, 4}}, {11, {2, 2}}};
  for (const auto& [cursor, where] : cases) {
    core::ScriptPosition pos = core::script_position(e, cursor);
    EXPECT_EQ(pos.file, where.first) << cursor;
    EXPECT_EQ(pos.line, where.second) << cursor;
  }
}

TEST(ErrorReport, ScriptPositionAgreesWithCountingFromTheStart) {
  // Files of a few hundred KB, positions asked for in a jumping order.
  inproc::Game g;
  std::string big;
  // Every seventh line is empty and the others grow with the number, so line starts do not fall at
  // regular distances that a wrong calculation could hit by luck.
  for (int i = 0; i < 40000; ++i) big += (i % 7 == 0) ? "\n" : "line " + std::to_string(i) + "\n";
  g.dir.write("0.txt", big);
  // Cut at a fixed size, wherever in a line that falls, so this file need not end in a newline.
  g.dir.write("03.txt", big.substr(0, 100000));
  g.dir.write("7.txt", big);
  ASSERT_EQ(g.load().status, 0);
  const Engine& e = g.engine();
  // A slow but plain count of the bytes before the cursor, used as the reference for
  // script_position. It starts again from the first byte for each cursor and keeps nothing between
  // calls.
  auto reference = [&](std::int32_t c) {
    core::ScriptPosition pos;
    int n = 0, s = 0;
    for (std::int32_t p = 0; p < c; ++p) {
      // The file changes when a byte past its end is counted, not when the cursor reaches that
      // byte. This gives the rule that a file's first byte still belongs to the file before. The
      // index stops at 99.
      if (p > e.script.file_end[pos.file] && pos.file < 99) {
        ++pos.file;
        // Remembers how many newlines came before this file, so that the line number below starts
        // again at 1.
        s = n;
      }
      if (e.script.at(p) == '\n') {
        ++n;
        // Shifts from the oldest entry to the newest; in the other order the latest position would
        // be copied over all three.
        pos.newline[2] = pos.newline[1];
        pos.newline[1] = pos.newline[0];
        pos.newline[0] = p;
      }
    }
    pos.line = n - s + 1;
    return pos;
  };
  // A fixed seed gives the same positions on each run, so a failure can be repeated. The
  // arithmetic is unsigned, where overflow wraps around by definition.
  std::uint32_t seed = 7;
  // The borders: start, end, and the offsets next to 65536.
  std::vector<std::int32_t> cursors = {0, 1, e.script.length, e.script.length - 1, 65536, 65535, 65537};
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so they are shifted out before
    // the remainder is taken.
    cursors.push_back(static_cast<std::int32_t>((seed >> 4) % static_cast<std::uint32_t>(e.script.length)));
    // Each random position is followed by one that lies 1 to 300 bytes further on, so far jumps
    // and short steps forward take turns.
    cursors.push_back(cursors.back() + 1 + static_cast<std::int32_t>(seed % 300));
  }
  for (std::int32_t c : cursors) {
    // The second position of a pair can lie past the end. The length itself is allowed, as the
    // cursor behind the last byte.
    c = std::min(c, e.script.length);
    core::ScriptPosition got = core::script_position(e, c), want = reference(c);
    EXPECT_EQ(got.file, want.file) << c;
    EXPECT_EQ(got.line, want.line) << c;
    // Entry 0 is the nearest newline before the cursor and entry 2 the third. With fewer than
    // three, the entries left over keep their initial value and must agree too.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got.newline[k], want.newline[k]) << c << " " << k;
  }
}

TEST(DebugTrace, DebugLogAppendsTheTraceOfEachCommand) {
  testkit::TempDir game;
  game.script(
      "*define\ncreatedebugwindow\ngame\n*start\n"
      "debuglog 1\ndebuglog %5:debuglog 1\nend\n");
  // Text from before the run must stay at the top, which shows that the log is appended to and not
  // replaced.
  game.write("debuglog.txt", "old\r\n");
  auto r = testkit::run_zephel(game);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string expected =
      "old\r\n"
      "0.txt line:6 命令:debuglog\r\n> debuglog %5:debuglog 1\r\n"
      "数字変数%5へアクセス：値0\r\n"
      "0.txt line:7 命令:end\r\n> end\r\n";
  EXPECT_EQ(testkit::utf8(game.read("debuglog.txt")), expected);
  // Headless, the trace window is standard error.
  EXPECT_NE(r.err.find("0.txt line:7 命令:end\r\n> end"), std::string::npos) << r.err;
}

TEST(DebugTrace, ALongLineIsCutToTheBoxSize) {
  // Makes one script line of 401 commands, about 4400 bytes, far more than one trace entry can
  // hold.
  std::string line = "debuglog 1";
  for (int i = 0; i < 400; ++i) line += ":debuglog 1";
  testkit::TempDir game;
  game.script("*define\ncreatedebugwindow\ngame\n*start\n" + line + ":end\n");
  auto r = testkit::run_zephel(game);
  // The trace also goes to standard error, so a failure message prints just its first 2000 bytes.
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  const std::string log = game.read("debuglog.txt");
  // The blank at the end keeps this from matching a line number that merely begins with 5.
  const std::string head = "0.txt line:5 ";
  std::size_t blocks = 0;
  for (std::size_t at = log.find(head); at != std::string::npos; ++blocks) {
    // The search starts one byte further on, or it would find the current entry again. The size of
    // an entry is the distance to the next one, or to the end of the log for the last.
    std::size_t next = log.find(head, at + 1);
    std::size_t size = (next == std::string::npos ? log.size() : next) - at;
    EXPECT_LE(size, 999u + 2) << blocks;  // the box's 999 bytes and the line end
    EXPECT_GT(size, 900u) << blocks;      // and as much of the line as fits
    at = next;
  }
  // The first debuglog switches logging on and is not logged itself; the other 400 and the end
  // make 401.
  EXPECT_EQ(blocks, 401u);
}

TEST(DebugTrace, NothingIsTracedWithoutTheWindow) {
  testkit::TempDir game;
  // Two commands are needed: the first only sets the flag, and the second is the one that would be
  // logged if the window existed.
  game.script("*define\ngame\n*start\ndebuglog 1\ndebuglog 1\nend\n");
  auto r = testkit::run_zephel(game);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(game.exists("debuglog.txt"));
}

TEST(DebugTrace, DebugLogGoesToTheSaveDirectory) {
  // Two separate directories, so the test can show both that the log is in one and that it is
  // missing from the other.
  testkit::TempDir game, saves;
  game.script("*define\ncreatedebugwindow\ngame\n*start\ndebuglog 1\nend\n");
  auto r = testkit::run_zephel(game, "", {"--save-dir", saves.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(saves.exists("debuglog.txt"));
  EXPECT_FALSE(game.exists("debuglog.txt"));
}

// A string variable and a variable number out of range are refused with different reports. The
// line stands before game because chkdbg is accepted only in the define block.
TEST(DebugTrace, ChkdbgNeedsAnIntegerVariable) {
  const std::pair<const char*, const char*> cases[] = {
      {"chkdbg $1", "構文エラー\nchkdbgの第一引数は数字変数です。"},
      {"chkdbg %4096", "エラー\n変数番号が範囲外をさしています。"},
  };
  for (const auto& [line, report] : cases) {
    auto r = testkit::run_script(std::string("*define\n") + line + "\ngame\n");
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.err.find(report), std::string::npos) << line << r.err;
  }
}

}  // namespace
}  // namespace zephel
