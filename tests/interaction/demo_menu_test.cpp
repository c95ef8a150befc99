// The demo game's right-click menu, used as a player would: opened at the
// first click wait of the story, "終了" chosen and confirmed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit/testkit.h"

namespace zephel {
namespace {

TEST(DemoMenu, EndFromTheRightClickMenuAfterTheQuestion) {
  testkit::TempDir game;
  std::string cmd = testkit::tool("demo_assets") + " '" ZEPHEL_SOURCE_DIR "/examples/demo' '" +
                    game.path() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Four entries, the longest 16 bytes: the menu spans x 216..423 and its
  // last entry (終了) y 268..295; the answer "はい" is then at x 216..293 on
  // the same rows.
  auto r = testkit::run_zephel(game,
                               "wait 2000\nclick 300 320\nwait 4000\nrclick 5 5\nwait 300\n"
                               "move 300 280\nwait 50\nclick 300 280\nwait 300\nmove 250 280\n"
                               "wait 50\nclick 250 280\n");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.text.size(), 1u) << r.err;
  EXPECT_EQ(r.text[0], "こんにちは！　Zephelのデモへようこそ。");
}

}  // namespace
}  // namespace zephel
