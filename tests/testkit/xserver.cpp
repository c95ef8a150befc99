/*
 * Starts child processes, waits for them with a limit and ends them; XServer is built on these
 * steps. The pid from spawn goes to wait_exit, which polls, or to stop, which asks, waits and then
 * kills. Both collect the child, and asking again about a collected one is answered without a
 * signal.
 */
#include "testkit/xserver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace zephel::testkit {

using namespace std::chrono_literals;

bool have_program(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string run_bounded(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(("timeout 10 " + cmd).c_str(), "r")) {
    char buf[512];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& output, int close_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Error output becomes a copy of the descriptor just opened, so both streams share one file
    // position and do not overwrite each other; the open must come first.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (close_fd >= 0) posix_spawn_file_actions_addclose(&actions, close_fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns its error instead of setting errno.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Looks every 20 ms, and at least once even with a limit of 0. Nothing means still running, while
// -1 means ended without an exit code to give.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Collected by an earlier wait: gone, and its number may belong to
    // another process by now, so it must not be signalled.
    if (r < 0 && errno == ECHILD) return -1;
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

void stop(pid_t pid) {
  // The pid check matters because kill with -1 signals every process it may, and -1 is what a
  // failed spawn or an unstarted XServer holds. The wait's result is tested for presence, so an
  // exit status of 0 counts as ended too.
  if (pid <= 0 || wait_exit(pid, 0ms)) return;
  kill(pid, SIGTERM);
  if (!wait_exit(pid, 3s)) {
    kill(pid, SIGKILL);
    // SIGKILL cannot be ignored, so this wait needs no limit; it keeps the child from staying
    // behind as a zombie.
    waitpid(pid, nullptr, 0);
  }
}

bool XServer::start(const std::string& log) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp"},
               log, fds[0]);
  // While this process held the write end, the read below would never see the end of the pipe if
  // the server died early.
  close(fds[1]);
  std::string number;
  char c;
  // The display number, written once the server takes clients.
  while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  // No number means that the server did not start or ended first; pid_ is kept, and the
  // destructor's stop deals with it.
  if (number.empty()) return false;
  display_ = ":" + number;
  return true;
}

}  // namespace zephel::testkit
