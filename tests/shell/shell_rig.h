// Runs a game through the shell's real start-up (shell::run_engine) inside
// the test process, so a test can look at the shell's state afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel::shell_test {

class ShellGame {
 public:
  testkit::TempDir dir;
  core::Options options;
  std::string input;  // --input text
  // Runs on the new engine before it starts (to set an observer, say).
  std::function<void(Engine&)> prepare;

  // Writes the UTF-8 script as 0.txt (Shift-JIS) and runs it headless.
  int run(std::string_view utf8_script);
  Engine& engine() { return *engine_; }
  const std::string& err() const { return err_; }
  const std::vector<std::string>& log() const { return engine_->shell.lifecycle_log; }
  // How often a step appears in the lifecycle log.
  int count(std::string_view step) const;

 private:
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<Engine> engine_;
  std::string err_;
};

// A fresh engine over an empty game, for driving the window procedure
// directly (the headless platform, the built-in menu bar attached).
struct BareEngine {
  BareEngine();
  testkit::TempDir dir;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> e;
};

}  // namespace zephel::shell_test
