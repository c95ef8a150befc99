// The demo game, played through to its end the way a player would: the
// start button, click through the pages, the second choice.
#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit/testkit.h"

namespace zephel {
namespace {

TEST(Demo, PlaysThroughTheHomeBranchToItsEnd) {
  testkit::TempDir game;
  std::string cmd = testkit::tool("demo_assets") + " '" ZEPHEL_SOURCE_DIR "/examples/demo' '" +
                    game.path() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The start button sits at 220..419 x 300..339; the second choice at the
  // text window's second row, where the pointer then stays for every click.
  auto r = testkit::run_zephel(game, "wait 2000\nclick 300 320\nmove 80 375\n",
                               {"--auto-click", "1500"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected = {
      "こんにちは！　Zephelのデモへようこそ。",
      "これは、スクリプトとプログラムで作った絵と音だけで動く、小さなゲームです。",
      "右クリックでメニューが開きます。",
      "さて、どちらへ行きますか？",
      "家に帰ると、あたたかいお茶が待っていました。",
      "残り３秒で終わります……",
      "またね。",
  };
  EXPECT_EQ(r.text, expected);
}

}  // namespace
}  // namespace zephel
