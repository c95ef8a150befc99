// Private to src/interaction: helpers shared by the waits, traps, buttons,
// choices and the right-click menu, and the thin links to the other
// subsystems they drive (sprites, the text window, sounds, menus).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interaction/interaction.h"
#include "text/text.h"

namespace zephel::interaction {

// ---------------------------------------------------------------- result variables

// Reads `%n` (else `syntax_message` under "構文エラー") and checks n against
// 0..4095; returns n.
int read_num_var(Engine& e, std::string_view syntax_message);
// Reads `$n` the same way.
int read_str_var(Engine& e, std::string_view syntax_message);
// Stores an integer result; the limited form then clamps every variable
// with limits (the button waits' results).
void store_num(Engine& e, int n, std::int32_t value);
void store_num_limited(Engine& e, int n, std::int32_t value);
void store_str(Engine& e, int n, std::string value);
// Reads `?n[...]` (an element) and stores an integer into it.
void store_array_element(Engine& e, std::int32_t value);
// True when the script's next non-blank byte is `c`.
bool next_is(Engine& e, char c);

// ---------------------------------------------------------------- traps

struct ClickTrapKind {
  bool takes_right = false, right_only = false, skip_fires = false;
};
enum class TrapControl { Off, Stop, Resume };

void arm_click_trap(Engine& e, std::string label, ClickTrapKind kind);
void arm_timer_trap(Engine& e, std::string label, std::uint32_t ms);
void trap_control(Engine& e, bool timer, TrapControl what);

// ---------------------------------------------------------------- waits

void lr_click(Engine& e);
void wait_timer(Engine& e, std::uint32_t ms);
void sprite_wait(Engine& e, int sprite);
// How long ago `since` was, in ms; 1 when the clock ran backwards or no time
// passed (the button waits' elapsed-time rule).
std::int32_t elapsed_at_least_one(Engine& e, std::uint32_t since);
// The automatic mode's time for the current text line (automode_time n:
// n ms, or |n| ms per cell when negative).
std::uint32_t auto_wait_ms(Engine& e);
// The click wait of `click` and `clickpos`: no cursor, right click off.
void plain_click_wait(Engine& e);

// ---------------------------------------------------------------- overlays

void set_gauge(Engine& e, int n, const Gauge& g);
void set_number_display(Engine& e, int n, const NumberDisplay& d);
void clear_gauges(Engine& e);
void clear_number_displays(Engine& e);

// ---------------------------------------------------------------- pointer files

// Parses a Windows .cur (or .ico) file into the largest picture it holds.
// False for anything that is not a well-formed cursor.
bool parse_cursor_file(std::string_view bytes, PointerImage& out);
void set_mouse_cursor_file(Engine& e, std::string_view name);
void set_standard_pointer(Engine& e);

// ---------------------------------------------------------------- links to other subsystems
// Each is one call into the owner's API; the owners' state stays theirs.

struct SpriteInfo {
  bool has_image = false, visible = false;
  int x = 0, y = 0, cell_width = 0, height = 0, cells = 1, cell = 0;
  int anim_mode = 3;      // 0 loop, 1 stop at the last cell, 2 back and forth, 3 none
  int interval = 0;       // ms per cell
};

bool sprite_info(Engine& e, int n, SpriteInfo& out);
// Shows sprite n at `cell`; marks it dirty when it was hidden or the cell changed.
void sprite_show_cell(Engine& e, int n, int cell);
// Hides sprite n when it has an image and is shown (marked dirty).
void sprite_hide(Engine& e, int n);
// Shows sprite n moved to (x, y); old and new rectangles dirty.
void sprite_move(Engine& e, int n, int x, int y);
// spwait's hold: the cell interval, and the restart of the animation timing.
void sprite_set_interval(Engine& e, int n, int interval);
void sprite_restart_animation(Engine& e, int n);
// IsTransparentAt on the sprite's current cell, (x, y) relative to it.
bool sprite_transparent_at(Engine& e, int n, int x, int y);

// The right-click menu's backdrop: the screen recomposed without the text
// window, darkened by the menu background colour, shown at once.
void show_menu_background(Engine& e);
void recompose_without_text_window(Engine& e);  // into the display surface
void mark_text_window_shown(Engine& e);

// Screen: dirty marking, the compose-and-show cycle, straight copies.
void mark_dirty(Engine& e, const platform::Rect& r);
void show_dirty_now(Engine& e);          // RefreshScreen + effect 1
void recompose_all_now(Engine& e);       // the whole screen, shown at once
void restore_from_composition(Engine& e, const platform::Rect& r);  // display := composition
void present_rect(Engine& e, const platform::Rect& r);              // display -> window
void blit_to_display(Engine& e, const graphics::ImageSlot& src, int sx, int sy, int w, int h,
                     int dx, int dy);
int screen_width(const Engine& e);
int screen_height(const Engine& e);

// Text window.
struct TextGeometry {
  int origin_x = 0, origin_y = 0, pitch_x = 26, pitch_y = 28, columns = 23, rows = 16;
  bool vertical = false;
};
TextGeometry text_geometry(Engine& e);
void hide_text_window(Engine& e);
void show_text_window(Engine& e, bool with_effect);  // visible, recomposed and shown
bool text_window_shown(Engine& e);
void set_text_window_visible(Engine& e, bool on);
bool text_window_visible(Engine& e);
void new_page(Engine& e);
void commit_page(Engine& e);
// DrawString at a pixel position in a colour; returns the rows it used.
int draw_string_at(Engine& e, std::string_view text, int x, int y, std::uint32_t colour);
// DrawString at a text cell; the row moves on; returns the row after it and
// the cells on its last line.
int draw_string_cells(Engine& e, std::string_view text, int column, int row, std::uint32_t colour,
                      int& last_line_cells);
void save_text_layer(Engine& e);
void restore_text_layer(Engine& e);
void clear_text_layer(Engine& e);
void hide_window_chips(Engine& e, bool hidden);
std::uint32_t text_colour(Engine& e);
void text_cursor(Engine& e, int& column, int& row);
int text_line_cells(Engine& e);       // of the last line DisplayText showed
void set_click_cursor(Engine& e, int which, std::string_view tag, int x, int y, bool relative);
void run_click_wait(Engine& e);       // ClickWait with no cursor
// The history view; returns when it is closed, with 0 when nothing was shown.
int open_history(Engine& e);
std::string page_text(Engine& e);     // the page as kept for the history
void put_clipboard(Engine& e, std::string_view text);

using TextButton = text::TextButton;
std::vector<TextButton>* text_buttons(Engine& e);   // null when there are none
void clear_text_buttons(Engine& e);
void link_colours(Engine& e, std::uint32_t& normal, std::uint32_t& highlight);

// Sound.
void play_system_sound(Engine& e, std::string_view file);
void play_channel(Engine& e, int channel, std::string_view file);
void stop_channel(Engine& e, int channel);
bool voice_playing(Engine& e);
void stop_all_sounds(Engine& e);

// Persistence and the menus of other Parts.
void idle_save(Engine& e);
void open_load_menu(Engine& e);
void open_save_menu(Engine& e, bool& done);
void open_save_load_dialog(Engine& e, bool save);

// Shell.
void post_menu_command(Engine& e, int id);
bool ask_system_yes_no(Engine& e, std::string_view text, std::string_view title);
void perform_reset(Engine& e);

// Flow and plug-ins.
const std::string& right_click_label(Engine& e);
bool layer_message(Engine& e, int layer, std::string_view text, bool& redraw);

}  // namespace zephel::interaction
