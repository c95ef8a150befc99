// --audit counts every command position the run loop would dispatch and
// lists the words that are no command at all, without running the game.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "core/commands.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

// Runs the program with --audit on small games and compares its counts with the command positions
// in each script. audit() starts the binary, reads its printed report back and sorts the lines
// into an Audit, which the tests then compare field by field. The first test needs a command that
// is not built yet and takes it from the command table through unbuilt_command, so it skips itself
// once there is none.
struct Audit {
  int status = -1;
  std::map<std::string, int> not_built;  // word -> count
  std::string summary;                   // "N commands not built yet, M partly built"
  std::map<std::string, int> unknown;
  std::map<std::string, std::string> first;  // unknown word -> "0.txt:5"
  std::string unknown_summary;
  std::string out;
};

Audit audit(const testkit::TempDir& game) {
  // Standard error goes into the same file, so the failure messages that print a.out show
  // everything the program said.
  std::string cmd = std::string(ZEPHEL_BINARY) + " --audit " + game.path() + " > " +
                    game.file("audit.txt") + " 2>&1";
  Audit a;
  int raw = std::system(cmd.c_str());
  // A program ended by a signal has no exit status; it becomes -1, which no normal exit can give.
  a.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  a.out = game.read("audit.txt");
  std::istringstream in(a.out);
  bool unknown_section = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string word, count;
    // Splits every line as if it were a table row. For summary lines and the heading the two words
    // are not used.
    w >> word >> count;
    // The summaries must be recognised before the rows: in "0 commands not built yet, 0 partly
    // built" the second word is "commands", and std::stoi would throw on it. The heading "unknown
    // words" then switches the rows after it from not_built to unknown.
    if (line.find("commands not built yet,") != std::string::npos) a.summary = line;
    else if (line.find("unknown command words") != std::string::npos) a.unknown_summary = line;
    else if (line.rfind("unknown words", 0) == 0) unknown_section = true;
    else if (line.empty()) continue;
    else if (unknown_section) {
      a.unknown[word] = std::stoi(count);
      std::string at, place;
      // Reads "first" and then "at" into the same variable to step over them, so that place gets
      // the file and line.
      w >> at >> at >> place;  // "first at 0.txt:5"
      a.first[word] = place;
    } else {
      a.not_built[word] = std::stoi(count);
    }
  }
  return a;
}

// A command not built yet, whichever it is now.
std::string unbuilt_command() {
  // Phase::Any matters because the scripts use the word after `game`, where a command bound to the
  // define block would not fit.
  for (const CommandInfo& c : core::all_commands())
    if (c.status == Status::NotBuilt && c.phase == Phase::Any) return std::string(c.name);
  return "";
}

TEST(Audit, CountsEveryCommandPosition) {
  const std::string t = unbuilt_command();
  if (t.empty()) GTEST_SKIP() << "every command is built";
  const struct {
    const char* what;
    std::string define, body;  // UTF-8 lines
    int count;                 // of t
  } cases[] = {
      {"after an if", "", "if %1 == 1 " + t + " 1", 1},
      {"after a notif and a ':'", "", "notif %1 == 1 && $1 == \"a:b\" " + t + " 1 : " + t + " 2", 2},
      {"after a label on its line", "", "*lbl:" + t + " 1\n*lbl2 " + t, 2},
      {"if inside an if", "", "if %1 = 1 if [%2+1] > ?1[0] " + t, 1},
      {"not in a comment or text", "", "wait 1 ;" + t + "\nあ:" + t + "\n\"" + t + "\"", 0},
      {"not after a wait mark of plain text", "", "あ@" + t, 0},
      {"after a wait mark with textgosub", "textgosub *t", "あ@" + t + " 1\\" + t, 2},
      {"after a tag with pretextgosub", "pretextgosub *t", "[name]" + t, 1},
  };
  for (const auto& c : cases) {
    testkit::TempDir game;
    // The array ?1 is declared for the case that compares with ?1[0]; the define lines of the case
    // come after it, still before `game`.
    game.script("*define\ndim ?1[1]\n" + c.define + "\ngame\n*start\n" + c.body + "\nend\n");
    Audit a = audit(game);
    ASSERT_EQ(a.status, 0) << c.what << "\n" << a.out;
    // For a word missing from the report, operator[] yields 0, so the cases that expect no
    // position need no special check.
    EXPECT_EQ(a.not_built[t], c.count) << c.what << "\n" << a.out;
    EXPECT_TRUE(a.unknown.empty()) << c.what << "\n" << a.out;
    // The summary counts different commands, not positions: a case with two uses of t still says
    // 1.
    EXPECT_EQ(a.summary, std::to_string(c.count > 0 ? 1 : 0) + " commands not built yet, 0 partly built")
        << c.what << "\n" << a.out;
    EXPECT_EQ(a.unknown_summary, "0 unknown command words") << c.what;
  }
}

TEST(Audit, ListsUnknownWordsApart) {
  testkit::TempDir game;
  game.script(
      "*define\ndefsub mycmd\ngame\n*start\n"
      "wiat 100\n"                       // misspelt
      "if %1 == 0 foo_bar 1 : foo_bar\n"  // foreign
      "_mycmd : mycmd 1 : vhello : dvbye : mvsong\n"
      "end\n*mycmd\nreturn\n");
  Audit a = audit(game);
  ASSERT_EQ(a.status, 0) << a.out;
  // foo_bar counts twice, after the condition and after the ':'. mycmd is declared by defsub, so
  // its plain use is known, but the leading '_' passes over declared commands and leaves an
  // unknown word. The words starting with v, dv and mv are taken as voices and are not listed.
  EXPECT_EQ(a.unknown, (std::map<std::string, int>{{"foo_bar", 2}, {"mycmd", 1}, {"wiat", 1}})) << a.out;
  EXPECT_EQ(a.first["wiat"], "0.txt:5") << a.out;
  EXPECT_EQ(a.first["foo_bar"], "0.txt:6") << a.out;
  EXPECT_EQ(a.first["mycmd"], "0.txt:7") << a.out;
  EXPECT_EQ(a.unknown_summary, "3 unknown command words") << a.out;
  EXPECT_EQ(a.summary, "0 commands not built yet, 0 partly built") << a.out;
}

}  // namespace
}  // namespace zephel
