// Self-voicing: what the player is shown is said, here into --voice-log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::TempDir;

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t nl = s.find('\n', at);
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

struct Case {
  const char* name;
  std::vector<std::string> options;
  const char* input;
  std::vector<std::string> said;
};

TEST(SelfVoicing, SaysTextChoicesAndTheHighlightedChoice) {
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
    std::vector<std::string> extra = c.options;
    extra.push_back("--voice-log");
    extra.push_back(out.file("voice.txt"));
    auto r = testkit::run_zephel(game, c.input, extra);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(out.read("voice.txt")), c.said);
  }
}

// F10 lights the first bar entry; Right opens the next pop-up at its first
// entry; Down walks it; Escape twice leaves the menu.
TEST(SelfVoicing, SaysTheWindowMenuAsItIsWalked) {
  TempDir game, out;
  game.script("*define\ngame\n*start\nclick\nmov %1,1\nend\n");
  auto r = testkit::run_zephel(
      game, "wait 1000\nkey F10\nwait 100\nkey DOWN\nwait 100\nkey DOWN\nwait 100\nkey DOWN\n"
            "wait 100\nkey ESCAPE\nwait 100\nkey ESCAPE\nwait 100\nclick 10 10\n",
      {"--self-voicing", "--voice-log", out.file("voice.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(lines_of(out.read("voice.txt")),
            (std::vector<std::string>{"画面", "フルスクリーン", "ウィンドウ", "読み上げ"}));
}

// The menu entry turns voicing on like the V key, and shows a check mark.
TEST(SelfVoicing, TheWindowMenuEntryTurnsItOn) {
  TempDir game, out;
  game.script("*define\ngame\n*start\nclick\n一行\\\nend\n");
  auto r = testkit::run_zephel(
      game, "wait 1000\nkey F10\nwait 100\nkey DOWN\nwait 100\nkey UP\nwait 100\nkey RETURN\n"
            "wait 200\nclick 10 10\nwait 200\nclick 10 10\n",
      {"--voice-log", out.file("voice.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(out.read("voice.txt")), (std::vector<std::string>{"読み上げ オン", "一行"}));
}

TEST(SelfVoicing, AHeadlessRunWithoutALogSaysOnceThatItIsSilent) {
  auto r = testkit::run_script("*define\ngame\n*start\n一@二@三\\\nend\n", "", {"--self-voicing", "--auto-click", "100"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t first = r.err.find("self-voicing is silent");
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("self-voicing is silent", first + 1), std::string::npos);
}

}  // namespace
}  // namespace zephel
