// A button wait in a real window: Xvfb on a display of its own, zephel on
// the SDL backend, and xdotool clicking a button as a player would.
// Skipped (with the reason) where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "testkit/testkit.h"
#include "testkit/xserver.h"

namespace zephel {
namespace {

using namespace std::chrono_literals;
using testkit::have_program;
using testkit::run_bounded;
using testkit::spawn;
using testkit::stop;
using testkit::wait_exit;

TEST(RealWindow, AClickOnAButtonIsTaken) {
  if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed: the window cannot be driven";
  testkit::TempDir work, game;
  testkit::XServer x;
  ASSERT_TRUE(x.start(work.file("xvfb.log"))) << work.read("xvfb.log");
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ZEPHEL_INSTANCE_LOCK", "off", 1);

  // No menu bar: the window's client area is the picture.
  game.script("*define\ncaption \"zephel-button\"\ndeletemenu\ngame\n*start\nbg \"#203040\",1\n"
              "btndef \"\"\nbtn 7,200,150,120,60,0,0\n*again\nbtnwait2 %1\nif %1 <= 0 goto *again\nend\n");
  pid_t z = spawn({ZEPHEL_BINARY, "--save-dir", work.path(), "--dump-vars", work.file("vars.txt"), game.path()},
                  work.file("zephel.log"));
  ASSERT_GT(z, 0);
  std::string window;
  for (int i = 0; i < 200 && window.empty(); ++i) {
    window = run_bounded("xdotool search --name '^zephel-button$' 2>/dev/null");
    window = window.substr(0, window.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(window.empty()) << work.read("zephel.log");
  if (!window.empty()) {
    std::this_thread::sleep_for(1s);  // shown after the define block and its pause
    run_bounded("xdotool mousemove --window " + window + " 20 20");
    std::this_thread::sleep_for(200ms);
    run_bounded("xdotool click 1");  // a click on nothing: 0, and the script waits again
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(wait_exit(z, 0ms).has_value()) << "a click beside the button ended the wait";
    run_bounded("xdotool mousemove --window " + window + " 250 180");
    std::this_thread::sleep_for(200ms);
    run_bounded("xdotool click 1");
  }
  auto status = wait_exit(z, 10s);
  EXPECT_TRUE(status.has_value()) << "the button wait did not end:\n" << work.read("zephel.log");
  if (status) {
    EXPECT_EQ(*status, 0) << work.read("zephel.log");
  }
  stop(z);
  EXPECT_NE(work.read("vars.txt").find("%1=7"), std::string::npos) << work.read("vars.txt");
}

}  // namespace
}  // namespace zephel
