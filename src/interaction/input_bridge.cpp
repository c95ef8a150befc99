// The links from the waits, buttons, choices and menus to the subsystems
// they drive. Each is one call into the owner's API, so the rest of this
// folder never reaches into another folder's state.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/engine.h"
#include "core/dispatch.h"
#include "core/error.h"
#include "interaction/rmenu_internal.h"

namespace zephel::interaction {

namespace {
// Room for a layer's reply text; the buffer in layer_message is one byte longer, so the last byte
// stays free for the closing zero.
constexpr std::size_t kLayerReplySize = 4096;
}

// ---------------------------------------------------------------- variables

void store_array_element(Engine& e, std::int32_t value) {
  // The script cursor must stand on the '?' here: one character is skipped without a look, and the
  // array name and subscripts are read from what follows.
  ++e.script.cursor;  // '?'
  values::ArrayRef ref = values::read_array_ref(e, values::RefMode::Element);
  // array_element gives a reference to the cell, so the assignment writes straight into the
  // script's array.
  values::array_element(e, ref) = value;
}

// ---------------------------------------------------------------- sprites

namespace {

// Gives null for a missing sprite, one with an empty tag or one without a bitmap. The sprite
// functions below go through it, except sprite_info, so on such a number they quietly do nothing.
graphics::Sprite* picture_sprite(Engine& e, int n) {
  graphics::Sprite* s = graphics::sprite(e, n);
  return s && !s->tag.empty() && s->image.has_bitmap() ? s : nullptr;
}

// Turns position and size into first and last pixel, both inside the area: x 10 with w 5 becomes
// 10 to 14. A width of 0 gives a right edge left of the left one.
graphics::ClipRect inclusive(const platform::Rect& r) {
  return {r.x, r.y, r.x + r.w - 1, r.y + r.h - 1};
}

// One pixel of a 24-bit or 8-bit picture, as B,G,R (palette index in `index`).
bool pixel_at(const graphics::DibSurface& s, int x, int y, std::uint8_t bgr[3], int& index) {
  // Outside the picture the outputs stay as they were, so callers must test the result before they
  // use bgr or index.
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
  const std::uint8_t* row = s.row(y);
  if (s.bit_count == 24) {
    for (int k = 0; k < 3; ++k) bgr[k] = row[x * 3 + k];
    index = -1;
    return true;
  }
  // Whatever is not 24-bit is read as one byte per pixel, so only 8-bit surfaces may come this
  // far.
  index = row[x];
  std::size_t at = static_cast<std::size_t>(index) * 4;
  // Palette entries take four bytes: index 3 starts at byte 12. A palette too short for the index
  // gives black instead of a read past its end.
  for (int k = 0; k < 3; ++k) bgr[k] = at + k < s.palette.size() ? s.palette[at + k] : 0;
  return true;
}

// With a palette the indices are compared, not the colours: two entries of the same colour count
// as different pixels. A point outside the picture matches nothing.
bool same_pixel(const graphics::DibSurface& s, int x, int y, int kx, int ky) {
  std::uint8_t a[3], b[3];
  int ia = 0, ib = 0;
  if (!pixel_at(s, x, y, a, ia) || !pixel_at(s, kx, ky, b, ib)) return false;
  if (s.bit_count == 8) return ia == ib;
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

}  // namespace

// False means that there is no such sprite. One without a picture still gives true, with has_image
// false, so callers have to look at both.
bool sprite_info(Engine& e, int n, SpriteInfo& out) {
  out = SpriteInfo{};
  graphics::Sprite* s = graphics::sprite(e, n);
  if (!s) return false;
  const graphics::ImageSlot& im = s->image;
  out.has_image = !s->tag.empty() && im.has_bitmap();
  out.visible = s->visible != 0;
  out.x = s->x;
  out.y = s->y;
  out.cell_width = graphics::cell_width(im);
  out.height = im.surface.height;
  out.cells = im.cell_count;
  out.cell = im.current_cell;
  out.anim_mode = im.anim_mode;
  out.interval = im.interval;
  // A negative interval means that the cells have their own times. The longest stands for all of
  // them: 100, 200 and 150 are reported as 200.
  if (out.interval < 0 && !im.cell_intervals.empty()) {
    out.interval = 0;
    for (int v : im.cell_intervals) out.interval = std::max(out.interval, v);
  }
  // A sprite whose time never runs out is reported as not animated, so a caller need only test
  // anim_mode.
  if (out.interval == graphics::kNeverAdvance) out.anim_mode = graphics::kAnimNone;
  return true;
}

// Also makes a hidden sprite visible. Showing the cell that is already on view marks nothing for
// redrawing, so repeated calls cost little.
void sprite_show_cell(Engine& e, int n, int cell) {
  graphics::Sprite* s = picture_sprite(e, n);
  if (!s || cell < 0) return;
  bool changed = !s->visible || s->image.current_cell != cell;
  s->visible = 1;
  s->image.current_cell = cell;
  if (changed) graphics::mark_sprite_dirty(e, *s);
}

// The area is marked while the sprite still counts as visible, then the flag is cleared; the
// redraw that follows finds it hidden.
void sprite_hide(Engine& e, int n) {
  graphics::Sprite* s = picture_sprite(e, n);
  if (!s || !s->visible) return;
  graphics::mark_sprite_dirty(e, *s);
  s->visible = 0;
}

// Moving a hidden sprite also shows it. Two areas need redrawing: the old place, marked before x
// and y change and only if something was drawn there, and then the new one.
void sprite_move(Engine& e, int n, int x, int y) {
  graphics::Sprite* s = picture_sprite(e, n);
  if (!s) return;
  if (s->visible) graphics::mark_sprite_dirty(e, *s);
  s->visible = 1;
  s->x = x;
  s->y = y;
  graphics::mark_sprite_dirty(e, *s);
}

void sprite_set_interval(Engine& e, int n, int interval) {
  if (graphics::Sprite* s = picture_sprite(e, n)) s->image.interval = interval;
}

// Clears the start time of the animation; the cell on view and the dirty area are left alone.
void sprite_restart_animation(Engine& e, int n) {
  if (graphics::Sprite* s = picture_sprite(e, n)) s->image.anim_epoch = 0;
}

// Tells whether the point x, y, counted from the corner of the current cell, lets what is behind
// the sprite show through. What decides is the sprite's transparency mode. Without a picture, or
// with a depth other than 8 or 24 bits, the answer is false.
bool sprite_transparent_at(Engine& e, int n, int x, int y) {
  graphics::Sprite* s = picture_sprite(e, n);
  if (!s) return false;
  const graphics::ImageSlot& im = s->image;
  const graphics::DibSurface& p = im.surface;
  if (p.bit_count != 24 && p.bit_count != 8) return false;
  // Cells lie side by side, cell_pitch apart. With a pitch of 64, cell 2 and x 5 give column 133.
  // The cell number is held to the existing cells, since sprite_show_cell stores any number from 0
  // up.
  int cx = std::clamp(im.current_cell, 0, std::max(0, im.cell_count - 1)) * graphics::cell_pitch(im) + x;
  switch (im.trans_mode) {
    // The mask lies one cell width to the right of the colours, and a light mask means
    // transparent: 241 to 255 count as see-through, 240 does not. A point beyond the mask counts
    // as transparent too.
    case graphics::kAlpha: {
      std::uint8_t mask[3];
      int index = 0;
      if (!pixel_at(p, cx + graphics::cell_width(im), y, mask, index)) return true;
      return mask[0] > 240;
    }
    // The key is the top left pixel of the whole picture, not of the current cell; the next mode
    // uses the top right one in the same way.
    case graphics::kLeftUp:
      return same_pixel(p, cx, y, 0, 0);
    case graphics::kRightUp:
      return same_pixel(p, cx, y, p.width - 1, 0);
    // An 8-bit picture is tested by palette index, a 24-bit one by colour. The bytes come as
    // B,G,R, so c[2] is the red one.
    case graphics::kSelect: {
      std::uint8_t c[3];
      int index = 0;
      if (!pixel_at(p, cx, y, c, index)) return false;
      if (p.bit_count == 8) return index == im.key_index;
      return c[2] == im.key_red && c[1] == im.key_green && c[0] == im.key_blue;
    }
    default:
      return false;
  }
}

// The Lua step comes first; when its callback asked for a refresh, the
// tick ends with one as for a changed sprite.
void animation_tick(Engine& e) { graphics::animation_tick(e, lua::animation_step(e)); }

void load_button_image(Engine& e, const std::string& file, graphics::ImageSlot& out) {
  graphics::load_image(e, out, file);
}

// ---------------------------------------------------------------- screen

void mark_dirty(Engine& e, const platform::Rect& r) {
  // An empty area must stop here: as first and last pixel it would end before it starts.
  if (r.w <= 0 || r.h <= 0) return;
  // Summed in 64 bits and held to the integer range: areas may lie anywhere.
  auto last = [](int from, int size) {
    // From 2147483600 with size 100 the last pixel would be 2147483699; it is held to 2147483647.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{from} + size - 1, std::numeric_limits<int>::max()));
  };
  graphics::mark_dirty(e, r.x, r.y, last(r.x, r.w), last(r.y, r.h));
}

void show_dirty_now(Engine& e) { graphics::show_dirty_now(e); }

// Marks the whole screen first, since show_dirty_now has only the marked area to work on.
void recompose_all_now(Engine& e) {
  graphics::mark_screen_dirty(e);
  graphics::show_dirty_now(e);
}

// Undoes what was drawn straight onto the display inside r by copying the composed picture back
// over it. Only the display surface changes; present_rect brings it to the window.
void restore_from_composition(Engine& e, const platform::Rect& r) {
  graphics::ClipRect c = inclusive(r);
  if (!graphics::cut_to_screen(e, c)) return;
  graphics::DibSurface& d = e.graphics.display;
  const graphics::DibSurface& src = e.graphics.screen.composition;
  // Both surfaces must have the same size, as one clip area serves to index the rows of both.
  if (!src.valid() || src.width != d.width || src.height != d.height) return;
  for (int y = c.top; y <= c.bottom; ++y)
    std::copy_n(src.row(y) + c.left * 3, (c.right - c.left + 1) * 3, d.row(y) + c.left * 3);
}

// Copies the area as the display holds it, without composing anything, so drawing into the display
// has to come first.
void present_rect(Engine& e, const platform::Rect& r) {
  graphics::copy_to_window(e, e.graphics.display, inclusive(r));
  graphics::update_window(e);
}

// Copies a w by h piece of a picture to dx, dy on the 24-bit display. Colours of 8-bit pictures
// are looked up in their palette; transparency is ignored. Parts outside either surface are left
// out pixel by pixel, so pieces may hang over an edge.
void blit_to_display(Engine& e, const graphics::ImageSlot& src, int sx, int sy, int w, int h, int dx,
                     int dy) {
  graphics::DibSurface& d = e.graphics.display;
  const graphics::DibSurface& p = src.surface;
  if (!p.valid()) return;
  for (int j = 0; j < h; ++j) {
    int ty = dy + j;
    if (ty < 0 || ty >= d.height) continue;
    std::uint8_t* row = d.row(ty);
    for (int i = 0; i < w; ++i) {
      int tx = dx + i;
      std::uint8_t bgr[3];
      int index = 0;
      if (tx < 0 || tx >= d.width || !pixel_at(p, sx + i, sy + j, bgr, index)) continue;
      std::copy_n(bgr, 3, row + tx * 3);
    }
  }
}

// The window counts as not drawn only while the screen is composed; the flag is then put back, so
// for the rest of the engine its state has not changed. The result is copied to the display, if
// the sizes agree.
void recompose_without_text_window(Engine& e) {
  bool drawn = e.text.window_drawn;
  e.text.window_drawn = false;
  graphics::refresh_screen(e, nullptr);
  e.text.window_drawn = drawn;
  graphics::DibSurface& d = e.graphics.display;
  const graphics::DibSurface& src = e.graphics.screen.composition;
  if (src.valid() && src.bits.size() == d.bits.size()) d.bits = src.bits;
}

// Leaves window_drawn alone: the caller sets it beforehand to what the effect should end on.
void recompose_for_window_erase(Engine& e) {
  graphics::mark_screen_dirty(e);
  graphics::show_dirty_with_window_effect(e);
}

int screen_width(const Engine& e) { return e.shell.screen_width; }
int screen_height(const Engine& e) { return e.shell.screen_height; }

// ---------------------------------------------------------------- text window

void mark_text_window_shown(Engine& e) { e.text.window_shown = true; }

TextGeometry text_geometry(Engine& e) {
  const text::TextState& t = e.text;
  TextGeometry g;
  g.origin_x = t.window.x;
  g.origin_y = t.window.y;
  g.pitch_x = t.window.pitch_x;
  g.pitch_y = t.window.pitch_y;
  g.columns = t.chars_per_line;
  g.rows = t.rows;
  g.vertical = t.vertical;
  return g;
}

void hide_text_window(Engine& e) { text::hide_window(e, false); }

// The flag must be set before the screen is composed, or the new picture would lack the window.
void show_text_window(Engine& e, bool with_effect) {
  e.text.window_drawn = true;
  graphics::mark_screen_dirty(e);
  if (with_effect) {
    graphics::show_dirty_with_window_effect(e);
  } else {
    graphics::show_dirty_now(e);
  }
}

bool text_window_shown(Engine& e) { return e.text.window_shown; }
bool text_window_visible(Engine& e) { return e.text.window_drawn; }

// Sets flags only and redraws nothing. Switching off clears window_shown as well, while switching
// on leaves it as it is.
void set_text_window_visible(Engine& e, bool on) {
  e.text.window_drawn = on;
  if (!on) e.text.window_shown = false;
}

void new_page(Engine& e) { text::new_page(e); }
void commit_page(Engine& e) { text::flush_log_page(e); }

// Pixel position 40, 60 is handed on as column -40, row -60.
int draw_string_at(Engine& e, std::string_view s, int x, int y, std::uint32_t colour) {
  // Negative positions are pixels to DrawString.
  int column = -x, row = -y;
  return text::draw_string(e, s, column, row, colour);
}

int draw_string_cells(Engine& e, std::string_view s, int column, int row, std::uint32_t colour,
                      int& last_line_cells) {
  last_line_cells = text::draw_string(e, s, column, row, colour);
  return row;
}

// Keeps a full copy of colours and mask, together with the size that restore_text_layer checks.
// There is one such copy, so a second save replaces the first.
void save_text_layer(Engine& e) {
  const text::TextLayer& l = e.text.glyphs.layer;
  RightClickState& r = e.input.rclick;
  r.saved_colour = l.colour;
  r.saved_mask = l.mask;
  r.saved_width = l.width;
  r.saved_height = l.height;
  r.layer_saved = true;
}

void restore_text_layer(Engine& e) {
  RightClickState& r = e.input.rclick;
  // Without an earlier save there is nothing to put back. The copy is kept after use, so it can be
  // restored again.
  if (!r.layer_saved) return;
  text::TextLayer& l = e.text.glyphs.layer;
  // A layer of another size (the screen changed meanwhile) is not put back.
  if (r.saved_width != l.width || r.saved_height != l.height) return;
  l.colour = r.saved_colour;
  l.mask = r.saved_mask;
}

void clear_text_layer(Engine& e) { text::clear_text_layer(e); }

void hide_window_chips(Engine& e, bool hidden) {
  for (int n : e.text.window_chips) graphics::set_sprite_visible(e, n, hidden ? 0 : 1);
}

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 give 0xFF8000.
std::uint32_t text_colour(Engine& e) {
  const text::TextState& t = e.text;
  return static_cast<std::uint32_t>(t.colour_r) << 16 | static_cast<std::uint32_t>(t.colour_g) << 8 |
         t.colour_b;
}

void text_cursor(Engine& e, int& column, int& row) {
  column = e.text.column;
  row = e.text.row;
}

int text_line_cells(Engine& e) { return e.text.line_cells; }

void set_click_cursor(Engine& e, int which, std::string_view tag, int x, int y, bool relative) {
  text::set_click_cursor(e, which, tag, x, y, relative);
}

void run_click_wait(Engine& e) {
  e.text.click.cursor_kind = 0;  // no cursor
  text::click_wait(e);
}

void plain_click_wait(Engine& e) {
  // The right button does nothing during `click`.
  RightClickState& r = e.input.rclick;
  int mode = r.mode;
  r.mode = kRightClickOff;
  run_click_wait(e);
  // The mode set by the script returns once the wait is over; otherwise the right button would
  // stay off.
  r.mode = mode;
}

int open_history(Engine& e) { return text::open_history_view(e); }

std::string page_text(Engine& e) { return e.text.history.page; }
void put_clipboard(Engine&, std::string_view) {}
// Points at the live list, not a copy: clear_text_buttons empties the same one.
std::vector<TextButton>* text_buttons(Engine& e) { return &e.text.buttons; }
void clear_text_buttons(Engine& e) { e.text.buttons.clear(); }

void link_colours(Engine& e, std::uint32_t& normal, std::uint32_t& highlight) {
  normal = e.text.link_colour;
  highlight = e.text.link_highlight;
}

// ---------------------------------------------------------------- sound

void play_system_sound(Engine& e, std::string_view file) { sound::play_system_sound(e, file, false); }
// The sound folder offers dwave and dwavestop as commands only: the
// extended string's sound item runs them as commands given from outside.
void play_channel(Engine& e, int channel, std::string_view file) {
  // For channel 3 and a.wav the command reads: dwave 3,"a.wav".
  core::exec_word(e, "dwave " + std::to_string(channel) + ",\"" + std::string(file) + "\"");
}
void stop_channel(Engine& e, int channel) { core::exec_word(e, "dwavestop " + std::to_string(channel)); }
bool voice_playing(Engine& e) { return sound::voice_playing(e); }
void stop_all_sounds(Engine& e) { sound::stop_all_now(e); }

// ---------------------------------------------------------------- persistence and menus

void idle_save(Engine& e) { persistence::save_persistent_state(e); }
void open_load_menu(Engine& e) { persistence::load_menu(e, e.input.rclick.system_call); }
// done only tells that the menu has been gone through, not that something was saved.
void open_save_menu(Engine& e, bool& done) {
  persistence::save_menu(e, e.input.rclick.system_call);
  done = true;
}
void open_save_load_dialog(Engine& e, bool save) { persistence::save_load_dialog(e, save); }

// ---------------------------------------------------------------- shell

void post_menu_command(Engine& e, int id) { shell::post_command(e, id); }

bool ask_system_yes_no(Engine& e, std::string_view text, std::string_view title) {
  // question_box takes the title first, the other way round from this function.
  return shell::question_box(e, title, text);
}

void perform_reset(Engine& e) { shell::reset(e); }

// ---------------------------------------------------------------- flow and plug-ins

const std::string& right_click_label(Engine& e) { return e.flow.right_click_label; }

// Returns whether a plug-in was asked at all; redraw carries its own answer. When no plug-in is
// called, ret_text keeps its earlier value.
bool layer_message(Engine& e, int layer, std::string_view text, bool& redraw) {
  redraw = false;
  if (layer < 0 || layer >= graphics::kLayerCount) return false;
  const graphics::LayerPlugin& l = e.graphics.screen.layers[static_cast<std::size_t>(layer)];
  if (!l.message) return false;
  // The reply buffer is the plug-in's to fill; it is kept zero-terminated.
  std::vector<char> reply(kLayerReplySize + 1, '\0');
  // A string_view need not end in a zero, which the plug-in's C string does, hence the copy.
  std::string message(text);
  redraw = l.message(message.c_str(), reply.data()) != 0;
  reply[kLayerReplySize] = '\0';
  e.input.ret_text = reply.data();
  return true;
}

}  // namespace zephel::interaction
