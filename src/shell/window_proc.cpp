// The window procedure: messages become the flags that waits poll. It runs
// inside whatever pump is running (waits, menus, dialogs, boxes) and runs
// no script commands.
#include "core/engine.h"
#include "core/error.h"
#include "core/stop.h"
#include "shell/shell_internal.h"

namespace zephel::shell {

namespace {

using K = core::MessageKind;
namespace vk = platform::vk;

void store_position(Engine& e, const core::Message& m) {
  e.input.mouse_x = m.x;
  e.input.mouse_y = m.y;
  e.shell.last_param1 = m.x;
  e.shell.last_param2 = m.y;
}

void store_click_position(Engine& e, const core::Message& m) {
  store_position(e, m);
  e.input.click_x = m.x;
  e.input.click_y = m.y;
}

// A button release: a click, unless it only ends skip or automatic mode.
void button_up(Engine& e, const core::Message& m, bool& click_flag, std::int32_t recorded) {
  interaction::InteractionState& in = e.input;
  if (in.auto_mode || in.skip_mode) {
    interaction::skip_off(e);
    return;
  }
  click_flag = true;
  if (in.recorder_var >= 0) {
    if (in.recorder_var >= values::kVariableCount)
      core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
    e.vars.num[static_cast<std::size_t>(in.recorder_var)] = recorded;
    in.recorder_var = -1;
  }
  store_click_position(e, m);
  e.shell.left_press = true;
}

bool is_pointer_message(K k) {
  return k == K::LButtonDown || k == K::LButtonUp || k == K::RButtonDown || k == K::RButtonUp ||
         k == K::MButtonDown || k == K::MButtonUp || k == K::MouseMove || k == K::Wheel;
}

// The pointer the window shows: none under `mousemode 0`, the script's own
// over the picture, else the arrow.
void pointer_shape(Engine& e, const core::Message& m) {
  const interaction::InteractionState& in = e.input;
  e.platform.show_cursor(!in.cursor_hidden);
  bool inside = m.x > 0 && m.y > 0 && m.x < e.shell.screen_width && m.y < e.shell.screen_height;
  const interaction::PointerImage& p = in.pointer;
  if (in.custom_pointer && inside && !p.rgba.empty())
    e.platform.set_pointer_image(p.rgba.data(), p.width, p.height, p.hot_x, p.hot_y);
  else
    e.platform.set_pointer_image(nullptr, 0, 0, 0, 0);
}

// Full screen: the bar comes down when the pointer reaches the top.
void full_screen_bar(Engine& e, int y) {
  MenuBarState& mb = e.shell.menu;
  if (!e.shell.fullscreen || mb.deleted) return;
  if (y < kFullScreenBarZone && mb.hidden) {
    mb.hidden = false;
    attach_menu_bar(e, true);
  } else if (y >= kFullScreenBarZone && !mb.hidden) {
    mb.hidden = true;
    attach_menu_bar(e, false);
  }
}

void character(Engine& e, const core::Message& m) {
  interaction::InteractionState& in = e.input;
  in.skip_mode = false;
  in.typed += m.text;
  e.shell.last_param1 = m.key;
  e.shell.last_param2 = 0;
  if (m.key == 'n') post_command(e, resources::cmd::kSkip);
  if (m.key == ' ') in.left_click = true;
  if (m.key == '\r' && !in.buttons.settings.get_enter) in.left_click = true;
  if (m.key == 'd' && e.script.text_files) core::open_debug_window(e);
  if ((m.key == 'v' || m.key == 'V') && !e.shell.modal) toggle_self_voicing(e);
}

void key_down(Engine& e, const core::Message& m) {
  // The game never sees this F12: it reads as up until released.
  if (is_screenshot_key(m)) return save_screenshot(e);
  e.input.last_key = m.key;
  // Default handling of system keys: Alt+F4 closes, F10 opens the menu.
  if (m.key == vk::kF4 && m.alt) return request_close(e);
  if (m.key == vk::kF10 && !m.alt && e.shell.menu.attached) {
    core::Message open;
    open.kind = K::Command;
    open.key = syscmd::kKeyMenu;
    e.messages.post(std::move(open));
  }
}

void key_up(Engine& e, const core::Message& m) {
  MenuBarState& mb = e.shell.menu;
  if (m.key == vk::kMenu && e.shell.fullscreen && mb.hidden && !mb.deleted) {
    mb.hidden = false;
    attach_menu_bar(e, true);
  }
}

// Pointer events over the menu bar, outside a menu loop.
void bar_command(Engine& e, const core::Message& m) {
  MenuBarState& mb = e.shell.menu;
  int entry = bar_entry_at(e, m.x, m.y);
  const resources::MenuItem* item =
      entry >= 0 ? &mb.bar[static_cast<std::size_t>(entry)] : nullptr;
  switch (m.key) {
    case syscmd::kBarMove:
      if (entry != mb.hot) {
        mb.hot = entry;
        redraw_menu_bar(e);
      }
      break;
    case syscmd::kBarPress:
      if (!item) break;
      if (item->popup) {
        run_menu_loop(e, entry, false);
      } else {
        mb.pressed = entry;
        redraw_menu_bar(e);
      }
      break;
    case syscmd::kBarRelease: {
      bool chosen = item && !item->popup && entry == mb.pressed;
      mb.pressed = -1;
      redraw_menu_bar(e);
      if (chosen) post_command(e, item->command);
      break;
    }
    default:
      break;
  }
}

void command(Engine& e, const core::Message& m) {
  if (m.key == sound::kCdNotifyCommand) return sound::on_cd_notify(e, m);
  if (m.key >= syscmd::kBarPress && m.key <= syscmd::kBarMove) return bar_command(e, m);
  if (m.key == syscmd::kKeyMenu) return run_menu_loop(e, 0, true);
  if (m.key == syscmd::kEndSession) return close_window(e);
  if (m.key == syscmd::kRestore) {
    // Back from minimised in full screen: full screen is entered again.
    int dw = 0, dh = 0;
    e.platform.desktop_size(dw, dh);
    if (e.shell.fullscreen && dw > e.shell.screen_width) {
      e.shell.fullscreen = false;
      post_command(e, resources::cmd::kFull);
    }
    return;
  }
  e.shell.last_param1 = m.key;
  e.shell.last_param2 = 0;
  run_menu_command(e, m.key);
}

// The ":close" callback decides whether the window closes, without a
// question: only the boolean true lets it close (a failure is reported by
// the Lua host with the callback's message).
bool close_callback_allows(Engine& e) { return lua::close_allowed(e); }

// The housekeeping of the sound and movie folders, every 30 ms.
void timer(Engine& e) { sound::timer_tick(e); }

}  // namespace

void translate_accelerator(core::Message& m) {
  if (m.kind == K::KeyDown && m.key == vk::kReturn && m.alt && !m.ctrl && !m.shift) {
    m = core::Message{};
    m.kind = K::Command;
    m.key = resources::kAcceleratorCommand;
  }
}

bool take_timer_message(Engine& e, core::Message& out) {
  ShellState& sh = e.shell;
  if (!sh.timer_running) return false;
  std::uint32_t now = e.platform.ticks_ms();
  if (now - sh.timer_last < kTimerPeriodMs) return false;
  sh.timer_last = now;
  out = core::Message{};
  out.kind = K::Timer;
  out.key = kTimerId;
  return true;
}

void run_timer_if_due(Engine& e) {
  core::Message m;
  if (take_timer_message(e, m)) window_procedure(e, m);
}

void start_timer(Engine& e) {
  e.shell.timer_running = true;
  e.shell.timer_last = e.platform.ticks_ms();
}

void stop_timer(Engine& e) { e.shell.timer_running = false; }

void post_command(Engine& e, int id) {
  core::Message m;
  m.kind = K::Command;
  m.key = id;
  e.messages.post(std::move(m));
}

void window_procedure(Engine& e, const core::Message& m) {
  interaction::InteractionState& in = e.input;
  in.last_message = m;
  if (m.kind != K::Timer && is_pointer_message(m.kind)) pointer_shape(e, m);
  // getfunction keeps F10 for the button wait.
  if ((m.kind == K::KeyDown || m.kind == K::KeyUp) && m.key == vk::kF10 &&
      in.buttons.settings.get_function)
    return;
  switch (m.kind) {
    case K::MouseMove:  // the position; full screen shows or hides the bar
      store_position(e, m);
      full_screen_bar(e, m.y);
      break;
    case K::LButtonDown:
      store_click_position(e, m);
      e.shell.left_press = true;
      break;
    case K::LButtonUp:
      button_up(e, m, in.left_click, 1);
      break;
    case K::RButtonDown:
      store_click_position(e, m);
      e.shell.right_press = true;
      break;
    case K::RButtonUp:
      button_up(e, m, in.right_click, -1);
      break;
    case K::MButtonUp:
      button_up(e, m, in.middle_click, -1);
      break;
    case K::Wheel:  // the signed turn, for the waits and the sprite buttons
      in.wheel = m.wheel;
      e.shell.last_param1 = m.wheel;
      e.shell.last_param2 = 0;
      break;
    case K::KeyDown:
      key_down(e, m);
      break;
    case K::KeyUp:
      key_up(e, m);
      break;
    case K::Char:
      character(e, m);
      break;
    case K::Command:
      command(e, m);
      break;
    case K::Timer:
      timer(e);
      break;
    case K::Close:
      request_close(e);
      break;
    case K::Paint:  // the platform keeps the picture; show it whole again
      if (e.plugin.in_plugin) break;  // an exec_dll plug-in owns the window's picture
      e.graphics.damage = {0, 0, e.graphics.window_buffer.width, e.graphics.window_buffer.height};
      e.graphics.damaged = !e.graphics.window_buffer.bits.empty();
      break;
    default:
      break;
  }
}

void request_close(Engine& e) {
  ShellState& sh = e.shell;
  if (sh.quit) return;
  stop_timer(e);
  if (lua::has_callback(e, ":close")) {
    // The callback decides alone; no question is asked.
    if (!close_callback_allows(e)) {
      start_timer(e);
      return;
    }
  } else if (!question_box(e, sh.quit_title, sh.quit_text)) {
    start_timer(e);
    return;
  }
  close_window(e);
}

void close_window(Engine& e) {
  ShellState& sh = e.shell;
  log_step(e, "close");
  sh.quit = true;
  plugin::finalize_layers(e);
  interaction::skip_off(e);
  e.input.autoclick = false;
  release_instance_lock(e);
  shutdown(e);
  throw core::EngineStop{core::kExitOk};
}

}  // namespace zephel::shell
