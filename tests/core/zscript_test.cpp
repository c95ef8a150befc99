// tools/zscript scrambles a script into tarvek.dat / tarvek.zat and back;
// the engine runs what it makes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// Runs the script scrambler as a child process and judges it by its exit status and the bytes it
// writes, then has the engine play the scrambled file. The tests keep their files in temporary
// folders, and a failed scramble ends the test at once because later steps read its output. The
// result is the exit status, or -1 when the shell did not exit normally, which no real status can
// equal.
int zscript(const std::string& args) {
  int raw = std::system((testkit::tool("zscript") + " " + args + " 2>/dev/null").c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Zscript, RoundTripAndRunAsScrambledScript) {
  // CR LF and 0x1A must survive: scrambled scripts are not read in text mode.
  const std::string plain = testkit::sjis("*define\r\ngame\n*start\n文字@\nend\n\x1A");
  for (const char* name : {"tarvek.dat", "tarvek.zat", "TARVEK.ZAT"}) {
    // Fresh folders for each name leave the scrambled file as the only script in the game folder,
    // so the engine must find it under that very name.
    testkit::TempDir work, game;
    work.write("plain.txt", plain);
    ASSERT_EQ(zscript("scramble " + work.file("plain.txt") + " " + game.file(name)), 0) << name;
    std::string scrambled = game.read(name);
    // Scrambling works byte for byte, so a changed length would mean that line ends were converted
    // or the data was cut at 0x1A.
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    ASSERT_EQ(zscript("unscramble " + game.file(name) + " " + work.file("back.txt")), 0) << name;
    EXPECT_EQ(work.read("back.txt"), plain) << name;

    auto r = testkit::run_zephel(game, "wait 1000\nclick 1 1\n");
    EXPECT_EQ(r.status, 2) << name << r.err;  // the CR after *define starts a text line
    EXPECT_NE(r.err.find("*defineブロックには、表示文はおけません。"), std::string::npos) << r.err;
  }
}

TEST(Zscript, ScrambledGameRunsToItsEnd) {
  testkit::TempDir work, game;
  work.write("plain.txt", testkit::sjis("*define\ngame\n*start\n文字@\nend\n"));
  ASSERT_EQ(zscript("scramble " + work.file("plain.txt") + " " + game.file("tarvek.dat")), 0);
  auto r = testkit::run_zephel(game, "wait 1000\nclick 1 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, std::vector<std::string>{"文字"});
}

TEST(Zscript, KeysAndUsage) {
  testkit::TempDir work;
  work.write("in", "AB");
  // The key is XORed into each byte: 0x41 ^ 1 = 0x40 turns A into @, and 0x42 ^ 1 = 0x43 turns B
  // into C.
  ASSERT_EQ(zscript("scramble --key 1 " + work.file("in") + " " + work.file("out")), 0);
  EXPECT_EQ(work.read("out"), "@C");
  ASSERT_EQ(zscript("scramble " + work.file("in") + " " + work.file("x.dat")), 0);
  EXPECT_EQ(work.read("x.dat"), std::string("\xC5\xC6"));  // 0x84
  ASSERT_EQ(zscript("scramble --key 0x84 " + work.file("in") + " " + work.file("hex")), 0);
  EXPECT_EQ(work.read("hex"), std::string("\xC5\xC6"));
  // A key must fit one byte and be a number to its last character: 256 is one too many, and 12z
  // must not pass as 12.
  for (const char* key : {"256", "-1", "x", "12z"})
    EXPECT_NE(zscript(std::string("scramble --key ") + key + " " + work.file("in") + " " + work.file("bad")), 0) << key;
  EXPECT_NE(zscript("scramble"), 0);
  EXPECT_NE(zscript("mangle " + work.file("in") + " " + work.file("out")), 0);
  EXPECT_NE(zscript("scramble " + work.file("missing") + " " + work.file("out")), 0);
}

}  // namespace
}  // namespace zephel
