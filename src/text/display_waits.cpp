// The click wait `@` and the page wait `\` of a text line.
#include "core/engine.h"
#include "text/display_internal.h"
#include "text/window.h"

namespace zephel::text {

bool Display::interrupted() {
  // A right-click gosub, a reset or a load took over: the rest of the line
  // is dropped and the interpreter goes on where that put it.
  if (e.input.wait_broken || e.input.reset_pending || e.input.load_done ||
      interaction::wait_interrupted(e)) {
    e.input.load_done = false;
    return true;
  }
  return false;
}

void Display::set_cursor_position(int cursor) {
  ClickWaitState& c = e.text.click;
  const ClickCursor& k = c.cursors[cursor];
  c.cursor_kind = cursor + 1;
  c.cursor_x = k.relative ? sat(static_cast<long long>(k.x) + pos.x) : k.x;
  c.cursor_y = k.relative ? sat(static_cast<long long>(k.y) + pos.y) : k.y;
}

bool Display::click_wait_mark() {
  TextState& t = e.text;
  emit();
  if (t.skip_to_page) return true;
  if (instant) show_window_area(e);
  if (t.page_only || t.text_mode == 0) return true;
  t.rest_instant = false;
  if (e.flow.textgosub_active) {
    e.input.is_page = 0;
    flow::call_textgosub(e, flow::WaitKind::Click);
    return false;
  }
  set_cursor_position(0);
  e.input.wait_kind = 0;
  click_wait(e);
  prepare_glyph_font(e);
  return !interrupted();
}

bool Display::page_wait_mark() {
  TextState& t = e.text;
  emit();
  t.skip_to_page = false;
  t.vertical = t.vertical_requested;
  if (t.text_mode == 0) return true;
  if (instant) show_window_area(e);
  t.rest_instant = false;
  if (e.flow.textgosub_active) {
    e.input.is_page = 1;
    flow::call_textgosub(e, flow::WaitKind::Page);
    return false;
  }
  set_cursor_position(1);
  e.input.wait_kind = 1;
  click_wait(e);
  prepare_glyph_font(e);
  if (interrupted()) return false;
  history_commit_page(e);
  new_page(e);
  // Text after the wait starts the new page where a line starts (for
  // vertical text the right-hand column, with room for ruby), not at the
  // window's origin.
  grid = window_grid(e, ruby, ruby_h);
  pos = line_start(grid, 0, 0);
  prepare_glyph_font(e);
  page_cleared = true;
  return true;
}

}  // namespace zephel::text
