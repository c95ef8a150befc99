// Program start through posix_spawn (never a shell) and the two signals.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

extern char** environ;

namespace zephel::platform {

namespace {

// Set in the signal handler and read by the main code, hence volatile sig_atomic_t; the handler
// does nothing else, as few calls are allowed there.
volatile sig_atomic_t g_resume = 0, g_end = 0;

void on_signal(int sig) {
  if (sig == SIGUSR1) g_resume = 1;
  if (sig == SIGUSR2) g_end = 1;
}

}  // namespace

// Returns the child's pid without waiting for it; once ended, the child stays a zombie until
// collect_program reaps it.
int start_program(const std::vector<std::string>& argv, bool search_path, const std::string& dir,
                  std::string& error) {
  if (argv.empty()) {
    error = "no program";
    return -1;
  }
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the spawn call; the list must end with
  // a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The program starts with the default signal handling and an empty mask,
  // whatever the engine has caught.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGUSR1);
  sigaddset(&defaults, SIGUSR2);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int r = search_path ? posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ)
                      : posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself and need not set errno.
  if (r != 0) {
    error = std::strerror(r);
    return -1;
  }
  return static_cast<int>(pid);
}

bool run_program_output(const std::vector<std::string>& argv, std::string& out,
                        std::string& error) {
  out.clear();
  if (argv.empty()) {
    error = "no program";
    return false;
  }
  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2 puts on
  // its standard output does not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this write end still open here, the read loop would never see the end of the output.
  close(fds[1]);
  if (r != 0) {
    close(fds[0]);
    error = std::strerror(r);
    return false;
  }
  constexpr std::size_t kLimit = 64 * 1024;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output past 64 KiB is read but dropped, so that a talkative program does not block on a full
    // pipe. With 65000 bytes held, a read of 4096 adds only 536.
    if (out.size() < kLimit) out.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), kLimit - out.size()));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = argv[0] + " failed";
    return false;
  }
  return true;
}

bool collect_program(int pid) {
  int status = 0;
  pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  // 0 means still running. The pid, or an error such as for a child already collected, counts as
  // ended.
  return r != 0;
}

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

void watch_program_signals() {
  static bool installed = false;
  if (!installed) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // the engine's own reads and writes go on
    sigaction(SIGUSR1, &sa, nullptr);
    sigaction(SIGUSR2, &sa, nullptr);
    installed = true;
  }
  // Done on every call, not just the first, so signals from before this watch are forgotten.
  g_resume = 0;
  g_end = 0;
}

ProgramSignal take_program_signal() {
  // End goes first; a Resume that came too stays set for the next call.
  if (g_end) {
    g_end = 0;
    return ProgramSignal::End;
  }
  if (g_resume) {
    g_resume = 0;
    return ProgramSignal::Resume;
  }
  return ProgramSignal::None;
}

void sleep_until_signal(std::uint32_t ms) {
  if (g_resume || g_end) return;
  // tv_nsec must stay below a full second: 1500 ms becomes 1 s and 500000000 ns.
  timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);  // EINTR: a signal came
}

}  // namespace zephel::platform
