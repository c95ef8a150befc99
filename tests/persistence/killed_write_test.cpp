// A run killed at any moment leaves the global save whole: the old one or
// the new one, never a file cut in the middle.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include "persistence/state_files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

// Starts the engine on the game and kills it (SIGKILL) after `ms` of real time.
void run_and_kill(const testkit::TempDir& dir, int ms) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(ZEPHEL_BINARY, ZEPHEL_BINARY, "--headless", "--auto-click", "1100", "--max-ms", "100000000",
          dir.path().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
}

TEST(KilledWrite, TheGlobalSaveIsNeverTorn) {
  testkit::TempDir dir;
  // Every pass changes the globals and idles past the second that writes
  // them, so the file is rewritten again and again.
  dir.script("*define\nglobalon\ngame\n*start\n*loop\nadd %200,1\nmov %201,%200*2\nitoa $200,%200\n"
             "click\ngoto *loop\n");
  int last = 0;
  for (int ms : {150, 230, 310, 390, 470}) {
    run_and_kill(dir, ms);
    if (!dir.exists("gloval.sav")) continue;
    const std::string bytes = dir.read("gloval.sav");
    std::array<std::int32_t, 4096> num{};
    std::array<std::string, 4096> str;
    persistence::decode_global_save(bytes, 200, num, str);
    EXPECT_EQ(num[201], 2 * num[200]) << ms;
    EXPECT_EQ(str[200], std::to_string(num[200])) << ms;
    EXPECT_EQ(bytes.size(), 3896u * 5 + str[200].size()) << ms;
    EXPECT_GE(num[200], last) << "each run goes on from the last save";
    last = num[200];
  }
  EXPECT_GT(last, 0) << "the runs wrote the file";
}

}  // namespace
}  // namespace zephel
