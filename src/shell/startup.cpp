// Process start, the initialisation and the run cycle.
#include <cstdio>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/run_loop.h"
#include "core/stop.h"

namespace zephel::shell {

namespace {

// Start-up defaults of the state that a fresh load must not inherit.
void pre_load_reset(Engine& e) {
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

void open_window(Engine& e) {
  if (e.shell.window_open) return;
  platform::WindowSpec spec;
  spec.width = e.shell.screen_width;
  spec.height = e.shell.screen_height;
  spec.scale = e.options.scale;
  spec.fullscreen = e.options.fullscreen;
  spec.title = "Zephel";
  if (!e.platform.open_window(spec)) {
    std::fprintf(stderr, "zephel: cannot open the window\n");
    throw core::EngineStop{core::kExitBadOptions};
  }
  e.shell.window_open = true;
}

// Loads the script and runs the define block; false when `definereset`
// asked to load again.
void initialise(Engine& e) {
  pre_load_reset(e);
  core::load_script(e);
  graphics::create_screen(e);
  e.persist.kidoku.assign(static_cast<std::size_t>(e.script.length / 8), 0);
  core::build_label_table(e);
  open_window(e);
  core::run_interpreter(e, 1);
}

}  // namespace

void set_screen_size(Engine& e, int width, int height) {
  e.shell.screen_width = width;
  e.shell.screen_height = height;
  if (e.shell.window_open) e.platform.resize_window(width, height);
}

void reset(Engine& e) {
  e.script.line_tag_done = false;
  archive::reset(e);
  sound::reset(e);
  values::reset(e);
  flow::reset(e);
  graphics::reset(e);
  text::reset(e);
  interaction::reset(e);
  persistence::reset(e);
  lua::reset(e);
  plugin::reset(e);
  core::jump_to_label(e, "start");
}

void shutdown(Engine& e) {
  if (e.shell.shut_down) return;
  e.shell.shut_down = true;
  sound::stop_all_now(e);
  persistence::save_persistent_state(e);
  text::close_text_out(e);
}

void release_instance_lock(Engine&) {}

int run_engine(Engine& e) {
  try {
    lua::detect_library(e);
    e.plugin.allowed = e.options.allow_plugins;
    core::read_config_file(e);
    text::open_text_out(e);
    for (;;) {
      initialise(e);
      if (e.shell.quit) break;
      if (e.shell.stop_request) continue;  // definereset in the define block
      while (!e.shell.quit && !e.shell.stop_request) {
        reset(e);
        core::run_interpreter(e, 0);
      }
      if (e.shell.quit) break;
    }
    shutdown(e);
    return core::kExitOk;
  } catch (const core::EngineStop& stop) {
    shutdown(e);
    return stop.exit_status;
  }
}

}  // namespace zephel::shell
