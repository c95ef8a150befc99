// A button wait in a real window: Xvfb on a display of its own, zephel on
// the SDL backend, and xdotool clicking a button as a player would.
// Skipped (with the reason) where Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "testkit/testkit.h"

extern char** environ;

namespace zephel {
namespace {

using namespace std::chrono_literals;

bool have_program(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An X client's output, bounded in time so that a stuck client cannot hang.
std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(("timeout 10 " + cmd).c_str(), "r")) {
    char buf[512];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& output, int close_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (close_fd >= 0) posix_spawn_file_actions_addclose(&actions, close_fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

void stop(pid_t pid) {
  if (pid <= 0 || wait_exit(pid, 0ms)) return;
  kill(pid, SIGTERM);
  if (!wait_exit(pid, 3s)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

TEST(RealWindow, AClickOnAButtonIsTaken) {
  if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed: the window cannot be driven";
  testkit::TempDir work, game;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t x = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  work.file("xvfb.log"), fds[0]);
  close(fds[1]);
  std::string display;
  char c;
  while (x > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display.push_back(c);
  close(fds[0]);
  ASSERT_FALSE(display.empty()) << work.read("xvfb.log");
  setenv("DISPLAY", (":" + display).c_str(), 1);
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
    window = run("xdotool search --name '^zephel-button$' 2>/dev/null");
    window = window.substr(0, window.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(window.empty()) << work.read("zephel.log");
  if (!window.empty()) {
    std::this_thread::sleep_for(1s);  // shown after the define block and its pause
    run("xdotool mousemove --window " + window + " 20 20");
    std::this_thread::sleep_for(200ms);
    run("xdotool click 1");  // a click on nothing: 0, and the script waits again
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(wait_exit(z, 0ms).has_value()) << "a click beside the button ended the wait";
    run("xdotool mousemove --window " + window + " 250 180");
    std::this_thread::sleep_for(200ms);
    run("xdotool click 1");
  }
  auto status = wait_exit(z, 10s);
  EXPECT_TRUE(status.has_value()) << "the button wait did not end:\n" << work.read("zephel.log");
  if (status) {
    EXPECT_EQ(*status, 0) << work.read("zephel.log");
  }
  stop(z);
  stop(x);
  EXPECT_NE(work.read("vars.txt").find("%1=7"), std::string::npos) << work.read("vars.txt");
}

}  // namespace
}  // namespace zephel
