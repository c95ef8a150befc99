// The demo game, played through to its end the way a player would: the
// start button, click through the pages, the second choice.
#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// The demo's script with its pictures and sounds, made by the assets tool.
void make_demo(const testkit::TempDir& game) {
  std::string cmd = testkit::tool("demo_assets") + " '" ZEPHEL_SOURCE_DIR "/examples/demo' '" +
                    game.path() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// The start button sits at 220..419 x 300..339; the second choice at the
// text window's second row, where the pointer then stays for every click.
constexpr const char* kStartAndGoHome = "click 300 320\nmove 80 375\n";

const std::vector<std::string> kHomeBranch = {
    "こんにちは！　Zephelのデモへようこそ。",
    "これは、スクリプトとプログラムで作った絵と音だけで動く、小さなゲームです。",
    "右クリックでメニューが開きます。",
    "さて、どちらへ行きますか？",
    "家に帰ると、あたたかいお茶が待っていました。",
    "残り３秒で終わります……",
    "またね。",
};

TEST(Demo, PlaysThroughTheHomeBranchToItsEnd) {
  testkit::TempDir game;
  make_demo(game);
  auto r = testkit::run_zephel(game, std::string("wait 2000\n") + kStartAndGoHome,
                               {"--auto-click", "1500"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, kHomeBranch);
}

TEST(Demo, ManyClicksBesideTheTitleButtonsLeaveThemWorking) {
  // Each click beside the buttons ends the title's button wait with 0 and
  // the title waits again; the buttons must still answer afterwards.
  testkit::TempDir game;
  make_demo(game);
  std::string input = "wait 2000\n";
  for (int i = 0; i < 300; ++i) input += "click 50 50\nwait 20\n";
  input += kStartAndGoHome;
  auto r = testkit::run_zephel(game, input, {"--auto-click", "1500"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text, kHomeBranch);
}

// The ending movie plays to its end with its sound (clicks of the pages
// stop at the movie, which a click would skip).
TEST(Demo, EndsWithItsMovieAndItsSound) {
  testkit::TempDir game, work;
  make_demo(game);
  auto r = testkit::run_zephel(game, std::string("wait 2000\n") + kStartAndGoHome,
                               {"--auto-click", "1500", "--audio-log", work.file("audio.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = work.read("audio.txt");
  std::size_t play = log.find(" play movie ending.avi\n"), end = log.find(" end movie\n");
  ASSERT_NE(play, std::string::npos) << log;
  ASSERT_NE(end, std::string::npos) << log;
  auto time_at = [&](std::size_t pos) { return std::stoi(log.substr(log.rfind('\n', pos) + 1)); };
  EXPECT_NEAR(time_at(end) - time_at(play), 2000, 100) << log;
}

}  // namespace
}  // namespace zephel
