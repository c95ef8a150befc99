// Outside programs: `shell` opens only web and mail addresses (headless: it
// says what it would open), `winexec` runs a program of the game folder only
// with --allow-plugins and waits for its resume or end signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// A shell script inside the game folder, executable.
void program(const testkit::TempDir& game, const std::string& name, const std::string& body) {
  // The first line names the interpreter, so the file can be started directly as a program.
  game.write(name, "#!/bin/sh\n" + body);
  std::filesystem::permissions(game.file(name), std::filesystem::perms::owner_all);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

struct ShellCase {
  const char* address;
  bool opened;
};

TEST(Programs, ShellOpensOnlyWebAndMailAddresses) {
  const ShellCase cases[] = {
      {"https://example.org/page?a=1", true},
      {"http://example.org/", true},
      {"HTTPS://example.org/", true},
      {"mailto:someone@example.org", true},
      {"file:///etc/passwd", false},
      {"tool.sh", false},           // an executable of the game folder
      {"/bin/sh", false},
      {"readme.txt", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  // One folder serves all the addresses and only its script is rewritten, so a single look for
  // ran.txt after the loop covers every case.
  testkit::TempDir game;
  program(game, "tool.sh", "touch ran.txt\n");
  for (const ShellCase& c : cases) {
    game.script(std::string("*define\ngame\n*start\nshell \"") + c.address + "\"\nmov %1, 1\nend\n");
    auto r = testkit::run_zephel(game);
    EXPECT_EQ(r.status, 0) << c.address << "\n" << r.err;
    EXPECT_EQ(r.num(1), 1) << c.address;  // the script goes on either way
    std::string opened = std::string("shell: would open ") + c.address + " with xdg-open\n";
    std::string refused = std::string("shell: \"") + c.address + "\" not opened";
    // Both messages are checked for every address: exactly one must be there, and the table says
    // which. For readme.txt the first is absent and the second present.
    EXPECT_EQ(r.err.find(opened) != std::string::npos, c.opened) << c.address << "\n" << r.err;
    EXPECT_EQ(r.err.find(refused) != std::string::npos, !c.opened) << c.address << "\n" << r.err;
  }
  EXPECT_FALSE(game.exists("ran.txt"));
}

TEST(Programs, WinexecRefusedWithoutAllowPlugins) {
  testkit::TempDir game;
  // If it did run, it would leave ran.txt behind and signal its parent, so a wrong start shows up
  // as a file and not as a hang.
  program(game, "tool.sh", "touch ran.txt\nkill -USR1 $PPID\n");
  game.script("*define\ngame\n*start\nwinexec \"tool.sh\", 1\nwinexec \"tool.sh\", 1\nmov %1, 1\nend\n");
  auto r = testkit::run_zephel(game, testkit::RunLimits{20, 0});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  // The script asks twice for the same program, but the message must come only once.
  EXPECT_EQ(count(r.err, "winexec: the game wanted to start \"tool.sh\"; programs start only with --allow-plugins\n"), 1u)
      << r.err;
  EXPECT_FALSE(game.exists("ran.txt"));
}

struct WinexecCase {
  const char* name;
  const char* line;     // the command line given to winexec
  int wait;
  int status;
  std::int64_t after;   // %1 after the command (set by the line after it)
  const char* written;  // what the program wrote to out.txt; null: it never ran
  const char* err;      // a text standard error must hold, or null
};

TEST(Programs, WinexecStartsAProgramOfTheGameFolder) {
  // The refused rows still expect %1 to be 1: a refusal is a message, and the script goes on with
  // its next line.
  const WinexecCase cases[] = {
      {"resumes on SIGUSR1", "resume.sh one two", 1, 0, 1, "one two\n", nullptr},
      {"ends the game on SIGUSR2", "finish.sh", 1, 0, 0, "finish\n", nullptr},
      {"goes on without waiting", "quiet.sh x", 0, 0, 1, nullptr, nullptr},
      {"any letter case", "RESUME.SH up", 1, 0, 1, "up\n", nullptr},
      {"not executable", "plain.sh", 1, 0, 1, nullptr, "winexec: \"plain.sh\" names no program inside the game folder"},
      {"outside the folder", "/bin/true", 1, 0, 1, nullptr, "winexec: \"/bin/true\" names no program inside the game folder"},
      {"leaving the folder", "../resume.sh", 1, 0, 1, nullptr, "names no program inside the game folder"},
      {"empty command line", "", 1, 0, 1, nullptr, "names no program inside the game folder"},
      {"a link leading out", "away.sh", 1, 0, 1, nullptr, "names no program inside the game folder"},
  };
  for (const WinexecCase& c : cases) {
    // A new folder for each row, so an out.txt left by one cannot satisfy the next.
    testkit::TempDir game;
    // The file is written before the signal, so it is complete when the game resumes. "$@" holds
    // the arguments: `resume.sh one two` writes "one two".
    program(game, "resume.sh", "echo \"$@\" > out.txt\nkill -USR1 $PPID\n");
    // This one sends no signal, so it suits only the row that does not wait.
    program(game, "quiet.sh", "echo \"$@\" > out.txt\n");
    // SIGUSR2 ends the game before the line after winexec, which is why that row expects %1 to be
    // 0 with status 0.
    program(game, "finish.sh", "echo finish > out.txt\nkill -USR2 $PPID\n");
    // The link lies in the folder and its target is a real program, so the refusal can only come
    // from where it leads.
    std::filesystem::create_symlink("/bin/true", game.file("away.sh"));
    // Written directly and not through program(), so it never gets the permission to execute.
    game.write("plain.sh", "#!/bin/sh\necho plain > out.txt\nkill -USR1 $PPID\n");
    game.script(std::string("*define\ngame\n*start\nwinexec \"") + c.line + "\", " + std::to_string(c.wait) +
                "\nmov %1, 1\nend\n");
    auto r = testkit::run_zephel(game, testkit::RunLimits{20, 0}, {}, {"--allow-plugins"});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_EQ(r.num(1), c.after) << c.name;
    // A missing out.txt is compared as "", which fails with a readable message.
    if (c.written) EXPECT_EQ(game.exists("out.txt") ? game.read("out.txt") : "", c.written) << c.name;
    // When the game does not wait, the program may or may not have written its file by now, so
    // only waiting rows can claim that it is absent.
    if (!c.written && c.wait) EXPECT_FALSE(game.exists("out.txt")) << c.name;
    if (c.err) EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << "\n" << r.err;
  }
}

// The wave player is stopped before the program starts.
TEST(Programs, WinexecStopsTheWavePlayer) {
  // WAV numbers are stored low byte first, whatever the machine: u32(1600), or 0x640, gives 40 06
  // 00 00.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const std::string data(1600, '\0');
  // A plain PCM file: one channel, 8000 samples a second, two bytes each, so 16000 bytes a second
  // and 1600 bytes for a tenth of a second. The first size counts what follows it: 36 bytes of
  // headers plus the data.
  std::string wav = "RIFF" + u32(36 + 1600) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) +
                    u16(2) + u16(16) + "data" + u32(1600) + data;
  testkit::TempDir game;
  game.write("loop.wav", wav);
  program(game, "resume.sh", "kill -USR1 $PPID\n");
  // The run's end stops it too, so the program runs long before that end.
  game.script("*define\ngame\n*start\nwaveloop \"loop.wav\"\nwinexec \"resume.sh\", 1\nwait 100000\nend\n");
  auto r = testkit::run_zephel(game, testkit::RunLimits{20, 0}, {},
                               {"--allow-plugins", "--audio-log", game.file("audio.log")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = game.read("audio.log");
  // The first stop is the one that matters, as a later one may come from the end of the run.
  std::size_t stop = log.find(" stop wave");
  ASSERT_NE(stop, std::string::npos) << log;
  std::size_t line = log.rfind('\n', stop);
  // Cuts out the part of the log line before " stop wave", which starts with the time. On the
  // first line rfind finds no newline, and the cut starts at 0.
  std::string when = log.substr(line == std::string::npos ? 0 : line + 1, stop - (line == std::string::npos ? 0 : line + 1));
  // The script waits 100000 after the program returns, so a stop caused by the end of the run
  // could not come earlier than that.
  EXPECT_LT(std::stoll(when), 100000) << log;
}

}  // namespace
}  // namespace zephel
