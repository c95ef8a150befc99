// The text window: its grid, lines and pages, showing and hiding it over the
// composed screen, and drawing it for the compositor.
#include "text/window.h"

#include <algorithm>
#include <limits>

#include "core/engine.h"
#include "core/error.h"
#include "core/sjis.h"
#include "text/glyphs.h"

namespace zephel::text {

// ---------------------------------------------------------------- settings

Grid window_grid(const Engine& e, bool ruby, int ruby_h) {
  const TextState& t = e.text;
  const WindowSettings& w = t.window;
  Grid g;
  g.x = w.x;
  g.y = w.y;
  g.columns = t.chars_per_line;
  g.rows = t.rows;
  g.pitch_x = w.pitch_x;
  g.pitch_y = w.pitch_y;
  g.glyph_w = w.glyph_w;
  g.glyph_h = w.glyph_h;
  g.vertical = t.vertical;
  g.ruby = ruby;
  g.ruby_per_line = t.glyphs.ruby_per_line;
  g.ruby_h = ruby_h;
  return g;
}

// A stored width of -1 means no explicit ruby size; the half is an integer division, so a glyph
// width of 25 gives 12. It starts from the raw setting, not the clamped glyph_width.
int ruby_width(const Engine& e) {
  return e.text.glyphs.ruby_w == -1 ? e.text.window.glyph_w / 2 : e.text.glyphs.ruby_w;
}
int ruby_height(const Engine& e) {
  return e.text.glyphs.ruby_h == -1 ? e.text.window.glyph_h / 2 : e.text.glyphs.ruby_h;
}

int effective_speed(const Engine& e) {
  const TextState& t = e.text;
  // Only -1 falls through to the menu choice; a text speed of 0 is a real setting and is returned
  // as it stands.
  if (t.text_speed != -1) return t.text_speed;
  return t.default_speed[std::clamp(t.speed_choice, 0, 2)];
}

// This must pick the speed by the same rule as effective_speed: it is true exactly when that
// function returns 0.
bool instant_mode(const Engine& e) {
  const TextState& t = e.text;
  return t.text_speed == 0 || (t.text_speed == -1 && t.default_speed[std::clamp(t.speed_choice, 0, 2)] == 0);
}

int glyph_width(const Engine& e) { return clamp_glyph(e.text.window.glyph_w); }
int glyph_height(const Engine& e) { return clamp_glyph(e.text.window.glyph_h); }

// ---------------------------------------------------------------- lines and pages

namespace {

// Rows count from 0, so with a limit of 3 the move from row 2 to row 3 is the one reported. In
// vertical text the limit is chars_per_line instead of rows.
void next_line(Engine& e) {
  TextState& t = e.text;
  t.column = 0;
  if (t.row < std::numeric_limits<int>::max()) ++t.row;
  int limit = t.vertical ? t.chars_per_line : t.rows;
  if (t.row >= limit) core::report_error(e, "エラー", "文字が枠をはみ出してしまいました。");
}

}  // namespace

void new_line(Engine& e) {
  next_line(e);
  history_line_break(e);
}

// Without an indent the history gets no break, so a wrapped line stays one line there. With an
// indent, the break and the blanks are recorded to match the screen.
void wrap_line(Engine& e) {
  next_line(e);
  TextState& t = e.text;
  if (t.indent > 0) {
    history_line_break(e);
    // The cap bounds the history only: an indent of 1200 records 1000 blanks, while the column
    // below still moves by 1200.
    for (int k = 0; k < t.indent && k < 1000; ++k) history_record(e, "\x81\x40");
    t.column = static_cast<int>(std::min<long long>(static_cast<long long>(t.column) + t.indent,
                                                    std::numeric_limits<int>::max()));
  }
}

namespace {

void home_and_clear(Engine& e) {
  TextState& t = e.text;
  t.column = t.row = 0;
  clear_text_layer(e);
  t.font_face = t.pending_face;
  if (t.window_shown) {
    redraw_window(e, 2, false);
    t.window_shown = t.window_drawn = true;
  }
}

}  // namespace

// Unlike clear_page, this leaves the history uncommitted, but it drops the buttons and restarts
// their numbering.
void new_page(Engine& e) {
  TextState& t = e.text;
  t.buttons.clear();
  t.next_button = t.first_button;
  t.skip_to_page = false;
  home_and_clear(e);
}

void clear_page(Engine& e) {
  history_commit_page(e);
  home_and_clear(e);
}

// The settings themselves are changed. On a 640-pixel-wide screen, -10 to 700 becomes 0 to 640,
// while 650 to 700 becomes 650 to 640 and yields false.
bool clamp_window_rect(Engine& e) {
  WindowSettings& w = e.text.window;
  w.left = std::max(w.left, 0);
  w.top = std::max(w.top, 0);
  w.right = std::min(w.right, e.shell.screen_width);
  w.bottom = std::min(w.bottom, e.shell.screen_height);
  return w.left < w.right && w.top < w.bottom;
}

// ---------------------------------------------------------------- --text-out

namespace {

void write_text_out(Engine& e, std::string_view bytes, bool line_end) {
  std::string utf8 = e.platform.to_utf8(bytes);
  if (line_end) utf8.push_back('\n');
  std::fwrite(utf8.data(), 1, utf8.size(), e.text.text_out);
  std::fflush(e.text.text_out);
}

}  // namespace

// `written` is an offset into the segment, so successive calls must pass the same segment as it
// grows.
void text_out_shown(Engine& e, std::string_view segment, std::size_t& written) {
  if (!e.text.text_out) return;
  // Whole characters only: a lead byte waits for the byte after it.
  std::size_t end = written;
  while (end < segment.size()) {
    std::size_t n = core::is_sjis_lead(static_cast<unsigned char>(segment[end])) ? 2 : 1;
    if (end + n > segment.size()) break;
    end += n;
  }
  if (end == written) return;
  write_text_out(e, segment.substr(written, end - written), false);
  written = end;
}

void text_out_end(Engine& e, std::string_view segment, std::size_t& written) {
  // A segment already written in full still gets its line break here; an empty one produces no
  // line. The min keeps substr from throwing when `written` lies past the end.
  if (e.text.text_out && !segment.empty())
    write_text_out(e, segment.substr(std::min(written, segment.size())), true);
  written = 0;
}

// Append mode keeps the output of earlier runs. On failure the handle stays null, which turns the
// other text-out functions into no-ops, and the run goes on.
void open_text_out(Engine& e) {
  if (e.options.text_out.empty() || e.text.text_out) return;
  e.text.text_out = std::fopen(e.options.text_out.c_str(), "ab");
  if (!e.text.text_out) std::fprintf(stderr, "zephel: cannot open %s\n", e.options.text_out.c_str());
}

void close_text_out(Engine& e) {
  if (e.text.text_out) std::fclose(e.text.text_out);
  e.text.text_out = nullptr;
}

// The run loop has committed the page already (flush_log_page).
void clear_window(Engine& e) { home_and_clear(e); }

}  // namespace zephel::text
