// The real window on a real X server: Xvfb is started on a free display,
// zephel runs in it, and xdotool works the menu bar and the keyboard as a
// player would. Skipped (with the reason) where Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "testkit/testkit.h"
#include "testkit/xserver.h"

namespace zephel {
namespace {

using namespace std::chrono_literals;
using testkit::have_program;
using testkit::run_bounded;
using testkit::spawn;
using testkit::wait_exit;

template <typename F>
bool eventually(F condition, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  struct Rgb {
    int r, g, b;
  };
  Rgb at(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  bool near(int x, int y, int r, int g, int b) const {
    Rgb p = at(x, y);
    return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
  }
};

std::optional<Picture> read_ppm(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255) return std::nullopt;
  in.get();
  Picture p;
  p.w = w;
  p.h = h;
  p.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (!in) return std::nullopt;
  return p;
}

// A screenshot of the window through ImageMagick's import.
std::optional<Picture> screenshot(const std::string& window, const std::string& file) {
  run_bounded("import -window " + window + " -depth 8 ppm:" + file + " 2>/dev/null");
  return read_ppm(file);
}

// Pixels of the game picture, seen in the window at (x0, y0) scaled by
// `scale`, that differ from the engine's own frame (sampled on a grid).
int differing(const Picture& window, int x0, int y0, double scale, const Picture& frame) {
  int bad = 0;
  for (int y = 4; y < frame.h; y += 8)
    for (int x = 4; x < frame.w; x += 8) {
      auto f = frame.at(x, y);
      int wx = x0 + static_cast<int>((x + 0.5) * scale), wy = y0 + static_cast<int>((y + 0.5) * scale);
      if (!window.near(wx, wy, f.r, f.g, f.b)) ++bad;
    }
  return bad;
}

class RealWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no real window to test";
    if (!have_program("xdotool") || !have_program("import"))
      GTEST_SKIP() << "xdotool or ImageMagick's import is not installed: the window cannot be driven";
    ASSERT_TRUE(x_.start(work_.file("xvfb.log"))) << "Xvfb did not start:\n" << work_.read("xvfb.log");
    setenv("DISPLAY", x_.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ZEPHEL_INSTANCE_LOCK", "off", 1);
    // A window run lists its game among the games played: not the home's.
    setenv("XDG_STATE_HOME", work_.path().c_str(), 1);
  }

  void TearDown() override {
    if (pid_ > 0 && !wait_exit(pid_, 0ms)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts zephel on the game and waits for its window.
  void start_game(const std::string& utf8_script) {
    game_.script(utf8_script);
    pid_ = spawn({ZEPHEL_BINARY, "--save-dir", work_.path(), game_.path()}, work_.file("zephel.log"));
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(eventually([&] {
      window_ = run_bounded("xdotool search --name '^zephel-xvfb$' 2>/dev/null");
      window_ = window_.substr(0, window_.find('\n'));
      return !window_.empty();
    })) << "no window appeared:\n" << work_.read("zephel.log");
  }

  // One pair of the window's geometry: "X", "Y" or "WIDTH", "HEIGHT".
  std::pair<int, int> geometry(const std::string& first, const std::string& second) {
    std::istringstream in(run_bounded("xdotool getwindowgeometry --shell " + window_));
    int a = 0, b = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(first + "=", 0) == 0) a = std::stoi(line.substr(first.size() + 1));
      if (line.rfind(second + "=", 0) == 0) b = std::stoi(line.substr(second.size() + 1));
    }
    return {a, b};
  }
  std::pair<int, int> size() { return geometry("WIDTH", "HEIGHT"); }
  std::pair<int, int> position() { return geometry("X", "Y"); }

  bool size_becomes(int w, int h) {
    return eventually([&] { return size() == std::pair<int, int>{w, h}; }, 5s);
  }
  bool position_becomes(int x, int y) {
    return eventually([&] { return position() == std::pair<int, int>{x, y}; }, 5s);
  }

  // Pointer actions in the window's own coordinates.
  void click(int x, int y) {
    run_bounded("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(150ms);
    run_bounded("xdotool click 1");
    std::this_thread::sleep_for(300ms);
  }

  void keys(const std::string& k) {
    run_bounded("xdotool key " + k);
    std::this_thread::sleep_for(300ms);
  }

  // Screenshots until the window shows what `seen` looks for (the engine
  // answers input in its own time); the last one taken.
  template <typename F>
  Picture shot_until(const char* name, F seen, std::chrono::milliseconds limit = 8s) {
    Picture last;
    eventually([&] {
      auto p = screenshot(window_, work_.file(name));
      if (p) last = *p;
      return p && seen(*p);
    }, limit);
    return last;
  }

  testkit::TempDir work_, game_;
  testkit::XServer x_;
  pid_t pid_ = -1;
  std::string window_;
};

// The frame the engine itself shows at the game's first wait, from a
// headless run of the same game.
Picture headless_frame(const testkit::TempDir& game, const testkit::TempDir& work) {
  std::string frames = work.file("frames");
  std::string cmd = std::string(ZEPHEL_BINARY) + " --headless --dump-frames " + frames + " " +
                    game.path() + " >/dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 3);  // the input is used up at the wait
  std::string last = run_bounded("ls " + frames + " | tail -1");
  last = last.substr(0, last.find('\n'));
  run_bounded("convert " + frames + "/" + last + " -depth 8 ppm:" + work.file("frame.ppm"));
  return read_ppm(work.file("frame.ppm")).value_or(Picture{});
}

TEST_F(RealWindow, MenuFullScreenAndBackThenCloseWithTheQuestion) {
  const char* script = "*define\ncaption \"zephel-xvfb\"\ngame\n*start\nbg \"#3366cc\",1\nあ@\nend\n";
  start_game(script);
  Picture frame = headless_frame(game_, work_);
  ASSERT_EQ(frame.w, 640);
  EXPECT_EQ(size(), (std::pair<int, int>{640, 500})) << "the picture and one menu row";
  // The picture is in the middle of the 1024 x 768 display, the bar above it.
  EXPECT_TRUE(position_becomes(192, 124)) << position().first << "," << position().second;
  auto same_picture = [&](int x0, int y0, double scale, int allowed) {
    return [=, &frame](const Picture& p) {
      return p.w > 0 && differing(p, x0, y0, scale, frame) <= allowed;
    };
  };
  Picture first = shot_until("first.ppm", same_picture(0, 20, 1.0, 0));
  ASSERT_EQ(first.w, 640);
  EXPECT_TRUE(first.near(2, 2, 240, 240, 240)) << "the menu bar's face";
  EXPECT_EQ(differing(first, 0, 20, 1.0, frame), 0) << "the window shows the engine's picture";

  // 画面 (the first entry) drops down; its first row is full screen.
  click(10, 10);
  Picture menu = shot_until("menu.ppm", [](const Picture& p) { return p.near(120, 30, 0xf9, 0xf9, 0xf9); });
  EXPECT_TRUE(menu.near(120, 30, 0xf9, 0xf9, 0xf9)) << "the drop-down under the bar";
  click(40, 31);
  ASSERT_TRUE(size_becomes(1024, 768)) << "full screen is the display";
  // 640 x 480 fills 1024 x 768 exactly (x1.6). The switch shows the bar
  // once (a pointer move at the top); below the top rows it goes.
  run_bounded("xdotool mousemove 500 400");
  Picture full = shot_until("full.ppm", same_picture(0, 0, 1.6, 7));
  EXPECT_LT(differing(full, 0, 0, 1.6, frame), 8) << "the picture scaled to the display, no bar";
  run_bounded("xdotool mousemove 500 3");
  Picture bar = shot_until("full-bar.ppm", [](const Picture& p) { return p.near(1020, 4, 240, 240, 240); });
  EXPECT_TRUE(bar.near(1020, 4, 240, 240, 240)) << "the bar over the picture's top";
  // 画面 again; ウィンドウ is its second row (picture y 42..61, x1.6).
  click(12, 12);
  shot_until("full-menu.ppm", [](const Picture& p) { return p.near(150, 80, 0xf9, 0xf9, 0xf9); });
  click(40, 82);
  ASSERT_TRUE(size_becomes(640, 500)) << "back to the window of the picture and the bar";
  EXPECT_TRUE(position_becomes(192, 124)) << "centred again";

  // Alt+F4 closes with the question; the box is drawn in the window.
  keys("alt+F4");
  Picture asked = shot_until("asked.ppm", [](const Picture& p) { return p.near(230, 235, 240, 240, 240); });
  EXPECT_TRUE(asked.near(230, 235, 240, 240, 240)) << "the question box in the middle";
  EXPECT_FALSE(wait_exit(pid_, 200ms).has_value()) << "nothing ends before the answer";
  keys("Return");
  auto status = wait_exit(pid_, 10s);
  ASSERT_TRUE(status.has_value()) << "the game did not end:\n" << work_.read("zephel.log");
  EXPECT_EQ(*status, 0) << work_.read("zephel.log");
  pid_ = -1;
  EXPECT_NE(work_.read("zephel.log").find("終了確認\n終了しますか？"), std::string::npos);
}

TEST_F(RealWindow, DeletemenuLeavesTheClientAreaTheScreenSize) {
  start_game("*define\ncaption \"zephel-xvfb\"\ndeletemenu\ngame\n*start\nあ@\nend\n");
  EXPECT_TRUE(size_becomes(640, 480));
  EXPECT_TRUE(position_becomes(192, 144)) << position().first << "," << position().second;
  auto box_up = [](const Picture& p) { return p.near(230, 215, 240, 240, 240); };
  auto box_gone = [](const Picture& p) { return p.w > 0 && !p.near(230, 215, 240, 240, 240); };
  keys("alt+F4");
  EXPECT_TRUE(box_up(shot_until("asked.ppm", box_up))) << "the question";
  keys("Escape");  // no: the game goes on
  EXPECT_TRUE(box_gone(shot_until("answered.ppm", box_gone)));
  EXPECT_FALSE(wait_exit(pid_, 300ms).has_value());
  keys("alt+F4");
  EXPECT_TRUE(box_up(shot_until("asked-again.ppm", box_up)));
  keys("Return");
  auto status = wait_exit(pid_, 10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  pid_ = -1;
}

// Started with no game, the launcher's window lists the game played before;
// Return plays it in a window of its own, which takes the launcher's place.
TEST_F(RealWindow, TheLauncherPlaysThePickedGameInItsOwnWindow) {
  testkit::TempDir state, empty;
  game_.script("*define\ncaption \"zephel-xvfb\"\ngame\n*start\nmov %1,7\nwait 2000\nend\n");
  state.write("zephel/games", "2000-01-01 00:00\t" + game_.path() + "\tzephel-xvfb\n");
  std::string cmd = "cd '" + empty.path() + "' && XDG_STATE_HOME='" + state.path() + "' exec " +
                    ZEPHEL_BINARY + " --dump-vars '" + work_.file("vars.txt") + "'";
  pid_ = spawn({"/bin/sh", "-c", cmd}, work_.file("zephel.log"));
  ASSERT_GT(pid_, 0);
  auto find = [&](const char* name) {
    std::string w = run_bounded(std::string("xdotool search --name '^") + name + "$' 2>/dev/null");
    return w.substr(0, w.find('\n'));
  };
  ASSERT_TRUE(eventually([&] { return !(window_ = find("Zephel")).empty(); }))
      << "no launcher:\n" << work_.read("zephel.log");
  // The launcher may not have the keyboard yet when it first shows: the
  // key is pressed again until the game's window comes.
  run_bounded("xdotool windowactivate --sync " + window_ + " 2>/dev/null");
  ASSERT_TRUE(eventually([&] {
    if (!find("Zephel").empty()) keys("Return");
    return !(window_ = find("zephel-xvfb")).empty();
  }))
      << "the game did not start:\n" << work_.read("zephel.log");
  EXPECT_TRUE(find("Zephel").empty()) << "the launcher's window is gone";
  EXPECT_TRUE(size_becomes(640, 500));
  auto status = wait_exit(pid_, 10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << work_.read("zephel.log");
  pid_ = -1;
  EXPECT_EQ(work_.read("vars.txt"), "%1=7\n");
}

}  // namespace
}  // namespace zephel
