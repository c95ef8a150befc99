// Which files form the script, how they are read, the header line and the
// label table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/readers.h"
#include "core/script.h"
#include "inproc.h"

namespace zephel {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// The buffer is larger than the script, so the text has to be cut at length; the terminating NUL
// lies just behind it.
std::string script_text(const Engine& e) {
  return std::string(e.script.buffer.data(), static_cast<std::size_t>(e.script.length));
}

std::string newlines(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

// Works on its own copy of the bytes. The tests scramble plain text here and expect the loader to
// give the plain text back.
std::string scrambled(std::string bytes, std::uint8_t key) {
  core::scramble(bytes, key);
  return bytes;
}

// ---- source choice

struct SourceCase {
  const char* what;
  Files files;
  std::string expected;  // the script text, NUL excluded
  // True when the script was joined from numbered text files, false when it came from a tarvek
  // file.
  bool text_files;
};

// The expected texts follow one rule: each number from 0 to 99 adds its file's text and one
// newline, and a missing number adds just the newline. With 5.txt alone that is five newlines, F,
// its own newline and 94 more, hence 95 after it. The one-digit name wins over the two-digit one
// even when its file is empty. A tarvek file is taken whole, with a single newline added.
TEST(ScriptSource, PicksAndJoinsTheRightFiles) {
  const SourceCase cases[] = {
      {"0.txt and 1.txt joined by newlines, 98 more after",
       {{"0.txt", "A"}, {"1.txt", "B"}}, "A\nB\n" + newlines(98), true},
      {"only 5.txt: five leading newlines", {{"5.txt", "F"}}, newlines(5) + "F" + newlines(95), true},
      {"3.txt is read, 03.txt is not", {{"3.txt", "T"}, {"03.txt", "Z"}},
       newlines(3) + "T" + newlines(97), true},
      {"00.txt stands for 0", {{"00.txt", "Q"}}, "Q" + newlines(100), true},
      {"an empty 0.txt hides 00.txt", {{"0.txt", ""}, {"00.txt", "Q"}}, newlines(100), true},
      {"text files win over tarvek.dat", {{"0.txt", "A"}, {"tarvek.dat", scrambled("D", 0x84)}},
       "A" + newlines(100), true},
      {"tarvek.dat alone, key 0x84", {{"tarvek.dat", scrambled("dat", 0x84)}}, "dat\n", false},
      {"tarvek.zat wins over tarvek.dat",
       {{"tarvek.zat", scrambled("zat", core::kDefaultZatKey)}, {"tarvek.dat", scrambled("D", 0x84)}},
       "zat\n", false},
      {"file names in any case", {{"TARVEK.DAT", scrambled("up", 0x84)}}, "up\n", false},
      {"an empty tarvek.dat gives one newline", {{"tarvek.dat", ""}}, "\n", false},
  };
  for (const SourceCase& c : cases) {
    inproc::Game g;
    // Each case has its own directory, so a file from one row cannot influence the choice made in
    // another.
    for (const auto& [name, bytes] : c.files) g.dir.write(name, bytes);
    auto r = g.load();
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    const Engine& e = g.engine();
    EXPECT_EQ(script_text(e), c.expected) << c.what;
    EXPECT_EQ(e.script.at(e.script.length), '\0') << c.what;
    EXPECT_EQ(e.script.text_files, c.text_files) << c.what;
  }
}

// A byte-order mark at the start of a script file is no script text; one
// anywhere else is kept as it stands.
TEST(ScriptSource, ByteOrderMarksAtFileStartsAreDropped) {
  // In the 03.txt row, numbers 0 to 2 give "A\n\n\n" and 3 gives "C\n" plus its own newline;
  // numbers 4 to 99 add 96 more, which makes 97 after "C\n". In the tarvek.dat row the mark is
  // scrambled along with the text, so it can be recognised only after unscrambling.
  const std::string bom = "\xEF\xBB\xBF";
  const SourceCase cases[] = {
      {"at the start of 0.txt and 1.txt", {{"0.txt", bom + "A"}, {"1.txt", bom + "B"}},
       "A\nB\n" + newlines(98), true},
      {"at the start of 03.txt", {{"0.txt", "A"}, {"03.txt", bom + "C\r\n"}},
       "A\n\n\nC\n" + newlines(97), true},
      {"a file that is only the mark", {{"0.txt", bom}}, newlines(100), true},
      {"inside a file it stays", {{"0.txt", "A" + bom}}, "A" + bom + newlines(100), true},
      {"only one is dropped", {{"0.txt", bom + bom}}, bom + newlines(100), true},
      {"half a mark stays", {{"0.txt", "\xEF\xBB"}}, "\xEF\xBB" + newlines(100), true},
      {"in a scrambled file", {{"tarvek.dat", scrambled(bom + "dat", 0x84)}}, "dat\n", false},
  };
  for (const SourceCase& c : cases) {
    inproc::Game g;
    for (const auto& [name, bytes] : c.files) g.dir.write(name, bytes);
    ASSERT_EQ(g.load().status, 0) << c.what;
    EXPECT_EQ(script_text(g.engine()), c.expected) << c.what;
  }
  // The file end table counts the text without the marks.
  inproc::Game g;
  g.dir.write("0.txt", bom + "AB");
  g.dir.write("1.txt", bom + "C");
  ASSERT_EQ(g.load().status, 0);
  // The text begins "AB\nC\n", so the two files end at offsets 2 and 4. Counting the marks would
  // give 5 for the first.
  EXPECT_EQ(g.engine().script.file_end[0], 2);
  EXPECT_EQ(g.engine().script.file_end[1], 4);
}

TEST(ScriptSource, BothSizesOfANumberCountTowardTheBuffer) {
  inproc::Game g;
  g.dir.write("3.txt", std::string(3000, 'a'));
  g.dir.write("03.txt", std::string(5000, 'b'));
  ASSERT_EQ(g.load().status, 0);
  const Engine& e = g.engine();
  // The size is 10048 although 03.txt is not read. Whoever changes the size calculation must keep
  // the execution area inside it.
  EXPECT_EQ(e.script.buffer.size(), 3000u + 5000u + 2048u);
  EXPECT_EQ(script_text(e), newlines(3) + std::string(3000, 'a') + newlines(97));
  // The text is 3 + 3000 + 97 = 3100 bytes long, so the two checks place exec_area between 3612
  // and 8512: at least 512 bytes behind the text and 1536 before the end of the buffer.
  EXPECT_GE(e.script.exec_area, e.script.length + 512);
  EXPECT_LE(static_cast<std::size_t>(e.script.exec_area) + 1536, e.script.buffer.size());
}

TEST(ScriptSource, FileEndTable) {
  inproc::Game g;
  g.dir.write("0.txt", "AB");
  g.dir.write("2.txt", "C");
  ASSERT_EQ(g.load().status, 0);
  const Engine& e = g.engine();
  // An entry is the offset of the newline that closes its file. The text begins "AB\n\nC\n", so
  // the absent file 1 ends at 3, directly on its own newline, and file 2 ends at 5.
  EXPECT_EQ(e.script.file_end[0], 2);
  EXPECT_EQ(e.script.file_end[1], 3);
  EXPECT_EQ(e.script.file_end[2], 5);
  EXPECT_EQ(e.script.file_end[99], e.script.length - 1);

  inproc::Game s;
  s.dir.write("tarvek.dat", scrambled("x\ny", 0x84));
  ASSERT_EQ(s.load().status, 0);
  // A tarvek file has no numbered parts: entries 0 to 98 stay 0 and the last one alone lies beyond
  // the text.
  for (int i = 0; i < 99; ++i) EXPECT_EQ(s.engine().script.file_end[i], 0) << i;
  EXPECT_EQ(s.engine().script.file_end[99], 16777215);
}

// A directory that holds other files but no script must give a reported error with status 2, not
// an empty script.
TEST(ScriptSource, NoScriptAtAllIsReported) {
  inproc::Game g;
  g.dir.write("readme.txt", "not a script");
  auto r = g.load();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("エラー\nスクリプトファイルが見つかりません。"), std::string::npos) << r.err;
}

TEST(ScriptSource, BuiltInLuaScriptWhenTheLuaLibraryIsPresent) {
  inproc::Game g;
  // An empty file will do, since the loader goes by the presence of the library.
  g.dir.write("dll/zplua.dll", "");
  g.dir.write("system.lua", "--mode800,value500\nfunction ZPCOM_main() end\n");
  ASSERT_EQ(g.load().status, 0);
  const Engine& e = g.engine();
  const std::string text = "*define\ndeletemenu\nluasub main\ngame\n*start\nmain\n";
  EXPECT_TRUE(e.script.builtin_lua);
  // The length is one more than the text compared below, so the two are checked separately. Screen
  // size and boundary come from the first line of system.lua, where -- stands in place of the
  // semicolon.
  EXPECT_EQ(e.script.length, static_cast<std::int32_t>(text.size() + 1));
  EXPECT_EQ(std::string(e.script.buffer.data(), text.size()), text);
  EXPECT_EQ(e.shell.screen_width, 800);
  EXPECT_EQ(e.vars.global_boundary, 500);

  // system.lua saved with a byte-order mark keeps its header.
  inproc::Game m;
  m.dir.write("dll/zplua.dll", "");
  // Without dropping the mark, the line would not begin with -- and the width would stay at its
  // default of 640.
  m.dir.write("system.lua", "\xEF\xBB\xBF--mode400\nfunction ZPCOM_main() end\n");
  ASSERT_EQ(m.load().status, 0);
  EXPECT_EQ(m.engine().shell.screen_width, 400);
}

// ---- how files are read

TEST(ScriptSource, TextFilesAreReadInTextModeScrambledFilesByteForByte) {
  // The literal is split because a hex escape takes in as many hex digits as follow it: the a and
  // f of "after" would become part of \x1A.
  const std::string raw = "a\r\nb\rc\r\n\x1A" "after";
  inproc::Game t;
  t.dir.write("0.txt", raw);
  ASSERT_EQ(t.load().status, 0);
  // The first CR LF becomes LF, the lone CR stays, and \x1A ends the file. That makes six
  // characters; the seventh is the newline added after the file.
  EXPECT_EQ(script_text(t.engine()).substr(0, 7), "a\nb\rc\n\n");

  inproc::Game s;
  s.dir.write("tarvek.dat", scrambled(raw, 0x84));
  ASSERT_EQ(s.load().status, 0);
  // In a scrambled file the CRs, the \x1A and the text behind it all remain, followed by the one
  // added newline.
  EXPECT_EQ(script_text(s.engine()), raw + "\n");
}

// The plain definition of text mode, to compare the loader against.
std::string reference_text_mode(const std::string& raw) {
  // A CR is dropped only when an LF follows it directly, so CR CR LF becomes CR LF. Reading stops
  // at the first \x1A.
  std::string out;
  for (std::size_t i = 0; i < raw.size() && raw[i] != '\x1A'; ++i)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) out.push_back(raw[i]);
  return out;
}

TEST(ScriptSource, TextModeHoldsAcrossLargeFiles) {
  // Megabytes of a, CR, LF and CR LF in a fixed pseudo-random order, so that
  // every kind of pair meets every place where the file is read in pieces.
  // Files are read 256 KB at a time: a CR LF and a lone CR straddle the
  // first two boundaries, CR CR LF the third.
  const std::size_t kPiece = 256 * 1024;
  // The filler lengths set the positions. The first CR is the last byte of piece one and its LF
  // the first of piece two. The lone CR is the last byte of piece two. Of CR CR LF, both CRs end
  // piece three and the LF opens the next, so a loader that forgets a pending CR between pieces
  // fails here.
  std::string raw = std::string(kPiece - 1, 'a') + "\r\n";
  raw += std::string(2 * kPiece - 1 - raw.size(), 'b') + "\rb";
  raw += std::string(3 * kPiece - 2 - raw.size(), 'c') + "\r\r\n";
  std::uint32_t seed = 12345;
  while (raw.size() < (3u << 20)) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform. The
    // pick below uses the upper bits because the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    static const char* const kPieces[] = {"a", "\r", "\n", "\r\n", "bc"};
    raw += kPieces[(seed >> 16) % 5];
  }
  // The second file has the same text again behind \x1A; all of that must be dropped, so both
  // files give the same script.
  for (const std::string& file : {raw, raw + "\x1A" + raw}) {
    inproc::Game g;
    g.dir.write("0.txt", file);
    ASSERT_EQ(g.load().status, 0);
    const std::string expected = reference_text_mode(file) + newlines(100);
    const std::string got = script_text(g.engine());
    ASSERT_EQ(got.size(), expected.size());
    // Compared through EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(got == expected);
  }
}

// The word must stand in lower case at the very start of some line; what follows it on that line
// does not matter.
TEST(ScriptSource, ConfigFileSwitchesCdFadeOff) {
  const std::pair<const char*, bool> cases[] = {
      {"cdfadeoff\n", true}, {"x\r\ncdfadeoff now\r\n", true}, {"CDFADEOFF\n", false},
      {" cdfadeoff\n", false}, {"", false}};
  for (const auto& [text, expected] : cases) {
    inproc::Game g;
    g.dir.script("*define\ngame\n*start\nend\n");
    g.dir.write("config.txt", text);
    g.run();
    EXPECT_EQ(g.engine().script.cd_fade_off, expected) << text;
  }
}

// ---- the header line

struct HeaderCase {
  // The values that hold without a header are 640 by 480 and a boundary of 200.
  const char* first_line;
  int width, height, boundary;
};

// Blanks and line ends may come before the semicolon, but other text may not. A value is read
// straight after the semicolon or after a comma, so ";mode800value500" sets the mode and leaves
// the boundary at 200. A value without digits counts as 0.
TEST(ScriptHeader, ModeAndGlobalBoundary) {
  const HeaderCase cases[] = {
      {";mode800", 800, 600, 200},
      {";mode400", 400, 300, 200},
      {";mode320", 320, 240, 200},
      {";mode640", 640, 480, 200},
      {";mode640,value300", 640, 480, 200},
      {";value300", 640, 480, 300},
      {";mode800,value500", 800, 600, 500},
      {";mode400,value0", 400, 300, 0},
      {";mode800value500", 800, 600, 200},
      {" \t\r\n; \tmode400", 400, 300, 200},
      {"mode800", 640, 480, 200},
      {"x;mode800", 640, 480, 200},
      {";value4094", 640, 480, 4094},
      {";valuex", 640, 480, 0},
  };
  for (const HeaderCase& c : cases) {
    inproc::Game g;
    g.dir.write("0.txt", std::string(c.first_line) + "\n*define\n");
    ASSERT_EQ(g.load().status, 0) << c.first_line;
    EXPECT_EQ(g.engine().shell.screen_width, c.width) << c.first_line;
    EXPECT_EQ(g.engine().shell.screen_height, c.height) << c.first_line;
    EXPECT_EQ(g.engine().vars.global_boundary, c.boundary) << c.first_line;
  }
}

// 4094 is accepted among the header cases above, so 4095 is the first number refused. A negative
// number gets the same message.
TEST(ScriptHeader, BoundaryOutsideTheVariablesIsRefused) {
  // 4294967596 would wrap round to 300 in a 32-bit atoi.
  for (const char* line : {";value4095", ";mode800,value99999", ";value-1", ";value4294967596"}) {
    inproc::Game g;
    g.dir.write("0.txt", std::string(line) + "\n*define\n");
    auto r = g.load();
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.err.find("エラー\nグローバル変数設定に与える数字が大きすぎます。"), std::string::npos)
        << line << r.err;
  }
}

// ---- labels

TEST(Labels, NamesAndOffsets) {
  // Each row: the script, the label, the text that its offset points at.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"*Start   \nnext line", "start", "next line"},
      {"*a  goto *b\n", "a", "goto *b"},
      {"*a\t;note\n", "a", ";note"},
      {"  \t*in_dent\nx", "in_dent", "x"},
      {"*L1_2x\n\nx", "l1_2x", "\nx"},
      {"*w\r x", "w", "\r x"},  // a CR is no blank
  };
  // Names are stored in lower case. The offset skips the blanks after the name and then at most
  // one newline: "*Start   \n" points at the next line, while "*L1_2x\n\nx" points at the second
  // newline.
  for (const auto& [script, name, at] : cases) {
    inproc::Game g;
    g.dir.write("0.txt", script);
    ASSERT_EQ(g.load().status, 0) << script;
    const Engine& e = g.engine();
    ASSERT_EQ(e.script.labels.entries.size(), 1u) << script;
    EXPECT_EQ(e.script.labels.entries[0].name, name) << script;
    EXPECT_EQ(std::string(e.script.ptr(e.script.labels.entries[0].offset), std::strlen(at)), at)
        << script;
  }
}

// Blanks alone may come before the asterisk. The CR before *no2 is not one, so that line holds no
// label. The last label counts although no newline ends its line in the file.
TEST(Labels, OnlyLineStartsHoldLabels) {
  inproc::Game g;
  g.dir.write("0.txt", "text *no\n\r*no2\n;*no3\n*yes\n\"*no4\"\n*also");
  ASSERT_EQ(g.load().status, 0);
  const auto& entries = g.engine().script.labels.entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "yes");
  EXPECT_EQ(entries[1].name, "also");
}

// Names are compared in lower case, so *A and *a collide. The error already comes while loading,
// before any command runs.
TEST(Labels, DuplicateNamesInAnyCaseAreReported) {
  inproc::Game g;
  g.dir.write("0.txt", "*define\n*A\nx\n*a\n");
  auto r = g.load();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("エラー\nラベル*aの多重定義です。"), std::string::npos) << r.err;
}

// Checks both sides of the limit: exactly 10000 labels load, and one more makes the load fail.
TEST(Labels, TenThousandFitAndTheNextIsRefused) {
  std::string script;
  for (int i = 0; i < 10000; ++i) script += "*l" + std::to_string(i) + "\n";
  inproc::Game fits;
  fits.dir.write("0.txt", script);
  ASSERT_EQ(fits.load().status, 0);
  EXPECT_EQ(fits.engine().script.labels.entries.size(), 10000u);

  inproc::Game over;
  over.dir.write("0.txt", script + "*one_more\n");
  auto r = over.load();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("エラー\nラベルが5000を超えました。"), std::string::npos) << r.err;
}

TEST(Labels, JumpsFindTheLabelThroughTheIndexInAnyCase) {
  std::string script;
  // Each label is followed by a line with its own number, so the text at the cursor shows which
  // label a jump reached.
  for (int i = 0; i < 5000; ++i) script += "*l" + std::to_string(i) + "\n;" + std::to_string(i) + "\n";
  inproc::Game g;
  g.dir.write("0.txt", script);
  auto r = g.load([](Engine& e) {
    // The name is given in a different case from the script; the cursor must land on the line
    // after the label, and the jump must also log the label as visited.
    core::jump_to_label(e, "L4321");
    EXPECT_EQ(std::string(e.script.ptr(e.script.cursor), 6), ";4321\n");
    EXPECT_TRUE(persistence::label_logged(e, "l4321"));
    EXPECT_EQ(e.script.labels.entries[4321].name, "l4321");  // script order kept
    // Comes last in the callback because the missing label ends the load with status 2. The
    // message repeats the name as it was passed in, capital included.
    core::jump_to_label(e, "Nowhere");
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ラベルエラー\nラベル*Nowhereは存在しません"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
