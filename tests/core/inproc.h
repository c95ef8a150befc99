// Runs a game inside the test process, so a test can set engine state that
// no script command can reach yet (variables, read-text bits, skip mode)
// between the run cycle's reset and the run phase.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel::inproc {

struct Result {
  int status = -1;
  std::string err;                 // standard error, UTF-8
  std::vector<std::string> text;   // --text-out lines
};

// Game files go into `dir` first; then `run` loads the script, runs the
// define block, resets, calls `before_run` and runs the game. Standard error
// is captured.
class Game {
 public:
  testkit::TempDir dir;
  core::Options options;
  std::string input;  // --input text

  Result run(const std::function<void(Engine&)>& before_run = {});
  // Loads the script and builds the label table only (no run).
  Result load(const std::function<void(Engine&)>& after_load = {});
  Engine& engine() { return *engine_; }

 private:
  void make_engine();
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace zephel::inproc
