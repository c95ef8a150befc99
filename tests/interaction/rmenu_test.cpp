// The right-click menu, the yes/no question and the system calls, reached
// from a click wait.
#include <gtest/gtest.h>

#include <string>

#include "sync.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using interaction_tests::synced;
using testkit::run_script;

// Three entries, 8 bytes the longest: the menu spans x 268..371 and the
// entries y 212..239, 240..267 and 268..295. The question's answers sit on
// y 268..295: "はい　" from x 216, "いいえ" from x 372, 78 pixels each.
constexpr const char* kMenu = "rmenu \"スキップ\", skip, \"リセット\", reset, \"終了\", end\n";
constexpr const char* kSkip = "move 300 225\nwait 20\nclick 300 225\n";
constexpr const char* kReset = "move 300 250\nwait 20\nclick 300 250\n";
constexpr const char* kEnd = "move 300 280\nwait 20\nclick 300 280\n";
constexpr const char* kYes = "wait 50\nmove 230 280\nwait 20\nclick 230 280\n";
constexpr const char* kNo = "wait 50\nmove 380 280\nwait 20\nclick 380 280\n";

// %200 (global, it survives a reset) counts the starts; a second start ends
// the run. %1 is set when the story goes on past its click wait.
std::string menu_game(const std::string& define, const std::string& start = "") {
  return "*define\n" + define + "game\n*start\ninc %200\nif %200 >= 2 goto *again\n" + start +
         "lrclick\nあ@\nmov %1,1\nisskip %2\nend\n*again\nend\n";
}

struct Case {
  const char* name;
  const char* define;
  std::string input;  // after the right click that opens the menu
  int went_on;        // %1
  int starts;         // %200
  int skip;           // %2
};

TEST(RightClickMenu, EntriesAndTheQuestion) {
  const Case cases[] = {
      {"skip ends the click wait in skip mode", kMenu, kSkip, 1, 1, 1},
      {"a right click closes the menu", kMenu, "wait 50\nrclick 10 10\nwait 50\nclick 10 10\n", 1, 1, 0},
      {"Escape closes the menu", kMenu, "wait 50\nhold ESCAPE\nwait 20\nrelease ESCAPE\nwait 50\nclick 10 10\n",
       1, 1, 0},
      {"reset answered yes resets the game", kMenu, std::string(kReset) + kYes, 0, 2, 0},
      {"reset answered no shows the menu again", kMenu,
       std::string(kReset) + kNo + kSkip, 1, 1, 1},
      {"a right click cancels the question", kMenu,
       std::string(kReset) + "wait 50\nrclick 10 10\n" + kSkip, 1, 1, 1},
      {"Left and Return answer the question", kMenu,
       std::string(kReset) + "wait 50\nhold LEFT\nwait 10\nrelease LEFT\nwait 50\nkey RETURN\n", 0, 2, 0},
      {"end answered yes ends the program", kMenu, std::string(kEnd) + kYes, 0, 1, 0},
      {"rmode 0 makes right clicks do nothing", "rmode 0\n", "wait 50\nclick 10 10\n", 1, 1, 0},
      {"roff makes right clicks do nothing", "roff\n", "wait 50\nclick 10 10\n", 1, 1, 0},
      {"the default hides the window until a click", "", "wait 50\nclick 10 10\nwait 50\nclick 10 10\n", 1,
       1, 0},
  };
  for (const Case& c : cases) {
    bool in_story = std::string(c.define) == "rmode 0\n";
    auto r = run_script(in_story ? menu_game("", c.define) : menu_game(c.define),
                        synced("wait 200\nrclick 10 10\n" + c.input));
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(r.num(1), c.went_on) << c.name;
    EXPECT_EQ(r.num(200), c.starts) << c.name;
    EXPECT_EQ(r.num(2), c.skip) << c.name;
  }
}

TEST(RightClickMenu, RmodeIsOneAgainAfterTheReset) {
  // rmode 0 in the define block is undone by the run cycle's reset: the
  // right click hides the window, and one click does not end the wait.
  auto r = run_script(menu_game("rmode 0\n"), synced("wait 200\nrclick 10 10\nwait 50\nclick 10 10\n"));
  EXPECT_EQ(r.status, 3);
}

TEST(RightClickMenu, WithoutAnswerTheDefaultEraseWaitsForTheNextClick) {
  // The window stays hidden: the click wait does not end by itself.
  auto r = run_script(menu_game(""), synced("wait 200\nrclick 10 10\n"));
  EXPECT_EQ(r.status, 3);
}

TEST(SystemCall, ActionsAndModes) {
  struct SysCase { const char* define; const char* call; const char* input; int went_on; int starts; };
  const SysCase cases[] = {
      {"", "systemcall skip", "", 1, 1},
      {"rgosub *r\n", "systemcall lookback", "", 1, 1},
      {"rmode 0\n", "systemcall reset", kYes, 0, 2},
      {"", "systemcall reset", kNo, 1, 1},
      {"", "systemcall windowerase", "wait 50\nclick 10 10\n", 1, 1},
      {"", "systemcall rmenu", "wait 50\nclick 10 10\n", 1, 1},
  };
  for (const SysCase& c : cases) {
    std::string script = std::string("*define\n") + c.define +
                         "game\n*start\ninc %200\nif %200 >= 2 goto *again\nlrclick\n" + c.call +
                         "\nmov %1,1\nend\n*again\nend\n*r\nreturn\n";
    auto r = run_script(script, synced(std::string("wait 10\n") + c.input));
    EXPECT_EQ(r.status, 0) << c.call << "\n" << r.err;
    EXPECT_EQ(r.num(1), c.went_on) << c.call;
    EXPECT_EQ(r.num(200), c.starts) << c.call;
  }
}

TEST(RightClickMenu, Errors) {
  std::string many = "rmenu ";
  for (int i = 0; i < 51; ++i) many += std::string(i ? ", " : "") + "\"Ａ\", skip";
  struct Case { std::string define; std::string body; const char* message; };
  const Case cases[] = {
      {"rmenu \"Ａ\", jump\n", "", "rmenu命令へのパラメータが間違っています。"},
      {many + "\n", "", "rmenuの項目が多すぎます（50個まで）。"},
      {"", "systemcall fly", "systemcall命令へのパラメータが間違っています。"},
  };
  for (const Case& c : cases) {
    auto r = run_script("*define\n" + c.define + "game\n*start\n" + c.body + "\nend\n");
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
  }
}

}  // namespace
}  // namespace zephel
