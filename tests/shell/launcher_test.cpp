// The launcher: started with no game folder and none in the working
// directory, the engine lists the games played (kept where XDG_STATE_HOME
// points) and plays the one picked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::TempDir;

// Inside single quotes the shell takes every character as it is, spaces included. The string
// itself must hold no single quote, since that would end the quoting.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// A file that cannot be opened gives an empty string. The runs rely on this: vars.txt is missing
// when no game got as far as a dump.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct LaunchResult {
  int status = -1;
  std::string err, vars;
};

// Three games, each setting %1 to its number and its own caption; the
// state directory and an empty working directory of their own.
struct LauncherRig {
  // `cwd` stays empty, so a start from there finds no game and shows the launcher. The third game
  // is not part of play_both and serves as the newcomer to the list.
  TempDir state, cwd, work, g1, g2, g3, not_a_game;
  LauncherRig() {
    g1.script("*define\ncaption \"一番目\"\ngame\n*start\nmov %1,1\nend\n");
    g2.script("*define\ncaption \"二番目\"\ngame\n*start\nmov %1,2\nend\n");
    // No caption here, so this game's line in the list ends with an empty caption.
    g3.script("*define\ngame\n*start\nmov %1,3\nend\n");
    not_a_game.write("readme.txt", "no script here");
  }
  std::string games_file() const { return state.file("zephel/games"); }

  // `dir` empty: no game folder on the command line.
  LaunchResult run(const std::string& input, const std::string& dir = "", const std::string& from = "",
          const std::vector<std::string>& extra = {}) {
    work.write("input.txt", input);
    // The cd and the variable belong to the child shell, so the test process keeps its own
    // directory and environment.
    std::string cmd = "cd " + quote(from.empty() ? cwd.path() : from) + " && XDG_STATE_HOME=" +
                      quote(state.path()) + " " + quote(ZEPHEL_BINARY) + " --headless --input " +
                      quote(work.file("input.txt")) + " --dump-vars " + quote(work.file("vars.txt"));
    for (const std::string& a : extra) cmd += " " + quote(a);
    if (!dir.empty()) cmd += " " + quote(dir);
    cmd += " 2>" + quote(work.file("err.txt"));
    // The folder is shared by all runs of a rig. Without the removal, a run that plays nothing
    // would read the variables of the one before.
    std::remove(work.file("vars.txt").c_str());
    int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code; anything but a normal exit becomes -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(work.file("err.txt")),
            slurp(work.file("vars.txt"))};
  }
  // g1 played, then g2: the list is g2, g1.
  void play_both() {
    // A failed ASSERT leaves only this method, and the calling test goes on.
    ASSERT_EQ(run("", g1.path()).status, 0);
    ASSERT_EQ(run("", g2.path()).status, 0);
  }
};

TEST(Launcher, EveryStartOfAGameIsListedMostRecentFirst) {
  LauncherRig rig;
  rig.play_both();
  // Both lines carry the same time, so only their position tells which game was played last.
  EXPECT_EQ(slurp(rig.games_file()),
            "# zephel games played: last played, folder, caption\n"
            "2000-01-01 00:00\t" + rig.g2.path() + "\t二番目\n"
            "2000-01-01 00:00\t" + rig.g1.path() + "\t一番目\n");
}

TEST(Launcher, PicksPlaysForgetsAndAddsDroppedFolders) {
  struct Case {
    const char* name;
    std::string input;
    int played;                       // %1 of the game that ran; 0: none
    std::vector<std::string> listed;  // captions (or folders) in order, after the run
  };
  LauncherRig rig;
  rig.play_both();
  const std::string g3 = rig.g3.path();
  // Each case starts from the list g2, g1 with the first entry picked, so one DOWN reaches g1.
  // ESCAPE leaves the launcher without playing and still gives status 0.
  const Case cases[] = {
      {"Enter plays the first", "key RETURN\n", 2, {"二番目", "一番目"}},
      {"Down, Enter plays the second, which comes first", "key DOWN\nkey RETURN\n", 1, {"一番目", "二番目"}},
      {"a click picks, a second click plays", "click 100 110\nwait 100\nclick 100 110\n", 1, {"一番目", "二番目"}},
      {"Delete forgets the picked one", "key DOWN\nkey DELETE\nkey ESCAPE\n", 0, {"二番目"}},
      {"a dropped folder is added first and picked", "drop " + g3 + "\nkey RETURN\n", 3,
       {"", "二番目", "一番目"}},
      {"a dropped script file adds its folder", "drop " + g3 + "/0.txt\nkey ESCAPE\n", 0,
       {"", "二番目", "一番目"}},
      {"a folder with no game is refused", "drop " + rig.not_a_game.path() + "\nkey ESCAPE\n",
       0, {"二番目", "一番目"}},
  };
  std::string before = slurp(rig.games_file());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs reorder, add and remove entries, so each case gets the original list back. The
    // temporary stream closes at the end of the statement, before the launcher reads the file.
    std::ofstream(rig.games_file(), std::ios::binary) << before;
    LaunchResult r = rig.run(c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.vars, c.played ? "%1=" + std::to_string(c.played) + "\n" : "");
    std::vector<std::string> listed;
    std::istringstream in(slurp(rig.games_file()));
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') listed.push_back(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(listed, c.listed);
  }
}

TEST(Launcher, ADamagedListKeepsWhatCanBeReadAndMissingFoldersDoNotStart) {
  LauncherRig rig;
  // In turn: no tabs, nothing but tabs, a relative folder, a folder that does not exist, and a
  // real game whose caption holds a backslash and a t.
  rig.state.write("zephel/games", "garbage without tabs\n\t\t\nx\trelative/dir\tcap\n"
                                  "2000-01-01 00:00\t/no/such/folder\tgone\n"
                                  "2000-01-01 00:00\t" + rig.g1.path() + "\ttab\\there\n");
  // The first RETURN tries the missing folder and the launcher stays up; one DOWN then reaches the
  // real game. So the three lines before them made no entries.
  LaunchResult r = rig.run("key RETURN\nkey DOWN\nkey RETURN\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("no game in /no/such/folder"), std::string::npos) << r.err;
  EXPECT_EQ(r.vars, "%1=1\n");
  // The caption that came with the file is replaced by the game's own.
  EXPECT_NE(slurp(rig.games_file()).find(rig.g1.path() + "\t一番目\n"), std::string::npos);
}

TEST(Launcher, EndsLikeAnyWaitWhenTheInputIsUsedUp) {
  LauncherRig rig;
  EXPECT_EQ(rig.run("key DOWN\n").status, 3);
}

TEST(Launcher, AGameInTheWorkingDirectoryStartsWithoutIt) {
  LauncherRig rig;
  // With no input the launcher would end with status 3, so status 0 shows it never opened.
  LaunchResult r = rig.run("", "", rig.g2.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.vars, "%1=2\n");
}

TEST(Launcher, SpeaksItsEntriesWithSelfVoicing) {
  LauncherRig rig;
  rig.play_both();
  LaunchResult r = rig.run("key DOWN\nkey ESCAPE\n", "", "",
                  {"--self-voicing", "--voice-log", rig.work.file("voice.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The title and the picked entry are spoken on opening, and DOWN speaks the next one.
  EXPECT_EQ(slurp(rig.work.file("voice.txt")), "Zephel\n二番目\n一番目\n");
}

}  // namespace
}  // namespace zephel
