/*
 * Runs a game script inside the calling process on a headless platform and returns the exit
 * status, the captured standard error and, after a full run, the text-out lines. Both entry points
 * build the engine first and then take the start-up steps in a fixed order inside a try block; an
 * EngineStop thrown there ends the work and supplies the status. The engine outlives the call, so
 * a test can inspect it afterwards.
 */
#include "inproc.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/readers.h"
#include "core/run_loop.h"
#include "core/stop.h"

namespace zephel::inproc {

namespace {

void init_all(Engine& e) {
  e.shell.game_seen = false;
  e.shell.stop_request = false;
  values::init(e);
  flow::init(e);
  graphics::init(e);
  text::init(e);
  interaction::init(e);
  sound::init(e);
  archive::init(e);
  persistence::init(e);
  lua::init(e);
  plugin::init(e);
}

std::vector<std::string> read_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

void Game::make_engine() {
  options.game_dir = dir.path();
  options.headless = true;
  if (options.text_out.empty()) options.text_out = dir.file("text-out.txt");
  platform::HeadlessOptions h;
  if (!input.empty()) {
    // The platform takes its input from a file, so the text is written out before the platform is
    // made.
    dir.write("input-events.txt", input);
    h.input_file = dir.file("input-events.txt");
  }
  h.max_ms = options.max_ms;
  h.auto_click_ms = options.auto_click_ms;
  std::string error;
  platform_ = platform::make_headless(h, error);
  EXPECT_TRUE(platform_) << error;
  engine_ = std::make_unique<Engine>(*platform_, options);
}

Result Game::load(const std::function<void(Engine&)>& after_load) {
  make_engine();
  Engine& e = *engine_;
  Result r;
  testing::internal::CaptureStderr();
  try {
    lua::detect_library(e);
    init_all(e);
    core::load_script(e);
    core::build_label_table(e);
    if (after_load) after_load(e);
    r.status = core::kExitOk;
  } catch (const core::EngineStop& stop) {
    r.status = stop.exit_status;
  }
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

Result Game::run(const std::function<void(Engine&)>& before_run) {
  make_engine();
  Engine& e = *engine_;
  Result r;
  testing::internal::CaptureStderr();
  try {
    lua::detect_library(e);
    core::read_config_file(e);
    text::open_text_out(e);
    init_all(e);
    core::load_script(e);
    graphics::create_screen(e);
    // Sized from the script's length, so the script must be loaded first.
    e.persist.kidoku.assign(static_cast<std::size_t>(e.script.length / 8), 0);
    core::build_label_table(e);
    // Runs the define block. The reset follows it, so state set in before_run is not cleared again
    // before the game starts.
    core::run_interpreter(e, 1);
    shell::reset(e);
    if (before_run) before_run(e);
    core::run_interpreter(e, 0);
    r.status = core::kExitOk;
  } catch (const core::EngineStop& stop) {
    r.status = stop.exit_status;
  }
  // Stands after the try block so that it also runs when the engine stopped early, and before the
  // capture ends and the text file is read.
  shell::shutdown(e);
  r.err = testing::internal::GetCapturedStderr();
  r.text = read_lines(dir.read("text-out.txt"));
  return r;
}

}  // namespace zephel::inproc
