// The state files across runs of the real engine: global variables, read
// text and its skip, the name logs, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "persistence/state_files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_zephel;
using testkit::TempDir;

// A click once the text has been drawn, away from the menu bar that a full
// screen shows at the top.
const std::string kClick = "wait 200\nclick 320 240\n";

std::string game(std::string_view define, std::string_view body) {
  return "*define\n" + std::string(define) + "game\n*start\n" + std::string(body);
}

TEST(GlobalSave, GlobalsSurviveTheNextRunOnlyWithGlobalon) {
  const std::string body = "add %199,1\nadd %200,1\nadd %4095,10\nmov $300,\"kept\"\nend\n";
  for (bool on : {true, false}) {
    TempDir dir;
    dir.script(game(on ? "globalon\n" : "", body));
    auto first = run_zephel(dir);
    ASSERT_EQ(first.status, 0) << first.err;
    auto second = run_zephel(dir);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.num(199), 1) << "locals start at 0";
    EXPECT_EQ(second.num(200), on ? 2 : 1);
    EXPECT_EQ(second.num(4095), on ? 20 : 10);
    EXPECT_EQ(second.str(300), "kept");
    EXPECT_EQ(dir.exists("gloval.sav"), on);
    if (on) EXPECT_EQ(dir.read("gloval.sav").size(), 3896u * 5 + 4) << "3896 pairs, one string";
  }
}

TEST(GlobalSave, AnExistingFileIsReadWithoutGlobalon) {
  TempDir dir;
  std::array<std::int32_t, 4096> num{};
  std::array<std::string, 4096> str;
  num[250] = 41;
  str[251] = "from before";
  dir.write("gloval.sav", *persistence::encode_global_save(num, str, 200));
  dir.script(game("", "add %250,1\nend\n"));
  auto r = run_zephel(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(250), 42);
  EXPECT_EQ(r.str(251), "from before");
  auto again = run_zephel(dir);
  EXPECT_EQ(again.num(250), 42) << "not written back without globalon";
}

// definereset reads the global save again; what the run changed is kept,
// so the count goes on instead of starting over for ever.
TEST(GlobalSave, DefineresetKeepsTheRunsGlobalsAndClearsTheLocals) {
  TempDir dir;
  dir.script(game("globalon\n", "add %1,1\nadd %200,1\nif %200 < 3 definereset\nend\n"));
  auto r = run_zephel(dir, std::string_view{}, {"--max-ms", "60000"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(200), 3);
  EXPECT_EQ(r.num(1), 1);
}

// Skip through read text: `systemcall skip` is refused on unread text, and
// skipping stops where the text was never shown.
TEST(ReadText, SkipPassesOnlyTextAlreadyRead) {
  TempDir dir;
  const std::string v1 = game("kidokuskip\nkidokumode 1\n", "systemcall skip\nあ@\nい@\ngoto *tail\n*tail\nend\n");
  dir.script(v1);
  auto unread = run_zephel(dir);
  EXPECT_EQ(unread.status, 3) << "the first run waits at unread text";
  auto first = run_zephel(dir, kClick + kClick);
  ASSERT_EQ(first.status, 0) << first.err;
  // One bit per byte of the script, which ends in a line feed per file slot.
  EXPECT_EQ(dir.read("kidoku.dat").size(), (testkit::sjis(v1).size() + 100) / 8);
  auto skipped = run_zephel(dir);
  EXPECT_EQ(skipped.status, 0) << "read text passes without a click";

  // The script grows: old bits keep the start, the new tail is unread.
  std::string v2 = v1;
  v2.replace(v2.find("goto *tail"), 10, "goto *more");
  v2 += "*more\nう@\nend\n";
  dir.script(v2);
  auto grown = run_zephel(dir);
  EXPECT_EQ(grown.status, 3) << "skipping stops at the new text";
  ASSERT_FALSE(grown.text.empty());
  EXPECT_EQ(grown.text.back(), "う");
  ASSERT_EQ(run_zephel(dir, kClick).status, 0);
  EXPECT_EQ(run_zephel(dir).status, 0);
}

TEST(ReadText, WithoutKidokuskipNothingIsKept) {
  TempDir dir;
  dir.script(game("kidokumode 1\n", "あ@\nend\n"));
  ASSERT_EQ(run_zephel(dir, kClick).status, 0);
  EXPECT_FALSE(dir.exists("kidoku.dat"));
}

std::string bmp_1x1() {
  std::string b = "BM";
  auto le32 = [&b](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>(v >> (8 * k)));
  };
  le32(58), le32(0), le32(54), le32(40), le32(1), le32(1);
  b += std::string("\x01\x00\x18\x00", 4);
  le32(0), le32(4), le32(0), le32(0), le32(0), le32(0);
  b += std::string("\x10\x20\x30\x00", 4);
  return b;
}

std::string scrambled(std::string_view s) {
  std::string out;
  for (char c : s) out.push_back(static_cast<char>(static_cast<unsigned char>(c) ^ persistence::kNameLogKey));
  return out;
}

TEST(NameLogs, TheFileLogIsNormalisedScrambledAndReadAtTheNextStart) {
  TempDir dir;
  dir.write("pic/a.bmp", bmp_1x1());
  dir.script(game("filelog\n", "lsp 1,\"Pic\\a.bmp\",0,0\nlsp 2,\"PIC/A.BMP\",0,0\nend\n"));
  ASSERT_EQ(run_zephel(dir).status, 0);
  // The page indicators of the text history are the first pictures loaded.
  std::string golden = "5\n";
  for (const char* name : {"UONCUR.BMP", "UOFFCUR.BMP", "DONCUR.BMP", "DOFFCUR.BMP", "PIC\\A.BMP"})
    golden += "\"" + scrambled(name) + "\"";
  EXPECT_EQ(dir.read("Zprflog.dat"), golden);
  dir.script(game("filelog\n", "if fchk \"pic/a.bmp\" mov %1,1\nif fchk \"pic/b.bmp\" mov %2,1\nend\n"));
  auto r = run_zephel(dir);
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 0);
}

TEST(NameLogs, ALabelPassedTenTimesIsListedOnce) {
  TempDir dir;
  dir.script(game("labellog\n", "*seen\nadd %1,1\nif %1 < 10 goto *seen\nend\n"));
  ASSERT_EQ(run_zephel(dir).status, 0);
  std::vector<std::string> names = persistence::decode_name_log(dir.read("Zprllog.dat"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "SEEN"), 1) << dir.read("Zprllog.dat");
  EXPECT_EQ(names.front(), "DEFINE");
  dir.script(game("labellog\n", "if lchk *seen mov %1,1\nif lchk *never mov %2,1\nend\n*never\nend\n"));
  auto r = run_zephel(dir);
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 0);
  std::vector<std::string> kept = persistence::decode_name_log(dir.read("Zprllog.dat"));
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "SEEN"), 1) << "still listed once";
}

TEST(NameLogs, WithoutTheirFlagsNoLogIsWritten) {
  TempDir dir;
  dir.write("a.bmp", bmp_1x1());
  dir.script(game("", "lsp 1,\"a.bmp\",0,0\nend\n"));
  ASSERT_EQ(run_zephel(dir).status, 0);
  EXPECT_FALSE(dir.exists("Zprflog.dat"));
  EXPECT_FALSE(dir.exists("Zprllog.dat"));
}

// Whatever bytes the state files hold, the game starts and runs.
TEST(StateFiles, DamagedFilesNeverStopTheGame) {
  const std::string garbage = std::string("\xff\x00\x22\x22\x0a-12\x81", 9);
  const std::vector<std::string> contents = {
      "", "\x01", garbage, std::string(70000, '\x7f'), "99999999999999999999\n\"", "3\n\"\"\"",
      std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8),
  };
  const char* const files[] = {"gloval.sav", "kidoku.dat", "envdata", "Zprflog.dat", "Zprllog.dat"};
  for (const std::string& bytes : contents) {
    TempDir dir;
    for (const char* f : files) dir.write(f, bytes);
    dir.script(game("globalon\nkidokuskip\nkidokumode 1\nfilelog\nlabellog\n", "あ@\nmov %300,7\nend\n"));
    auto r = run_zephel(dir, kClick);
    EXPECT_EQ(r.status, 0) << bytes.size() << r.err;
    EXPECT_EQ(r.num(300), 7);
    auto again = run_zephel(dir, kClick);
    EXPECT_EQ(again.status, 0) << "the files written back read again";
    EXPECT_EQ(again.num(300), 7);
  }
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// A global save past its work area is refused and the old file kept: at the
// end of the run it is said once; in an idle save it is the error report,
// whose shutdown does not report it again.
TEST(GlobalSave, OneTooLargeKeepsTheOldFile) {
  // 3896 globals of 64 bytes each: far past the work area.
  const std::string grow = "mov $300,\"x\"\nfor %1 = 1 to 6\nadd $300,$300\nnext\n"
                           "for %1 = 200 to 4095\nmov $%1,$300\nnext\n";
  struct Case {
    const char* what;
    std::string body;
    const char* input;
    int status;
  } cases[] = {
      {"at the end", grow + "end\n", "", 0},
      {"in an idle save", grow + "あ@\nend\n", "wait 1500\nclick 320 240\n", 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("gloval.sav", "old");
    dir.script(game("globalon\n", c.body));
    auto r = run_zephel(dir, c.input);
    EXPECT_EQ(r.status, c.status) << c.what << r.err;
    std::size_t first = r.err.find("セーブデータが大きすぎます");
    EXPECT_NE(first, std::string::npos) << c.what << r.err;
    EXPECT_EQ(r.err.find("セーブデータが大きすぎます", first + 1), std::string::npos) << c.what << ": said once";
    EXPECT_TRUE(dir.read("gloval.sav") == "old") << c.what;
  }
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// With --save-dir the state files go there and are read from there; the
// game folder is left as it was.
TEST(StateFiles, TheSaveFolderOfTheCommandLineHoldsThem) {
  TempDir dir, saves;
  dir.script(game("globalon\nkidokuskip\nlabellog\n", "add %200,1\nあ@\nend\n"));
  const std::vector<std::string> where = {"--save-dir", saves.path()};
  ASSERT_EQ(run_zephel(dir, kClick, where).status, 0);
  for (const char* f : {"gloval.sav", "kidoku.dat", "envdata", "Zprllog.dat"}) {
    EXPECT_TRUE(saves.exists(f)) << f;
    EXPECT_FALSE(dir.exists(f)) << f;
  }
  EXPECT_EQ(run_zephel(dir, kClick, where).num(200), 2);
}

}  // namespace
}  // namespace zephel
