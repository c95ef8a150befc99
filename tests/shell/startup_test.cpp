/*
 * Checks what start-up leaves behind: the order of its steps, the settings of the define block,
 * the support libraries, the instance lock and the errors that stop a run. Tests that need the
 * engine's fields go through ShellGame and read them after the run. The others go through
 * run_script or run_zephel and judge the exit status, the error text, the script's variables or a
 * file the game wrote.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "shell_rig.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using shell_test::ShellGame;
using testkit::run_script;

// Merges neighbours only: a, a, b, a becomes a, b, a. A step that comes back later in the log
// therefore still shows and breaks the expected order.
std::vector<std::string> without_repeats(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& s : log)
    if (out.empty() || out.back() != s) out.push_back(s);
  return out;
}

TEST(StartUp, StepsRunInOrder) {
  ShellGame g;
  ASSERT_EQ(g.run("*define\ngame\n*start\nend\n"), 0) << g.err();
  std::vector<std::string> want = {
      "instance", "window", "support libraries", "config", "defaults", "script",
      "variables", "globals", "labels", "define", "fonts", "environment", "show",
      "reset", "run", "end", "shutdown"};
  EXPECT_EQ(without_repeats(g.log()), want);
}

TEST(StartUp, DefineBlockSeesTheHeaderScreenSize) {
  // The script fixes the screen size before the define block runs.
  auto r = run_script(";mode800\n*define\ngetwindowsize %300,%301\ngame\n*start\nend\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The header's mode800 stands for 800 x 600, and the define block already reads it, ahead of
  // `game`.
  EXPECT_EQ(r.num(300), 800);
  EXPECT_EQ(r.num(301), 600);
}

TEST(StartUp, GetwindowsizeNeedsIntegerVariables) {
  // $0 is a string variable where a number variable is wanted, which is reported as a syntax error
  // with status 2.
  auto r = run_script("*define\ngame\n*start\ngetwindowsize $0,%1\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("構文エラー"), std::string::npos) << r.err;
}

TEST(StartUp, MissingStartIsTheLabelReport) {
  auto r = run_script("*define\ngame\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ラベル*startは存在しません"), std::string::npos) << r.err;
}

TEST(StartUp, SupportLibrariesAreFoundByTheirFileNames) {
  struct Case {
    std::vector<const char*> files;
    sound::LibraryMode ogg;
    bool png;
  };
  // A name counts in the dll folder or beside the script, and in capitals too. zpogg2 gives Full
  // and zpogg gives Basic, even with oggdec next to it; oggdec alone gives the same Decoder mode
  // as no file at all.
  const Case cases[] = {
      {{}, sound::LibraryMode::Decoder, false},
      {{"dll/zpogg2.dll", "dll/zppng.dll"}, sound::LibraryMode::Full, true},
      {{"ZPOGG2.DLL"}, sound::LibraryMode::Full, false},
      {{"zpogg.dll", "oggdec.dll", "zppng.dll"}, sound::LibraryMode::Basic, true},
      {{"oggdec.dll"}, sound::LibraryMode::Decoder, false},
  };
  for (const Case& c : cases) {
    ShellGame g;
    // The files are empty, so nothing but the name can decide the mode.
    for (const char* f : c.files) g.dir.write(f, "");
    ASSERT_EQ(g.run("*define\ngame\n*start\nend\n"), 0) << g.err();
    EXPECT_EQ(g.engine().sound.library, c.ogg) << (c.files.empty() ? "none" : c.files[0]);
    EXPECT_EQ(g.engine().graphics.png_library, c.png);
  }
}

TEST(StartUp, SecondInstanceIsRefusedAndTheFirstKeepsItsLock) {
  testkit::TempDir work;
  std::string lock = work.file("MutexDesu2.lock");
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // An flock belongs to the open file, so holding it here plays the part of a running game until
  // it is unlocked below.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // the first instance
  ::setenv("ZEPHEL_INSTANCE_LOCK", lock.c_str(), 1);
  auto refused = run_script("*define\ngame\n*start\nend\n");
  ::flock(fd, LOCK_UN);
  ::close(fd);
  // The lock file is still on the disk; a run is refused for a held lock, not for a file that
  // exists.
  auto alone = run_script("*define\ngame\n*start\nend\n");
  ::setenv("ZEPHEL_INSTANCE_LOCK", "off", 1);
  auto off = run_script("*define\ngame\n*start\nend\n");
  ::unsetenv("ZEPHEL_INSTANCE_LOCK");
  // Checked after all three runs, when the variable is already removed from the environment for
  // later tests.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("起動エラー\n同時に二つ実行しないでください"), std::string::npos)
      << refused.err;
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(off.status, 0) << off.err;
}

TEST(StartUp, DefineOnlySettingsReachTheirOwners) {
  ShellGame g;
  ASSERT_EQ(g.run("*define\nenglish\nctrlalt\nusewheel\nuseescspc\nmode_kanade\nmode_saya\n"
                  "mode_wave_demo\nnodv\njpegmode\nmode_ext\nmaxkaisoupage 5\n"
                  "versionstr \"一行目\",\"二行目\"\ndllfont \"myfont.dll\"\ngame\n*start\nend\n"),
            0)
      << g.err();
  Engine& e = g.engine();
  EXPECT_TRUE(e.text.english_mode);
  EXPECT_TRUE(e.input.ctrl_alt);
  EXPECT_TRUE(e.input.use_wheel);
  EXPECT_TRUE(e.input.use_esc_spc);
  EXPECT_TRUE(e.input.mode_kanade);
  EXPECT_TRUE(e.graphics.mode_saya);
  EXPECT_TRUE(e.sound.wave_demo);
  EXPECT_TRUE(e.sound.quiet_voices);
  EXPECT_TRUE(e.graphics.jpeg_mode);
  EXPECT_EQ(e.text.log_page_limit, 5);
  // The engine's strings are turned into UTF-8 before they are compared with this file's literals.
  EXPECT_EQ(testkit::utf8(e.shell.version_line1), "一行目");
  EXPECT_EQ(testkit::utf8(e.shell.version_line2), "二行目");
  EXPECT_TRUE(e.text.font_dll);
  EXPECT_EQ(e.text.font_dll_name, "myfont.dll");
}

TEST(StartUp, CreatedummyWritesAWhiteBmpWithTheName) {
  testkit::TempDir game;
  game.script("*define\ncreatedummy \"dummy.bmp\"\ngame\n*start\nend\n");
  auto r = testkit::run_zephel(game);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bmp = game.read("dummy.bmp");
  // 54 bytes of headers, then 480 rows of 640 x 3 = 1920 bytes. 1920 divides by four, so the rows
  // have no padding: 921654 bytes in all.
  ASSERT_EQ(bmp.size(), 54u + 640u * 3u * 480u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // The top-left corner is white; the row band at y = 180.. holds black ink.
  auto pixel = [&](int x, int y) {
    // BMP rows are stored from the bottom up, so y = 0 is the last row and starts at 54 + 479 x
    // 1920 = 919734. One colour byte is enough to tell white from black; the cast keeps 255 from
    // turning into -1 where char is signed.
    return static_cast<unsigned char>(bmp[54 + static_cast<std::size_t>(479 - y) * 1920 + x * 3]);
  };
  EXPECT_EQ(pixel(0, 0), 255);
  int dark = 0;
  for (int y = 180; y < 280; ++y)
    for (int x = 0; x < 450; ++x) dark += pixel(x, y) < 64;
  // 45000 pixels are looked at; the limit asks for real lettering without fixing the exact shape
  // of the glyphs.
  EXPECT_GT(dark, 1000);
}

}  // namespace
}  // namespace zephel
