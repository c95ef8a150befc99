// --record FILE writes the session's input; `--headless --input FILE` plays
// it again to the same frames, text and variables. Recorded headless from a
// scripted session, and in a real window on Xvfb driven by xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "testkit/testkit.h"
#include "testkit/xserver.h"

namespace zephel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every dumped frame's bytes by file name: equal maps are equal frame CRCs.
std::map<std::string, std::string> frames_in(const std::string& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(dir, ec)) {
    std::ifstream in(f.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out[f.path().filename().string()] = bytes.str();
  }
  return out;
}

// A game whose run depends on the seed, on where and when the player
// clicks, on a choice and on a key: a replay that got any of them wrong
// shows other frames or text.
constexpr const char kGame[] =
    "*define\n"
    "game\n"
    "*start\n"
    "rnd %1,100000\n"
    "itoa $1,%1\n"
    "bg #204060,10,300\n"
    "乱数は$1です。@\n"
    "getmousepos %2,%3\n"
    "select \"北へ\",*north,\"南へ\",*south\n"
    "*north\n"
    "mov %4,1:goto *after\n"
    "*south\n"
    "mov %4,2\n"
    "*after\n"
    "bg #608040,10,200\n"
    "checkkey %5,\"A\"\n"
    "キーを待つ\\\n"
    "end\n";

// The player of kGame: a click at the first wait, the choice by the keys,
// A held over `checkkey`, a right click at the last wait (the window
// hides), then clicks until the end.
constexpr const char kPlayer[] =
    "wait 700\nclick 123 45\nwait 300\nmove 200 300\nwait 40\nkey DOWN\nwait 40\nkey DOWN\n"
    "wait 100\nhold A\nkey RETURN\nwait 600\nrclick 3 4\nwait 30\nrelease A\nclick 5 5\n";

TEST(RecordReplay, AScriptedSessionPlaysBackToTheSameFramesTextAndVariables) {
  testkit::TempDir game, work;
  game.script(kGame);
  // The seed of the recorded run comes from the environment; the replay
  // has none, so only the file can give it back.
  setenv("ZEPHEL_HEADLESS_SEED", "424242", 1);
  testkit::RunResult recorded = testkit::run_zephel(
      game, kPlayer,
      {"--record", work.file("session.txt"), "--dump-frames", work.file("a"), "--frame-every", "10", "--auto-click", "100",
       "--max-ms", "20000"});
  unsetenv("ZEPHEL_HEADLESS_SEED");
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ASSERT_TRUE(work.exists("session.txt"));
  std::string session = work.read("session.txt");
  EXPECT_NE(session.find("seed 424242\n"), std::string::npos) << session;

  testkit::RunResult replayed =
      testkit::run_zephel(game, session, {"--dump-frames", work.file("b"), "--frame-every", "10", "--max-ms", "20000"});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.text, recorded.text);
  EXPECT_EQ(replayed.vars, recorded.vars);
  EXPECT_EQ(recorded.num(1) % 100000, recorded.num(1));
  EXPECT_NE(recorded.str(1), "");
  EXPECT_EQ(recorded.num(2), 123);
  EXPECT_EQ(recorded.num(5), 1);  // A was down
  auto a = frames_in(work.file("a")), b = frames_in(work.file("b"));
  EXPECT_GT(a.size(), 10u);
  EXPECT_TRUE(a == b) << a.size() << " frames recorded, " << b.size() << " replayed";
}

TEST(RecordReplay, ARecordingOfARecordingIsTheSameFile) {
  // What the recorder writes is what it reads: seeds, date and events go
  // through a second recording unchanged.
  testkit::TempDir game, work;
  game.script(kGame);
  testkit::RunResult first = testkit::run_zephel(
      game, std::string("date 2024-05-06 07:08:09\nseed 99\n") + kPlayer,
      {"--record", work.file("one.txt"), "--auto-click", "150", "--max-ms", "20000"});
  ASSERT_EQ(first.status, 0) << first.err;
  testkit::RunResult second = testkit::run_zephel(game, work.read("one.txt"),
                                                  {"--record", work.file("two.txt"), "--max-ms", "20000"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(work.read("two.txt"), work.read("one.txt"));
  EXPECT_NE(work.read("one.txt").find("date 2024-05-06 07:08:09\nseed 99\n"), std::string::npos);
  EXPECT_NE(work.read("one.txt").find("mousedown 3 4 right\n"), std::string::npos);
}

// ---- a real window

template <typename F>
bool eventually(F condition, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

class RealWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!testkit::have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (!testkit::have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed: no player for the window";
    ASSERT_TRUE(x_.start(work_.file("xvfb.log"))) << work_.read("xvfb.log");
    setenv("DISPLAY", x_.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ZEPHEL_INSTANCE_LOCK", "off", 1);
  }
  void TearDown() override {
    if (pid_ > 0 && !testkit::wait_exit(pid_, 0ms)) testkit::stop(pid_);
  }

  void click_at(const std::string& window, int x, int y) {
    testkit::run_bounded("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                         std::to_string(y));
    std::this_thread::sleep_for(200ms);
    testkit::run_bounded("xdotool click 1");
    std::this_thread::sleep_for(400ms);
  }

  testkit::TempDir work_, game_;
  testkit::XServer x_;
  pid_t pid_ = -1;
};

TEST_F(RealWindow, ASessionRecordedInTheWindowReplaysHeadlessToTheSameTextVariablesAndPicture) {
  // Only what the events decide: the pointer's state read at any moment
  // (getmousepos) is the desktop's in a window, not an event's.
  game_.script(
      "*define\ncaption \"zephel-record\"\ndeletemenu\ngame\n*start\n"
      "rnd %1,100000\nitoa $1,%1\nbg #204060,1\n乱数は$1です。@\n"
      "bg #608040,10,200\n二つ目\\\nend\n");
  pid_ = testkit::spawn({ZEPHEL_BINARY, "--record", work_.file("session.txt"), "--text-out",
                         work_.file("text.txt"), "--dump-vars", work_.file("vars.txt"), "--screenshot",
                         work_.file("window.png"), "--save-dir", work_.path(), game_.path()},
                        work_.file("zephel.log"));
  ASSERT_GT(pid_, 0);
  std::string window;
  ASSERT_TRUE(eventually([&] {
    window = testkit::run_bounded("xdotool search --name '^zephel-record$' 2>/dev/null");
    window = window.substr(0, window.find('\n'));
    return !window.empty();
  })) << work_.read("zephel.log");
  ASSERT_TRUE(eventually([&] { return work_.read("text.txt").find("です。") != std::string::npos; }))
      << work_.read("zephel.log");
  std::this_thread::sleep_for(300ms);
  click_at(window, 123, 45);
  ASSERT_TRUE(eventually([&] { return work_.read("text.txt").find("二つ目") != std::string::npos; }));
  std::this_thread::sleep_for(300ms);
  auto status = testkit::wait_exit(pid_, 0ms);
  if (!status) {
    click_at(window, 300, 200);
    status = testkit::wait_exit(pid_, 10s);
  }
  ASSERT_TRUE(status) << "the game did not end:\n" << work_.read("zephel.log");
  EXPECT_EQ(*status, 0) << work_.read("zephel.log");
  pid_ = -1;

  std::string session = work_.read("session.txt");
  ASSERT_NE(session.find("seed "), std::string::npos) << session;
  ASSERT_NE(session.find("mousedown 123 45\n"), std::string::npos) << session;
  testkit::RunResult replayed =
      testkit::run_zephel(game_, session, {"--screenshot", work_.file("replay.png")});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  std::istringstream shown(work_.read("text.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(shown, l);) lines.push_back(l);
  EXPECT_EQ(replayed.text, lines);
  std::map<std::string, std::string> vars;
  std::istringstream dumped(work_.read("vars.txt"));
  for (std::string l; std::getline(dumped, l);)
    if (auto eq = l.find('='); eq != std::string::npos) vars[l.substr(0, eq)] = l.substr(eq + 1);
  EXPECT_EQ(replayed.vars, vars);
  EXPECT_NE(vars["%1"], "");
  EXPECT_TRUE(work_.read("replay.png") == work_.read("window.png")) << "the last picture differs";
}

}  // namespace
}  // namespace zephel
