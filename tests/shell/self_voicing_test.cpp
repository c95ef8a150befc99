// Self-voicing: what the player is shown is said, here into --voice-log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_rig.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::TempDir;

// Splits at each newline and leaves the newline out. A closing newline adds no empty entry,
// because the loop stops once `at` reaches the end: "a\nb\n" gives {"a", "b"}, and an empty log
// gives an empty vector. A blank line in the middle stays as an empty string, so it would show up
// in a comparison.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t nl = s.find('\n', at);
    // A last line without a newline runs to the end of the text; `at` then becomes size + 1, which
    // also ends the loop.
    if (nl == std::string::npos) nl = s.size();
    out.push_back(s.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

// The first choice covers y 16..43 of the text window, the second 44..71.
constexpr const char* kGame =
    "*define\ngame\n*start\n一行目@二行目\\\n"
    "select \"左へ\", *left, \"右へ\", *right\n*left\nmov %1,1\nend\n*right\nmov %1,2\nend\n";

// One run of the game: options to add, the scripted input, and the whole log expected from it, in
// order.
struct Case {
  const char* name;
  std::vector<std::string> options;
  const char* input;
  std::vector<std::string> said;
};

TEST(SelfVoicing, SaysTextChoicesAndTheHighlightedChoice) {
  // The pointer heights pick the choice: y 55 lies in the second one's 44..71, y 30 and 31 in the
  // first one's 16..43. So the step from (40, 30) to (41, 31) says nothing new, while going down
  // to 55 and back says both again. The click at the end of a case is also a pointer position:
  // with no move before it, the click at (40, 30) is what makes 左へ be said once more.
  const Case cases[] = {
      {"text segments, then every choice, then the one under the pointer",
       {"--self-voicing"},
       "wait 1000\nkey RETURN\nwait 300\nkey RETURN\nwait 300\nmove 40 55\nwait 50\nclick 40 55\n",
       {"一行目", "二行目", "左へ", "右へ", "右へ"}},
      {"the V key turns it on: what came before is not said",
       {},
       "wait 1000\nkey RETURN\nwait 300\nkey V\nwait 100\nkey RETURN\nwait 300\nclick 40 30\n",
       {"読み上げ オン", "左へ", "右へ", "左へ"}},
      {"and off again",
       {"--self-voicing"},
       "wait 1000\nkey V\nwait 100\nkey RETURN\nwait 300\nkey RETURN\nwait 300\nclick 40 30\n",
       {"一行目", "読み上げ オフ"}},
      {"a highlight that stays put is said once",
       {"--self-voicing"},
       "wait 1000\nkey RETURN\nwait 300\nkey RETURN\nwait 300\nmove 40 30\nwait 50\nmove 41 31\n"
       "wait 50\nmove 40 55\nwait 50\nmove 40 30\nwait 50\nclick 40 30\n",
       {"一行目", "二行目", "左へ", "右へ", "左へ", "右へ", "左へ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir game, out;
    game.script(kGame);
    // Copied because the table is const and each run needs its own log path added.
    std::vector<std::string> extra = c.options;
    extra.push_back("--voice-log");
    extra.push_back(out.file("voice.txt"));
    auto r = testkit::run_zephel(game, c.input, extra);
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole list is compared, so an extra, missing or reordered line fails as well.
    EXPECT_EQ(lines_of(out.read("voice.txt")), c.said);
  }
}

// F10 lights the first bar entry; Right opens the next pop-up at its first
// entry; Down walks it; Escape twice leaves the menu.
TEST(SelfVoicing, SaysTheWindowMenuAsItIsWalked) {
  TempDir game, out;
  game.script("*define\ngame\n*start\nclick\nmov %1,1\nend\n");
  // F10 and the three Downs give one line each; the two Escapes add none. The last click is meant
  // for the script's `click`.
  auto r = testkit::run_zephel(
      game, "wait 1000\nkey F10\nwait 100\nkey DOWN\nwait 100\nkey DOWN\nwait 100\nkey DOWN\n"
            "wait 100\nkey ESCAPE\nwait 100\nkey ESCAPE\nwait 100\nclick 10 10\n",
      {"--self-voicing", "--voice-log", out.file("voice.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  // %1 is set only after `click` has returned, so the menu has given the input back to the game.
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(lines_of(out.read("voice.txt")),
            (std::vector<std::string>{"画面", "フルスクリーン", "ウィンドウ", "読み上げ"}));
}

// The menu entry turns voicing on like the V key, and shows a check mark.
TEST(SelfVoicing, TheWindowMenuEntryTurnsItOn) {
  TempDir game, out;
  game.script("*define\ngame\n*start\nclick\n一行\\\nend\n");
  // Down lights the first row and Up goes round from there to the last one, the voicing entry.
  // Voicing is still off during this walk, so the log starts with the announcement and holds none
  // of the menu's entries.
  auto r = testkit::run_zephel(
      game, "wait 1000\nkey F10\nwait 100\nkey DOWN\nwait 100\nkey UP\nwait 100\nkey RETURN\n"
            "wait 200\nclick 10 10\nwait 200\nclick 10 10\n",
      {"--voice-log", out.file("voice.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(out.read("voice.txt")), (std::vector<std::string>{"読み上げ オン", "一行"}));
}

TEST(SelfVoicing, AHeadlessRunWithoutALogSaysOnceThatItIsSilent) {
  // Three pieces of text come up in one run, which gives the notice several chances to repeat.
  auto r = testkit::run_script("*define\ngame\n*start\n一@二@三\\\nend\n", "", {"--self-voicing", "--auto-click", "100"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t first = r.err.find("self-voicing is silent");
  ASSERT_NE(first, std::string::npos) << r.err;
  // The search starts one past the first hit, so it can only find a second notice.
  EXPECT_EQ(r.err.find("self-voicing is silent", first + 1), std::string::npos);
}

// The window menu's entry shows whether voicing is on, from the start (the
// bar is built anew when the script loads) and after the V key.
TEST(SelfVoicing, TheMenuEntryIsCheckedWhileItIsOn) {
  struct Case {
    bool option;
    const char* input;
    bool checked;
  };
  const Case cases[] = {{true, "wait 100\nclick 1 100\n", true},
                        {false, "wait 100\nclick 1 100\n", false},
                        {true, "wait 100\nkey V\nwait 100\nclick 1 100\n", false},
                        {false, "wait 100\nkey V\nwait 100\nclick 1 100\n", true}};
  for (const Case& c : cases) {
    // The rig runs the engine inside the test, because the check mark is read from the menu
    // itself. V flips whatever the option set: on becomes off in the third case, off becomes on in
    // the fourth.
    shell_test::ShellGame g;
    TempDir out;
    g.options.self_voicing = c.option;
    g.options.voice_log = out.file("voice.txt");
    g.input = c.input;
    ASSERT_EQ(g.run("*define\ngame\n*start\nclick\nend\n"), 0) << g.err();
    // The entry points into the engine's own menu, so it is good only while `g` lives.
    const resources::MenuItem* entry =
        resources::find_command(g.engine().shell.menu.bar, resources::cmd::kSelfVoicing);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->checked, c.checked) << c.input << c.option;
  }
}

}  // namespace
}  // namespace zephel
