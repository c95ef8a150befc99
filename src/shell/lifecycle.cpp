// The shell's defaults, the reset of the run cycle and the window's
// destruction (the shutdown every run ends with).
#include <cstdio>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "platform/instance_lock.h"

namespace zephel::shell {

void log_step(Engine& e, std::string_view step) {
  // Bounded: a script that resets in a loop must not grow it for ever.
  std::vector<std::string>& log = e.shell.lifecycle_log;
  if (log.size() >= 4096) log.erase(log.begin(), log.begin() + 2048);
  log.emplace_back(step);
}

void init(Engine& e) {
  ShellState& sh = e.shell;
  sh.game_seen = false;
  sh.stop_request = false;
  sh.reset_request = false;
  sh.version_line1 = "Zephel Version 2.95";
  sh.version_line2 = "a script engine for picture-and-text games";
  sh.quit_text = "終了しますか？";
  sh.quit_title = "終了確認";
  sh.reset_text = "リセットしますか？";
  sh.reset_title = "リセット確認";
  sh.menu.skip_font_list = false;
}

void set_screen_size(Engine& e, int width, int height) {
  e.shell.screen_width = width;
  e.shell.screen_height = height;
  if (!e.shell.window_open) return;
  e.platform.resize_window(width, height);
  if (!e.shell.fullscreen) e.platform.center_window();
  redraw_menu_bar(e);
}

void reset(Engine& e) {
  log_step(e, "reset");
  e.script.line_tag_done = false;
  // The CSV file of the data commands is closed by the values folder's reset
  // below; archive indexes first, so that what follows finds its files.
  archive::reset(e);
  sound::reset(e);  // every sound stopped, the CD closed
  graphics::reset(e);
  text::reset(e);
  interaction::reset(e);
  persistence::reset(e);
  plugin::reset(e);
  direct::reset(e);  // offscreen drawing off
  e.shell.left_press = e.shell.right_press = false;
  e.shell.reset_request = false;
  values::reset(e);  // local variables cleared
  flow::reset(e);    // the gosub stack emptied
  core::jump_to_label(e, "start");
  // system.lua (once per process) is the Lua host's reset.
  lua::reset(e);
  if (lua::has_callback(e, ":reset")) {
    e.shell.define_phase = 0;
    if (!lua::call_callback(e, ":reset", {}))
      core::report_error(e, "エラー", "resetのコールバック関数中でエラーが発生しました。");
  }
}

void release_instance_lock(Engine& e) { platform::release_lock(e.shell.instance_lock); }

void shutdown(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.shut_down) return;
  sh.shut_down = true;
  log_step(e, "shutdown");
  stop_timer(e);
  if (lua::has_callback(e, ":end") && !lua::call_callback(e, ":end", {}))
    message_box(e, "エラー", "終了時のコールバック関数がエラーを返しています。\n" + e.lua.last_error);
  sound::stop_movie(e);  // background movies too: their decoders are freed here
  sound::close_avi_capture(e);  // what was recorded is kept
  values::shutdown(e);  // a CSV file still open is written
  persistence::save_persistent_state(e);
  sound::stop_all_now(e);
  lua::finalize(e);  // after :end and the sounds
  if (sh.fullscreen && sh.window_open) e.platform.set_fullscreen(false);
  text::close_text_out(e);
  release_instance_lock(e);
}

}  // namespace zephel::shell
