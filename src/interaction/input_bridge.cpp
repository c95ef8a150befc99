// The links from the waits, buttons, choices and menus to the subsystems
// they drive. Each is one call into the owner's API, so the rest of this
// folder never reaches into another folder's state.
#include "core/engine.h"
#include "core/error.h"
#include "interaction/rmenu_internal.h"

namespace zephel::interaction {

// ---------------------------------------------------------------- variables

void store_array_element(Engine& e, std::int32_t) {
  core::report_error(e, "エラー", "配列はまだ使えません。");
}

// ---------------------------------------------------------------- sprites

bool sprite_info(Engine&, int, SpriteInfo& out) {
  out = SpriteInfo{};
  return false;
}
void sprite_show_cell(Engine&, int, int) {}
void sprite_hide(Engine&, int) {}
void sprite_move(Engine&, int, int, int) {}
void sprite_set_interval(Engine&, int, int) {}
void sprite_restart_animation(Engine&, int) {}
bool sprite_transparent_at(Engine&, int, int, int) { return false; }

void animation_tick(Engine& e) { graphics::animation_tick(e); }

void load_button_image(Engine&, const std::string&, graphics::DibSurface& out) {
  out = graphics::DibSurface{};
}

// ---------------------------------------------------------------- screen

void mark_dirty(Engine&, const platform::Rect&) {}
void show_dirty_now(Engine& e) { graphics::present(e); }
void recompose_all_now(Engine& e) { graphics::present(e); }
void restore_from_composition(Engine&, const platform::Rect&) {}
void present_rect(Engine& e, const platform::Rect&) { graphics::present(e); }
void blit_to_display(Engine&, const graphics::DibSurface&, int, int, int, int, int, int) {}
void recompose_without_text_window(Engine&) {}
void mark_text_window_shown(Engine&) {}
void recompose_for_window_erase(Engine& e) { graphics::present(e); }
int screen_width(const Engine& e) { return e.shell.screen_width; }
int screen_height(const Engine& e) { return e.shell.screen_height; }

// ---------------------------------------------------------------- text window

TextGeometry text_geometry(Engine&) { return TextGeometry{}; }
void hide_text_window(Engine&) {}
void show_text_window(Engine&, bool) {}
bool text_window_shown(Engine&) { return false; }
void set_text_window_visible(Engine&, bool) {}
bool text_window_visible(Engine&) { return false; }
void new_page(Engine& e) { text::clear_window(e); }
void commit_page(Engine& e) { text::flush_log_page(e); }
int draw_string_at(Engine&, std::string_view, int, int, std::uint32_t) { return 1; }
int draw_string_cells(Engine&, std::string_view text, int, int row, std::uint32_t,
                      int& last_line_cells) {
  last_line_cells = static_cast<int>(text.size() / 2);
  return row + 1;
}
void save_text_layer(Engine&) {}
void restore_text_layer(Engine&) {}
void clear_text_layer(Engine&) {}
void hide_window_chips(Engine&, bool) {}
std::uint32_t text_colour(Engine&) { return 0xFFFFFF; }
void text_cursor(Engine& e, int& column, int& row) {
  column = e.text.column;
  row = e.text.row;
}
int text_line_cells(Engine&) { return 0; }
void set_click_cursor(Engine&, int, std::string_view, int, int, bool) {}

void run_click_wait(Engine& e) { wait_for_click(e); }

void plain_click_wait(Engine& e) {
  // The right button does nothing during `click`.
  RightClickState& r = e.input.rclick;
  int mode = r.mode;
  r.mode = kRightClickOff;
  run_click_wait(e);
  r.mode = mode;
}

int open_history(Engine&) { return 0; }
std::string page_text(Engine&) { return {}; }
void put_clipboard(Engine&, std::string_view) {}
std::vector<TextButton>* text_buttons(Engine&) { return nullptr; }
void clear_text_buttons(Engine&) {}
void link_colours(Engine&, std::uint32_t& normal, std::uint32_t& highlight) {
  normal = 0xFFFF00;
  highlight = 0x88FFFF;
}

// ---------------------------------------------------------------- sound

void play_system_sound(Engine&, std::string_view) {}
void play_channel(Engine&, int, std::string_view) {}
void stop_channel(Engine&, int) {}
bool voice_playing(Engine&) { return false; }
void stop_all_sounds(Engine& e) { sound::stop_all_now(e); }

// ---------------------------------------------------------------- persistence and menus

void idle_save(Engine& e) { persistence::save_persistent_state(e); }
void open_load_menu(Engine&) {}
void open_save_menu(Engine&, bool& done) { done = false; }
void open_save_load_dialog(Engine&, bool) {}

// ---------------------------------------------------------------- shell

void post_menu_command(Engine& e, int id) {
  core::Message m;
  m.kind = core::MessageKind::Command;
  m.key = id;
  e.messages.post(std::move(m));
}

bool ask_system_yes_no(Engine&, std::string_view, std::string_view) { return false; }

void perform_reset(Engine& e) { shell::reset(e); }

// ---------------------------------------------------------------- flow and plug-ins

const std::string& right_click_label(Engine&) {
  static const std::string kNone;
  return kNone;
}

bool layer_message(Engine&, int, std::string_view, bool& redraw) {
  redraw = false;
  return false;  // no layer plug-in is loaded
}

}  // namespace zephel::interaction
