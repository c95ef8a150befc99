// DisplayText: one line of text written into the window cell by cell, with
// its inline codes, pacing, line breaks and waits.
#include <algorithm>
#include <limits>

#include "core/engine.h"
#include "core/error.h"
#include "core/sjis.h"
#include "text/display_internal.h"
#include "text/glyphs.h"
#include "text/text_bytes.h"
#include "text/window.h"

namespace zephel::text {

namespace {

// Writes one script line into the text window. `display_text` builds a `Display` for the line,
// `set_up` fixes the grid and start position, and `run` then dispatches on the byte at `i`: codes
// go to their handlers, everything else to `cell`, which draws, paces, advances, wraps and may
// wait. A handler that returns false ends the line at once, without the closing line break. `zone`
// tells whether `i` is inside a ruby group, and `segment` gathers the drawn text until `emit`
// hands it on and empties it.
bool lead(char c) { return core::is_sjis_lead(static_cast<unsigned char>(c)); }

}  // namespace

// ---------------------------------------------------------------- set-up

bool Display::set_up() {
  TextState& t = e.text;
  english = t.english_mode;
  GlyphState& g = t.glyphs;
  // English mode has no ruby. The per-line setting asks for it only when the line contains a `(`.
  ruby = !english && (g.ruby_on || (g.ruby_per_line && line.find('(') != std::string_view::npos));
  ruby_w = ruby_width(e);
  ruby_h = ruby_height(e);
  // Settled before the grid is built, because the direction may change only at the start of a
  // page.
  if (t.column == 0 && t.row == 0) t.vertical = t.vertical_requested;
  e.input.load_done = false;
  // Two bytes make a cell, so a line of 10 bytes counts as 5.
  t.line_cells = static_cast<int>(line.size() / 2);
  grid = window_grid(e, ruby, ruby_h);
  pos = line_start(grid, t.column, t.row);
  // On false nothing has been shown yet, and `run` leaves without drawing.
  if (!clamp_window_rect(e)) return false;
  show_window(e);
  prepare_glyph_font(e);
  // Fixed for the whole line, unlike `skip_mode`, which is read afresh for each cell.
  instant = instant_mode(e);
  return true;
}

// ---------------------------------------------------------------- the loop

void Display::run() {
  if (!set_up()) return;
  for (;;) {
    char c = at(i);
    if (c == '\0') return end_of_line();
    if (english) {
      // In English mode tab, `@` and `\` are the sole codes; blanks, brackets and `#` are drawn as
      // text.
      if (c == '\t') { ++i; continue; }
      if (c == '@' || c == '\\') {
        ++i;
        if (!(c == '@' ? click_wait_mark() : page_wait_mark())) return;
        continue;
      }
      if (!cell()) return;
      continue;
    }
    switch (c) {
      case '\t':
      case ' ':  // blanks are not text
        ++i;
        break;
      case '!':  // !w, !d waits, !s speeds
        bang();
        break;
      case '#':  // #RRGGBB text colour
        hash_colour();
        break;
      case '&':  // &n palette colour
        palette_colour();
        break;
      case '{':  // {%n,v,$n,text} assignments
        assignment();
        break;
      case '(':  // (base/ruby)
        // Just a complete group outside another one opens ruby; this check is also what keeps the
        // searches in `ruby_open` from running past the line.
        if (zone == Zone::None && ruby_group_follows()) {
          ruby_open();
        } else if (!cell()) {
          return;
        }
        break;
      case '/':
        if (zone == Zone::Base) {
          ruby_separator();
          break;
        }
        if (zone == Zone::Ruby) {
          if (!cell()) return;
          break;
        }
        // Outside ruby: the line goes on in the next text line.
        if (at(i + 1) != '\0')
          core::report_error(e, "エラー", "表示文中の、/の次は改行文字でなければなりません。");
        // No `new_line` here, in contrast to `end_of_line`: column and row stay put and the next
        // line carries on from them.
        emit();
        if (instant) show_window_area(e);
        return;
      case ')':
        if (zone == Zone::Ruby) ruby_close();
        else ++i;
        break;
      case '<':  // <n text> text button
        if (zone == Zone::Ruby) {
          if (!cell()) return;
        } else {
          button_open();
        }
        break;
      case '>':
        if (zone == Zone::Ruby) {
          if (!cell()) return;
        } else {
          button_close();
        }
        break;
      case '_':  // the next cell is no click character; _@ and _\ wait for nothing
        if (at(i + 1) == '@' || at(i + 1) == '\\') {
          i += 2;
        } else {
          ++i;
        }
        // Lasts until the next drawn cell, which clears it after its own wait check.
        underscore = true;
        break;
      case '@':
        ++i;
        if (!click_wait_mark()) return;
        break;
      case '\\':
        ++i;
        if (!page_wait_mark()) return;
        break;
      default:
        if (!cell()) return;
        break;
    }
  }
}

void Display::end_of_line() {
  emit();
  // At column 0 the last cell has already wrapped, or nothing was written; another break would
  // leave an empty row.
  if (e.text.column != 0) new_line(e);
  if (instant) show_window_area(e);
}

void Display::emit() {
  text_out_end(e, segment, segment_out);
  shell::speak(e, segment, false);
  // Emptied after both calls have used it, so the next segment does not repeat this text.
  segment.clear();
}

// ---------------------------------------------------------------- a cell

bool Display::cell() {
  TextState& t = e.text;
  if (zone == Zone::Ruby) {
    // Ruby text is drawn at the closing bracket; here it is only recorded.
    std::size_t n = lead(at(i)) && at(i + 1) != '\0' ? 2 : 1;
    history_record(e, line.substr(i, n));
    i += n;
    return true;
  }
  if (t.text_mode == 0)
    core::report_error(e, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
  // Tests the position of this cell, so it has to come before drawing and before the advance.
  check_inside_window();
  if (at(i + 1) == '\0') {  // an odd last byte is not drawn
    ++i;
    return true;
  }
  // A cell is one double-byte character or two single-byte ones: "abcd" fills two cells, "ab" and
  // "cd".
  std::string_view bytes = line.substr(i, 2);
  history_record(e, bytes);
  segment.append(bytes);
  text_out_shown(e, segment, segment_out);
  draw_and_pace(bytes);
  // Saved before the advance for getcursorpos2, which wants the cell just drawn.
  t.last_column = t.column;
  t.last_row = t.row;
  // `i` still points at this cell, so the text after it begins at `i + 2`.
  LookAhead la = look_ahead(line, i + 2, kinsoku_rules(), english);
  if (grid.vertical) pos.y = sat(static_cast<long long>(pos.y) + grid.pitch_y);
  else pos.x = sat(static_cast<long long>(pos.x) + grid.pitch_x);
  t.column = sat(static_cast<long long>(t.column) + 1);
  // Pixel position and cell counters advance side by side; after a wrap the position is derived
  // anew from the counters.
  if (must_wrap(grid, pos, la.keep)) {
    wrap_line(e);
    pos = after_wrap(grid, t.column, t.row);
  }
  // Moved on before `automatic_wait`, which measures from `i` how far the script cursor must go
  // back.
  i += 2;
  bool go_on = automatic_wait(bytes, la);
  underscore = false;
  page_cleared = false;
  return go_on;
}

Kinsoku Display::kinsoku_rules() const {
  return {e.text.no_start, e.text.no_end, !e.text.kinsoku_off};
}

void Display::check_inside_window() {
  const WindowSettings& w = e.text.window;
  // 64-bit sums cannot wrap. The far edge must stay below the limit: on a screen 640 wide with
  // 24-pixel glyphs, x 615 passes and 616 is reported.
  const long long x = pos.x, y = pos.y, gw = w.glyph_w, gh = w.glyph_h;
  if (x < 0 || y < 0 || x + gw >= e.shell.screen_width || y + gh >= e.shell.screen_height ||
      x < w.left || y < w.top || x + gw >= w.right || y + gh >= w.bottom)
    core::report_error(e, "エラー！", "文字がウィンドウからはみ出ました");
}

void Display::draw_and_pace(std::string_view bytes) {
  TextState& t = e.text;
  bool pace = !instant && !e.input.skip_mode;
  // Taken before drawing, so the time spent on the glyph counts towards its delay.
  std::uint32_t t0 = pace ? e.platform.ticks_ms() : 0;
  render_glyph(e, pos.x, pos.y, bytes);
  if (!instant) show_cell();
  if (instant || t.skip_to_page) return;
  auto speed = static_cast<std::uint32_t>(std::max(effective_speed(e), 0));
  // Sleeps in short slices so that clicks and animation are served meanwhile. A speed of 0 leaves
  // on the first pass.
  while (!t.rest_instant && !e.input.skip_mode) {
    if (e.platform.ticks_ms() - t0 >= speed) break;  // also when the clock ran backwards
    if (interaction::pump_or_sleep(e, 5, false) == interaction::Pump::Took) {
      const core::Message& m = e.input.last_message;
      if (e.input.left_click || interaction::is_skip_key_down(e) ||
          (m.kind == core::MessageKind::Char && m.key == '\r')) {
        // Kept in the text state rather than in this object, so the pacing stays off beyond this
        // cell and this line.
        t.rest_instant = true;
        if (t.click_skips_page) t.skip_to_page = true;
        break;
      }
    }
    interaction::animation_tick(e);
    if (interaction::wait_interrupted(e)) break;
  }
}

void Display::show_cell() {
  const GlyphState& g = e.text.glyphs;
  int left = pos.x, top = pos.y;
  // Edges are inclusive: x 100 and width 24 end at 123. A shadow distance of 5 moves the right
  // edge to 128, and one of -3 moves the left edge to 97.
  int right = pos.x + glyph_width(e) - 1, bottom = pos.y + glyph_height(e) - 1;
  if (e.text.window.shadow) {
    if (g.distance_set) {
      left = std::min(left, left + g.shadow_dx);
      top = std::min(top, top + g.shadow_dy);
      right = std::max(right, right + g.shadow_dx);
      bottom = std::max(bottom, bottom + g.shadow_dy);
    } else {
      ++right;  // the one-pixel shadow falls right of the cell
    }
  }
  show_area(e, left, top, right, bottom);
}

// ---------------------------------------------------------------- automatic waits

bool Display::automatic_wait(std::string_view bytes, const LookAhead& la) {
  TextState& t = e.text;
  // Fewer than two bytes cannot hold a character to compare with.
  if (t.click_chars.size() < 2) return true;
  // In a run of click characters the wait comes after the last one, so a full stop before a
  // closing bracket does not wait twice when both are in the set.
  if (la.next != 0 && char_in_set(t.click_chars, la.next)) return true;
  if (la.wait_follows || underscore) return true;
  // First byte high, second low: 0x81 0x42 becomes 0x8142.
  Char2 here = static_cast<Char2>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
  if (!char_in_set(t.click_chars, here)) return true;
  if (e.flow.textgosub_active) {
    // The routine returns to the script byte after the click character.
    long long back = static_cast<long long>(i) - static_cast<long long>(line.size());
    e.script.cursor = static_cast<std::int32_t>(std::max<long long>(0, e.script.cursor + back));
  }
  // With 3 rows and `clickstr_lines` 1, rows 0 and 1 get a click wait and row 2 a page wait. The
  // row is the one after any wrap in `cell`.
  if (t.row < static_cast<long long>(t.rows) - t.clickstr_lines) return click_wait_mark();
  return page_wait_mark();
}

// ---------------------------------------------------------------- helpers

int Display::sat(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool Display::ruby_group_follows() const {
  // A group needs its `/` and its `)` on the line; otherwise `(` is text.
  std::size_t k = i + 1;
  // A `)` counts only once a `/` has been seen: "(a/b)" is a group, "(a)" and "(a/b" are text.
  bool slash = false;
  while (at(k) != '\0') {
    char c = at(k);
    if (lead(c) && at(k + 1) != '\0') {
      k += 2;
      continue;
    }
    if (c == '/' && !slash) slash = true;
    else if (c == ')' && slash) return true;
    ++k;
  }
  return false;
}

void display_text(Engine& e, std::string_view line) {
  // Only the bytes up to a NUL are the line.
  std::size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);
  // A fresh object for each line, so an open ruby group or button does not reach into the next;
  // what must last is kept in `e.text`.
  Display d{e, line};
  d.run();
}

}  // namespace zephel::text
