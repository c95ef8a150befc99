// Commands that act on the window and its menu bar.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel {

namespace {

namespace cmd = resources::cmd;

void store_size(Engine& e, int value, const char* which) {
  core::skip_blanks(e);
  if (e.script.here() != '%')
    core::report_error(e, "構文エラー", std::string("getwindowsizeの") + which + "引数は数字変数です。");
  ++e.script.cursor;
  int n = values::read_num_var_number(e);
  e.vars.num[static_cast<std::size_t>(n)] = value;
  values::clamp_limited_variables(e);
}

// The menu commands' form: pumping before and after the post lets what is
// pending reach the window first and the command take effect before the
// script goes on.
void pump_passes(Engine& e) {
  for (int i = 0; i < 50; ++i) {
    interaction::idle(e, 2, false);
    interaction::pump_one_message(e);
    interaction::idle(e, 1, false);
  }
}

void pump_passes_cd(Engine& e) {
  for (int i = 0; i < 50; ++i)
    if (interaction::pump_one_message(e) == interaction::Pump::Idle) interaction::idle(e, 5, false);
}

void menu_command(Engine& e, int id) {
  pump_passes(e);
  shell::post_command(e, id);
  pump_passes(e);
}

// The pop-up that `insertmenu` with this depth fills: each step takes the
// first pop-up of the one above.
resources::Menu* insert_target(resources::Menu& bar, int depth) {
  resources::Menu* target = &bar;
  for (int d = 0; d < depth; ++d) {
    if (target->empty() || !target->front().popup) return nullptr;
    target = &target->front().items;
  }
  return target;
}

}  // namespace

// caption "title"
void cmd_caption(Engine& e) {
  e.shell.caption = core::read_string_arg(e);
  e.platform.set_title(e.platform.to_utf8(e.shell.caption));
}

// getwindowsize %w, %h
void cmd_getwindowsize(Engine& e) {
  store_size(e, e.shell.screen_width, "第一");
  core::expect_comma(e);
  store_size(e, e.shell.screen_height, "第二");
}

// insertmenu "text", KEYWORD[, depth]
void cmd_insertmenu(Engine& e) {
  shell::MenuBarState& mb = e.shell.menu;
  if (!mb.custom)
    core::report_error(e, "エラー", "resetmenuを使わないとメニューをカスタムできません。");
  std::string text = core::read_string_arg(e);
  core::expect_comma(e);
  std::string keyword = e.script.here() == '"' ? core::read_string_arg(e) : core::read_token(e);
  int depth = 0;
  if (core::comma_follows(e)) {
    core::expect_comma(e);
    depth = core::read_int_arg(e);
  }
  resources::MenuItem item;
  item.text = std::move(text);
  std::string lower = keyword;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "font") {
    item.popup = true;
    shell::enumerate_fonts(e);
    shell::fill_font_menu(e, item);
  } else if (lower == "sub") {
    item.popup = true;
  } else if (int command = resources::find_menu_keyword(keyword); command != 0) {
    item.command = command;
    if (command == cmd::kTextSpeed) e.text.slider_menu = true;
  } else {
    core::report_error(e, "エラー", "メニューカスタマイズ指定が間違っています。");
  }
  resources::Menu* target = insert_target(mb.script_bar, depth);
  if (!target) return;  // no pop-up at that depth: nothing to insert into
  target->insert(target->begin(), std::move(item));
}

// killmenu n
void cmd_killmenu(Engine& e) {
  int n = core::read_int_arg(e);
  shell::MenuBarState& mb = e.shell.menu;
  resources::Menu& bar = mb.custom ? mb.script_bar : mb.bar;
  if (n < 0 || n >= static_cast<int>(bar.size())) return;
  bar.erase(bar.begin() + n);
  shell::redraw_menu_bar(e);
}

// menu_automode
void cmd_menu_automode(Engine& e) { menu_command(e, cmd::kAuto); }
// menu_cd_off
void cmd_menu_cd_off(Engine& e) {
  pump_passes_cd(e);
  shell::post_command(e, cmd::kCdOff);
  pump_passes_cd(e);
}
// menu_cd_on
void cmd_menu_cd_on(Engine& e) { menu_command(e, cmd::kCdOn); }
// menu_click_def
void cmd_menu_click_def(Engine& e) { menu_command(e, cmd::kClickDef); }
// menu_click_page
void cmd_menu_click_page(Engine& e) { menu_command(e, cmd::kClickPage); }
// menu_dwavvol
void cmd_menu_dwavvol(Engine& e) { menu_command(e, cmd::kVolume); }
// menu_end
void cmd_menu_end(Engine& e) { menu_command(e, cmd::kEnd); }
// menu_full
void cmd_menu_full(Engine& e) { menu_command(e, cmd::kFull); }
// menu_window
void cmd_menu_window(Engine& e) { menu_command(e, cmd::kWindow); }

// minimizewindow
void cmd_minimizewindow(Engine& e) { e.platform.minimize(); }

// resetmenu
void cmd_resetmenu(Engine& e) {
  shell::MenuBarState& mb = e.shell.menu;
  if (mb.custom) core::report_error(e, "エラー", "resetmenuは一度だけしか使えません。");
  mb.custom = true;
  mb.script_bar.clear();
  mb.skip_font_list = true;
}

}  // namespace zephel
