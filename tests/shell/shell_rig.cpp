/*
 * Builds an engine on the headless platform in two ways. ShellGame writes the script and options,
 * goes through the real start-up and keeps the engine for inspection; BareEngine does a few
 * start-up steps by hand and runs no script.
 */
#include "shell_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/stop.h"

namespace zephel::shell_test {

int ShellGame::run(std::string_view utf8_script) {
  dir.script(utf8_script);
  options.game_dir = dir.path();
  options.headless = true;
  platform::HeadlessOptions h;
  // Without input text no event file is named at all.
  if (!input.empty()) {
    dir.write("input-events.txt", input);
    h.input_file = dir.file("input-events.txt");
  }
  h.max_ms = options.max_ms;
  std::string error;
  platform_ = platform::make_headless(h, error);
  EXPECT_TRUE(platform_) << error;
  engine_ = std::make_unique<Engine>(*platform_, options);
  if (prepare) prepare(*engine_);
  // Only the run itself is captured, so what `prepare` prints is not in err().
  testing::internal::CaptureStderr();
  int status = shell::run_engine(*engine_);
  err_ = testing::internal::GetCapturedStderr();
  return status;
}

int ShellGame::count(std::string_view step) const {
  const auto& l = engine_->shell.lifecycle_log;
  return static_cast<int>(std::count(l.begin(), l.end(), step));
}

BareEngine::BareEngine() {
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  std::string error;
  platform = platform::make_headless(platform::HeadlessOptions{}, error);
  e = std::make_unique<Engine>(*platform, o);
  e->platform.open_window({});
  e->shell.window_open = true;
  // The screen and the shell are set up before the menu bar is put in and attached.
  graphics::create_screen(*e);
  shell::init(*e);
  e->shell.menu.bar = resources::builtin_menu();
  shell::attach_menu_bar(*e, true);
}

}  // namespace zephel::shell_test
