// Commands of input devices, timed waits and traps.
#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "interaction/input_internal.h"

namespace zephel {

using namespace interaction;

namespace {

std::uint32_t ms_arg(Engine& e) { return static_cast<std::uint32_t>(std::max(0, core::read_int_arg(e))); }

bool label_follows(Engine& e) {
  core::skip_blanks(e);
  char c = e.script.here();
  return c == '*' || c == '"' || c == '$';
}

// The `off` / `stop` / `resume` words of the trap commands; false for others.
bool trap_word(Engine& e, bool timer) {
  std::string w = core::read_token(e);
  if (w == "off") {
    trap_control(e, timer, TrapControl::Off);
  } else if (w == "stop") {
    trap_control(e, timer, TrapControl::Stop);
  } else if (w == "resume") {
    trap_control(e, timer, TrapControl::Resume);
  } else {
    return false;
  }
  return true;
}

void click_trap_command(Engine& e, ClickTrapKind kind) {
  if (label_follows(e)) return arm_click_trap(e, core::read_label(e), kind);
  if (!trap_word(e, false))
    core::report_error(e, "エラー",
                       "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
}

void store_flag(Engine& e, std::string_view message, bool on) {
  store_num(e, read_num_var(e, message), on ? 1 : 0);
}

void set_cursor_command(Engine& e, bool relative) {
  std::int32_t n = core::read_int_arg(e);
  core::expect_comma(e);
  std::string tag = core::read_string_arg(e);
  core::expect_comma(e);
  std::int32_t x = core::read_int_arg(e);
  core::expect_comma(e);
  std::int32_t y = core::read_int_arg(e);
  if (n != 0 && n != 1)
    core::report_error(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  // The tag is kept in a 255-byte field; a longer one would load another file.
  if (tag.size() > 255) core::report_error(e, "エラー", "カーソルの画像指定が長すぎます。");
  set_click_cursor(e, n, tag, x, y, relative);
}

int overlay_number(Engine& e, std::string_view command) {
  std::int32_t n = core::read_int_arg(e);
  if (n < 0 || n >= kOverlayCount)
    core::report_error(e, "エラー", std::string(command) + "の番号は0から99までです。");
  return n;
}

}  // namespace

// wait ms
void cmd_wait(Engine& e) { timed_wait(e, ms_arg(e), false); }

// delay ms
void cmd_delay(Engine& e) { timed_wait(e, ms_arg(e), true); }

// spwait sprite
void cmd_spwait(Engine& e) { sprite_wait(e, core::read_int_arg(e)); }

// resettimer
void cmd_resettimer(Engine& e) { e.input.timer_start = e.platform.ticks_ms(); }

// gettimer %v
void cmd_gettimer(Engine& e) {
  int v = read_num_var(e, "gettimerの引数は数字変数です。");
  store_num(e, v, elapsed_at_least_one(e, e.input.timer_start));
}

// waittimer ms
void cmd_waittimer(Engine& e) { wait_timer(e, ms_arg(e)); }

// click
void cmd_click(Engine& e) {
  plain_click_wait(e);
  finish_menu_wait(e);
}

// clickpos %x, %y
void cmd_clickpos(Engine& e) {
  int x = read_num_var(e, "clickposの第一引数は数字変数です。");
  core::expect_comma(e);
  int y = read_num_var(e, "clickposの第ニ引数は数字変数です。");
  plain_click_wait(e);
  if (finish_menu_wait(e)) return;
  store_num(e, x, e.input.click_x);
  store_num(e, y, e.input.click_y);
}

// clickclear
void cmd_clickclear(Engine& e) { e.input.click_x = e.input.click_y = -1; }

// lrclick
void cmd_lrclick(Engine& e) {
  lr_click(e);
  finish_menu_wait(e);
}

// lr_trap_value %v | off
void cmd_lr_trap_value(Engine& e) {
  if (next_is(e, '%')) {
    int v = read_num_var(e, "");
    store_num(e, v, 0);
    e.input.recorder_var = v;
    return;
  }
  if (core::read_token(e) != "off")
    core::report_error(e, "エラー", "getclick命令の引数は数字変数です");
  e.input.recorder_var = -1;
}

// isdown %v
void cmd_isdown(Engine& e) {
  store_flag(e, "isdownの引数は数字変数です。", is_key_down(e, platform::vk::kLButton));
}

// checkkey %v, "name"
void cmd_checkkey(Engine& e) {
  int v = read_num_var(e, "checkの第一引数は数字変数です。");
  core::expect_comma(e);
  std::string name = core::read_string_arg(e);
  store_num(e, v, !name.empty() && named_key_down(e, name) ? 1 : 0);
}

// getmousepos %x, %y
void cmd_getmousepos(Engine& e) {
  int x = read_num_var(e, "getmouseposの第一引数は数字変数です。");
  core::expect_comma(e);
  int y = read_num_var(e, "getmouseposの第ニ引数は数字変数です。");
  int px = 0, py = 0;
  e.platform.pointer(px, py);
  store_num(e, x, px);
  store_num(e, y, py);
}

// movemousecursor x, y
void cmd_movemousecursor(Engine& e) {
  std::int32_t x = core::read_int_arg(e);
  core::expect_comma(e);
  std::int32_t y = core::read_int_arg(e);
  move_mouse(e, x, y);
}

// getjoypad %v1, ..., %v10
void cmd_getjoypad(Engine& e) {
  static const char* const kOrdinal[10] = {"一", "ニ", "三", "四", "五",
                                           "六", "七", "八", "九", "十"};
  for (int i = 0; i < 10; ++i) {
    if (i > 0) core::expect_comma(e);
    int v = read_num_var(e, std::string("getjoypadの第") + kOrdinal[i] + "引数は数字変数です。");
    store_num(e, v, 0);  // no joypad is read
  }
}

// trap *label | off | stop | resume
void cmd_trap(Engine& e) { click_trap_command(e, {false, false, false}); }
// trap2 *label | off | stop | resume
void cmd_trap2(Engine& e) { click_trap_command(e, {false, false, true}); }
// lr_trap *label | off | stop | resume
void cmd_lr_trap(Engine& e) { click_trap_command(e, {true, false, false}); }
// lr_trap2 *label | off | stop | resume
void cmd_lr_trap2(Engine& e) { click_trap_command(e, {true, false, true}); }
// r_trap *label | off | stop | resume
void cmd_r_trap(Engine& e) { click_trap_command(e, {true, true, false}); }

// timertrap *label, ms | off | stop | resume
void cmd_timertrap(Engine& e) {
  if (label_follows(e)) {
    std::string label = core::read_label(e);
    core::expect_comma(e);
    arm_timer_trap(e, std::move(label), ms_arg(e));
    return;
  }
  if (!trap_word(e, true))
    core::report_error(e, "エラー",
                       "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
}

// isskip %v
void cmd_isskip(Engine& e) {
  int v = read_num_var(e, "isskipの引数は数字変数です。");
  store_num(e, v, e.input.auto_mode ? 2 : e.input.skip_mode ? 1 : 0);
}

// skipoff
void cmd_skipoff(Engine& e) { skip_off(e); }

// ispage %v
void cmd_ispage(Engine& e) {
  int v = read_num_var(e, "ispageの引数は数字変数です。");
  store_num(e, v, e.input.is_page);
}

// isfull %v
void cmd_isfull(Engine& e) { store_flag(e, "isfullの引数は数字変数です。", e.platform.fullscreen()); }

// autoclick ms
void cmd_autoclick(Engine& e) {
  std::int32_t ms = core::read_int_arg(e);
  e.input.autoclick = ms != 0;
  e.input.autoclick_ms = static_cast<std::uint32_t>(std::max(0, ms));
  if (ms != 0) post_menu_command(e, 40008);  // stop at every click wait
}

// automode_time n
void cmd_automode_time(Engine& e) { e.input.auto_time = core::read_int_arg(e); }

// automode_time2 low, n, high
void cmd_automode_time2(Engine& e) {
  std::int32_t low = core::read_int_arg(e);
  core::expect_comma(e);
  std::int32_t n = core::read_int_arg(e);
  core::expect_comma(e);
  std::int32_t high = core::read_int_arg(e);
  e.input.auto_time_low = low;
  e.input.auto_time = n;
  e.input.auto_time_high = high;
}

// automode
void cmd_automode(Engine&) {}

// mousemode n
void cmd_mousemode(Engine& e) {
  e.input.cursor_hidden = core::read_int_arg(e) == 0;
  e.platform.show_cursor(!e.input.cursor_hidden);
}

// mousecursor off | "file"
void cmd_mousecursor(Engine& e) {
  core::skip_blanks(e);
  char c = e.script.here();
  if (c == '"' || c == '$') return set_mouse_cursor_file(e, core::read_string_arg(e));
  std::string w = core::read_token(e);
  if (w != "off") core::report_error(e, "エラー", "mousecursorのパラメータは、offかファイル名です。");
  set_standard_pointer(e);
}

// setcursor n, "tag", x, y
void cmd_setcursor(Engine& e) { set_cursor_command(e, true); }

// abssetcursor n, "tag", x, y
void cmd_abssetcursor(Engine& e) { set_cursor_command(e, false); }

// getret %v | ?array[...] | $v
void cmd_getret(Engine& e) {
  core::skip_blanks(e);
  switch (e.script.here()) {
    case '%':
      store_num(e, read_num_var(e, ""), e.input.ret_value);
      return;
    case '$':
      store_str(e, read_str_var(e, ""), e.input.ret_text);
      return;
    case '?':
      store_array_element(e, e.input.ret_value);
      return;
    default:
      core::report_error(e, "構文エラー", "getretの第一引数は数字／文字変数／配列です。");
  }
}

// layermessage layer, "text"
void cmd_layermessage(Engine& e) {
  std::int32_t layer = core::read_int_arg(e);
  core::expect_comma(e);
  std::string text = core::read_string_arg(e);
  bool redraw = false;
  if (!layer_message(e, layer, text, redraw))
    core::report_error(e, "エラー", "そのレイヤにはメッセージ関数がありません。");
  if (redraw) mark_dirty(e, {0, 0, screen_width(e), screen_height(e)});
}

// bar n, value, x, y, width, height, maximum, #rrggbb
void cmd_bar(Engine& e) {
  int n = overlay_number(e, "bar");
  Gauge g;
  int* fields[] = {&g.value, &g.x, &g.y, &g.width, &g.height, &g.maximum};
  for (int* f : fields) {
    core::expect_comma(e);
    *f = core::read_int_arg(e);
  }
  core::expect_comma(e);
  g.colour = core::read_colour(e);
  set_gauge(e, n, g);
}

// barclear
void cmd_barclear(Engine& e) { clear_gauges(e); }

// prnum n, value, x, y, digit width, height, #rrggbb
void cmd_prnum(Engine& e) {
  int n = overlay_number(e, "prnum");
  NumberDisplay d;
  int* fields[] = {&d.value, &d.x, &d.y, &d.digit_width, &d.height};
  for (int* f : fields) {
    core::expect_comma(e);
    *f = core::read_int_arg(e);
  }
  core::expect_comma(e);
  d.colour = core::read_colour(e);
  set_number_display(e, n, d);
}

// prnumclear
void cmd_prnumclear(Engine& e) { clear_number_displays(e); }

}  // namespace zephel
