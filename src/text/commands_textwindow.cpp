// Text window, text flow and text style commands.
#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "text/glyphs.h"
#include "text/layout.h"
#include "text/text_bytes.h"
#include "text/window.h"

namespace zephel {

namespace {

// Turns script commands into changes of the shared text state in `e.text`: window geometry and
// background, cursor cell, pacing, colours and click rules. Most commands just store a value that
// the display code picks up with its next line or cell. Those that alter what is on screen read
// their arguments first, then change state, then mark or redraw the affected area, and that order
// matters. The setwindow family shares one background reader and one routine that applies the
// result.
constexpr std::size_t kMaxClickChars = 255;
constexpr std::size_t kMaxKinsoku = 511;

// `%n` for a result; anything else is the command's syntax report.
int read_result_variable(Engine& e, std::string_view message) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", message);
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  // `store_pair` casts the number to an unsigned index into `e.vars.num`, so a negative or too
  // large one has to be caught here.
  if (n < 0 || n >= values::kVariableCount) core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  return n;
}

// Both targets are parsed and checked before either is written. If the script names the same
// variable twice, y is what remains in it.
void store_pair(Engine& e, std::string_view message, int x, int y) {
  int vx = read_result_variable(e, message);
  core::expect_comma(e);
  int vy = read_result_variable(e, message);
  e.vars.num[static_cast<std::size_t>(vx)] = x;
  e.vars.num[static_cast<std::size_t>(vy)] = y;
}

// Reads the colour from a string such as "#FF8000", skipping its first byte. Missing or non-hex
// digits count as 0, so "#FF" becomes 0xFF0000.
std::uint32_t hex_colour(std::string_view s) {
  std::uint32_t v = 0;
  for (std::size_t k = 1; k <= 6; ++k) {
    char c = k < s.size() ? s[k] : '0';
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 0;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// The background of setwindow and setwindow2: a colour, or a picture tag.
struct Background {
  // Selects which field counts: `rgb` when true, `tag` when false.
  bool colour = true;
  std::uint32_t rgb = 0;
  std::string tag;
};

// Accepts a bare `#` colour, a string that begins with `#`, or else a picture tag. It changes no
// window state, so callers can finish parsing before they touch the window.
Background read_background(Engine& e) {
  Background b;
  core::skip_blanks(e);
  if (e.script.here() == '#') {
    b.rgb = core::read_colour(e);
    return b;
  }
  std::string s = core::read_string_arg(e);
  if (!s.empty() && s[0] == '#') {
    b.rgb = hex_colour(s);
    return b;
  }
  b.colour = false;
  b.tag = text::truncate_chars(s, 255);
  return b;
}

// Loads the background; a picture sets the rectangle's size from its own.
void apply_background(Engine& e, const Background& b, bool size_from_picture) {
  text::TextState& t = e.text;
  if (b.colour) {
    t.window.colour = static_cast<std::int32_t>(b.rgb & 0xFFFFFF);
    // Colour and picture exclude each other: a colour drops the tag and the image, and a picture
    // sets the colour to -1.
    t.window.image_tag.clear();
    graphics::reset_image(t.window_image);
    return;
  }
  t.window.colour = -1;
  t.window.image_tag = b.tag;
  graphics::load_image(e, t.window_image, b.tag);
  if (size_from_picture && t.window_image.has_bitmap()) {
    // The rectangle's edges are inclusive, hence the -1: left 10 and a cell width of 200 give
    // right 209. `left` and `top` must already hold their new values.
    t.window.right = text::saturating_add(t.window.left, graphics::cell_width(t.window_image) - 1);
    t.window.bottom = text::saturating_add(t.window.top, t.window_image.surface.height - 1);
  }
}

// Reads the whole argument list before changing anything, then takes the old window down, starts a
// new page and fills in the new settings.
void set_window(Engine& e, bool clear_history) {
  int v[11];
  for (int k = 0; k < 11; ++k) {
    if (k > 0) core::expect_comma(e);
    v[k] = core::read_int_arg(e);
  }
  core::expect_comma(e);
  Background b = read_background(e);
  int rect[4] = {0, 0, 0, 0};
  // A colour is followed by all four edges, a picture by left and top alone, so the background has
  // to be read before the number of arguments is known.
  for (int k = 0; k < (b.colour ? 4 : 2); ++k) {
    core::expect_comma(e);
    rect[k] = core::read_int_arg(e);
  }
  if (v[2] < 0 || v[3] < 0) core::report_error(e, "エラー", "setwindowの縦横文字数指定が間違っています。");
  // Hiding the window and starting the page run while the old geometry is still in place; the new
  // values go in afterwards.
  text::hide_window(e, true);
  text::new_page(e);
  if (clear_history) text::history_clear(e);
  text::TextState& t = e.text;
  text::WindowSettings& w = t.window;
  w.x = v[0];
  w.y = v[1];
  t.chars_per_line = v[2];
  t.rows = v[3];
  w.glyph_w = v[4];
  w.glyph_h = v[5];
  // Scripts give the gap between cells, the state keeps the step: width 24 with spacing 2 is
  // stored as 26.
  w.pitch_x = text::saturating_add(v[4], v[6]);
  w.pitch_y = text::saturating_add(v[5], v[7]);
  t.text_speed = v[8];
  w.bold = v[9] != 0;
  w.shadow = v[10] != 0;
  w.left = rect[0];
  w.top = rect[1];
  // For a picture, right and bottom are worked out in `apply_background` from the left and top
  // just stored.
  if (b.colour) {
    w.right = rect[2];
    w.bottom = rect[3];
  }
  apply_background(e, b, true);
  // Has to follow the new glyph sizes and the bold flag, which are stored above.
  text::prepare_glyph_font(e);
  graphics::mark_screen_dirty(e);
  graphics::show_dirty_now(e);
}

void set_kinsoku(Engine& e, bool append) {
  std::string no_start = core::read_string_arg(e);
  core::expect_comma(e);
  std::string no_end = core::read_string_arg(e);
  text::TextState& t = e.text;
  // Joined first and cut afterwards, so the 511-byte limit covers the old and added characters
  // together.
  t.no_start = text::truncate_chars(append ? t.no_start + no_start : no_start, kMaxKinsoku);
  t.no_end = text::truncate_chars(append ? t.no_end + no_end : no_end, kMaxKinsoku);
}

// Callers set their flag in `e.text` first, so that the redraw already sees the new state.
void redraw_with_effect(Engine& e) { text::redraw_window(e, 1, true); }

}  // namespace

// setwindow x,y,columns,rows,width,height,spacing x,spacing y,speed,bold,shadow,#colour,left,top,right,bottom
// setwindow x,y,columns,rows,width,height,spacing x,spacing y,speed,bold,shadow,"picture",left,top
void cmd_setwindow(Engine& e) { set_window(e, true); }

// setwindow3 (as setwindow; the history stays)
void cmd_setwindow3(Engine& e) { set_window(e, false); }

// setwindow2 #colour | "picture"
void cmd_setwindow2(Engine& e) {
  Background b = read_background(e);
  text::TextState& t = e.text;
  // With both flags down, the old rectangle is refreshed as a screen without the window before the
  // new background goes in.
  t.window_shown = t.window_drawn = false;
  const text::WindowSettings& w = t.window;
  graphics::mark_dirty(e, w.left, w.top, w.right, w.bottom);
  graphics::refresh_dirty(e);
  // The rectangle is kept here whatever the picture's size, so both `mark_dirty` calls cover the
  // same area.
  apply_background(e, b, false);
  t.window_drawn = true;
  graphics::mark_dirty(e, w.left, w.top, w.right, w.bottom);
  graphics::show_dirty_now(e);
  t.window_shown = true;
}

// textspeed ms
void cmd_textspeed(Engine& e) { e.text.text_speed = core::read_int_arg(e); }

// defaultspeed slow,normal,fast
void cmd_defaultspeed(Engine& e) {
  for (int k = 0; k < 3; ++k) {
    if (k > 0) core::expect_comma(e);
    e.text.default_speed[k] = core::read_int_arg(e);
  }
}

// settextspeed minimum,maximum
void cmd_settextspeed(Engine& e) {
  e.text.speed_min = core::read_int_arg(e);
  core::expect_comma(e);
  e.text.speed_max = core::read_int_arg(e);
}

// textspeeddefault
void cmd_textspeeddefault(Engine& e) {
  // The same choice as the inline code `!sd` in `Display::bang`; the two have to stay alike.
  e.text.text_speed = e.text.slider_menu ? e.text.default_speed[0] : -1;
}

// clickstr "characters",lines
void cmd_clickstr(Engine& e) {
  e.text.click_chars = text::truncate_chars(core::read_string_arg(e), kMaxClickChars);
  core::expect_comma(e);
  // The number of rows at the bottom of the window where a click character causes a page wait
  // instead of a click wait; `Display::automatic_wait` compares it with the current row.
  e.text.clickstr_lines = core::read_int_arg(e);
}

// linepage
void cmd_linepage(Engine& e) { e.text.linepage = true; }

// linepage2 lines
void cmd_linepage2(Engine& e) {
  e.text.linepage2 = true;
  // Shares its field with clickstr, so whichever of the two commands ran last sets the count.
  e.text.clickstr_lines = core::read_int_arg(e);
}

// pagetag
void cmd_pagetag(Engine& e) { e.text.page_tag_mode = true; }

// clickskippage
void cmd_clickskippage(Engine& e) { e.text.click_skips_page = true; }

// kinsoku on|off
void cmd_kinsoku(Engine& e) {
  std::string w = core::read_token(e);
  if (w != "on" && w != "off") core::report_error(e, "エラー", "kinsoku命令にはonかoffを指定してください。");
  // Stored as "off", the reverse of the script's word; `Display::kinsoku_rules` turns it round
  // again.
  e.text.kinsoku_off = w == "off";
}

// setkinsoku "no line start","no line end"
void cmd_setkinsoku(Engine& e) { set_kinsoku(e, false); }

// addkinsoku "no line start","no line end"
void cmd_addkinsoku(Engine& e) { set_kinsoku(e, true); }

// zenkakko
void cmd_zenkakko(Engine& e) { e.text.zenkakko = true; }

// indent cells
void cmd_indent(Engine& e) { e.text.indent = core::read_int_arg(e); }

// locate column,line
void cmd_locate(Engine& e) {
  // Cells count from 0. The values are not checked here: a cell outside the window is reported
  // when `Display::cell` tries to draw there.
  e.text.column = core::read_int_arg(e);
  core::expect_comma(e);
  e.text.row = core::read_int_arg(e);
}

// getcursorpos %x,%y
void cmd_getcursorpos(Engine& e) {
  text::Point p = text::cell_origin(text::window_grid(e, false, 0), e.text.column, e.text.row);
  store_pair(e, "getcurposの第１，２引数は数字変数です。", p.x, p.y);
}

// getcursorpos2 %x,%y
void cmd_getcursorpos2(Engine& e) {
  // `Display::cell` saves these before it advances, so this is where the last character was drawn,
  // not where the next one goes.
  text::Point p = text::cell_origin(text::window_grid(e, false, 0), e.text.last_column, e.text.last_row);
  store_pair(e, "getcurpos2の第１，２引数は数字変数です。", p.x, p.y);
}

// getnextline %x,%y
void cmd_getnextline(Engine& e) {
  const text::WindowSettings& w = e.text.window;
  // Computed in 64 bits and clamped on storing, so a large row or pitch cannot wrap. With y 10,
  // row 2 and pitch 30 the result is 10 + 3 * 30 = 100.
  long long y = w.y + (static_cast<long long>(e.text.row) + 1) * w.pitch_y;
  store_pair(e, "getnextlineの第１，２引数は数字変数です。", w.x,
             static_cast<int>(std::clamp<long long>(y, INT32_MIN, INT32_MAX)));
}

// puttext "text"
void cmd_puttext(Engine& e) {
  std::string s = core::read_string_arg(e);
  text::display_text(e, s);
  // A pending reset is carried out after `display_text` has returned, when no `Display` is still
  // working on the line.
  if (e.input.reset_pending) shell::reset(e);
}

// br
void cmd_br(Engine& e) { text::new_line(e); }

// textclear
void cmd_textclear(Engine& e) { text::clear_page(e); }

// textoff
void cmd_textoff(Engine& e) {
  text::set_chips_visible(e, false);
  text::hide_window(e, true);
}

// texton
void cmd_texton(Engine& e) {
  text::set_chips_visible(e, true);
  e.text.window_drawn = true;
  redraw_with_effect(e);
}

// texthide
void cmd_texthide(Engine& e) {
  e.text.text_hidden = true;
  redraw_with_effect(e);
}

// textshow
void cmd_textshow(Engine& e) {
  e.text.text_hidden = false;
  redraw_with_effect(e);
}

// textmode n
void cmd_textmode(Engine& e) {
  int n = core::read_int_arg(e);
  // The window is hidden under the old mode, before the new one is stored. In mode 0
  // `Display::cell` reports an error for text it is asked to draw.
  if (e.text.window_shown) text::hide_window(e, false);
  e.text.text_mode = n;
}

// erasetextwindow 0|1|2
void cmd_erasetextwindow(Engine& e) {
  int n = core::read_int_arg(e);
  // Any value but 0 turns erasing on; 2 also makes `cmd_tal` leave the window standing.
  e.text.erase_window = n != 0;
  e.text.erase_exempts_standing = n == 2;
}

// windowchip sprite
void cmd_windowchip(Engine& e) {
  // Read even when the list is full, so that the script cursor still moves past the argument.
  int n = core::read_int_arg(e);
  // The list is as long as there are sprites; more are ignored.
  if (e.text.window_chips.size() < static_cast<std::size_t>(text::kMaxWindowChips)) e.text.window_chips.push_back(n);
}

// tateyoko 0|1
void cmd_tateyoko(Engine& e) {
  e.text.vertical_requested = core::read_int_arg(e) != 0;
  // The direction changes at once only at the start of a page. Elsewhere it stays a request until
  // `Display::set_up` begins a line at column 0, row 0, so one page does not mix directions.
  if (e.text.column == 0 && e.text.row == 0) e.text.vertical = e.text.vertical_requested;
}

// linkcolor #text,#highlight
void cmd_linkcolor(Engine& e) {
  e.text.link_colour = core::read_colour(e);
  core::expect_comma(e);
  e.text.link_highlight = core::read_colour(e);
}

// setcolor index,#colour
void cmd_setcolor(Engine& e) {
  int n = core::read_int_arg(e);
  core::expect_comma(e);
  std::uint32_t c = core::read_colour(e);
  // Checked after both arguments are read and before the number is used as a palette index.
  if (n < 0 || n > 255) core::report_error(e, "エラー", "setcolorの番号は0-255です");
  e.text.palette[n] = c;
}

// textcolor #colour
void cmd_textcolor(Engine& e) {
  std::uint32_t c = core::read_colour(e);
  // The casts keep the low eight bits of each shift: 0x112233 splits into 0x11, 0x22 and 0x33.
  e.text.colour_r = static_cast<std::uint8_t>(c >> 16);
  e.text.colour_g = static_cast<std::uint8_t>(c >> 8);
  e.text.colour_b = static_cast<std::uint8_t>(c);
}

// textbtnstart n
void cmd_textbtnstart(Engine& e) { e.text.first_button = core::read_int_arg(e); }

// noteraseman
void cmd_noteraseman(Engine& e) { e.graphics.screen.standing_stay = true; }

// tal position,opacity,effect
void cmd_tal(Engine& e) {
  if (!e.text.erase_exempts_standing) text::hide_window(e, false);
  core::skip_blanks(e);
  char c = e.script.here();
  // The position may be a quoted string, a string variable or a bare word; just its first
  // character is used, and an empty one is passed on as a NUL.
  std::string word = (c == '"' || c == '$') ? core::read_string_arg(e) : core::read_token(e);
  int i = graphics::standing_index(word.empty() ? '\0' : word[0]);
  core::expect_comma(e);
  if (i >= 0) {
    // Values beyond the range are held at its ends, so 300 is stored as 255.
    int opacity = std::clamp(core::read_int_arg(e), 0, 255);
    e.graphics.screen.standing[static_cast<std::size_t>(i)].slot.opacity = opacity;
    graphics::mark_standing_dirty(e, i);
    core::expect_comma(e);
  }
  graphics::show_changes(e);
}

}  // namespace zephel
