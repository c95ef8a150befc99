// Processes for the real-window tests: programs started and stopped with
// time limits, and an Xvfb server on a display it picks itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zephel::testkit {

bool have_program(const char* name);
// Runs an X client; its standard output. Bounded: a client that hangs (one
// holding the server, say) must not hang the test.
std::string run_bounded(const std::string& cmd);
// Starts a program with its output (both streams) in `output` (none when
// empty); `close_fd` is closed in the child. -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& args, const std::string& output, int close_fd = -1);
// The exit status, or nothing when the process still runs at the limit.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit);
// Ends a process that still runs: SIGTERM, then SIGKILL after 3 s.
void stop(pid_t pid);

// Xvfb on a free display (1024x768x24), for the length of one test.
class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { stop(pid_); }
  // `log` receives the server's output. False when it did not come up.
  bool start(const std::string& log);
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace zephel::testkit
