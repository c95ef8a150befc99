// ClickWait: the wait behind `@`, `\`, `click` and `clickpos`, with the
// animated click cursor, skip and automatic modes and the click sounds.
#include <algorithm>

#include "core/engine.h"
#include "text/glyphs.h"
#include "text/window.h"

namespace zephel::text {

namespace {

// A wait that lasts longer than this saves the persistent state, once per wait.
constexpr std::uint32_t kIdleSaveMs = 1000;

ClickCursor* shown_cursor(Engine& e) {
  ClickWaitState& c = e.text.click;
  // Kinds 1 and 2 select cursors[0] and cursors[1]; any other kind means no cursor is shown.
  if (c.cursor_kind < 1 || c.cursor_kind > 2) return nullptr;
  ClickCursor& k = c.cursors[c.cursor_kind - 1];
  if (!k.loaded) {
    // The default cursors of a reset are loaded when first shown, with
    // missing pictures standing in blank as the reset loads them.
    k.loaded = true;
    bool& blank = e.graphics.images.blank_missing;
    bool was = blank;
    blank = true;
    if (!k.tag.empty()) graphics::load_image(e, k.image, k.tag);
    blank = was;
  }
  return &k;
}

// The area the cursor covers: one cell and a pixel more each way, cut to
// the screen.
graphics::ClipRect cursor_area(Engine& e, const ClickCursor& k) {
  const ClickWaitState& c = e.text.click;
  int w = graphics::cell_width(k.image), h = k.image.surface.height;
  // The edges are inclusive: a cell 16 wide at x = 100 covers 100 to 116, which is 17 pixels. On a
  // screen 640 wide the right edge is cut to 639.
  graphics::ClipRect r{c.cursor_x, c.cursor_y, c.cursor_x + w, c.cursor_y + h};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, e.shell.screen_width - 1);
  r.bottom = std::min(r.bottom, e.shell.screen_height - 1);
  return r;
}

void save_under(Engine& e, const ClickCursor& k) {
  ClickWaitState& c = e.text.click;
  graphics::ClipRect r = cursor_area(e, k);
  c.under_w = r.right - r.left + 1;
  c.under_h = r.bottom - r.top + 1;
  c.under_x = r.left;
  c.under_y = r.top;
  // A cursor wholly off the screen gives a size of zero or less: at x = 700 on a 640 screen the
  // width is 639 - 700 + 1 = -60. Zero sizes tell restore_under that nothing was saved.
  if (c.under_w <= 0 || c.under_h <= 0 || !k.image.has_bitmap()) {
    c.under_w = c.under_h = 0;
    return;
  }
  const graphics::DibSurface& d = display_surface(e);
  c.under.create(c.under_w, c.under_h);
  for (int y = 0; y < c.under_h; ++y)
    std::copy_n(d.row(r.top + y) + 3 * r.left, 3 * c.under_w, c.under.row(y));
}

void restore_under(Engine& e, bool show) {
  ClickWaitState& c = e.text.click;
  if (c.under_w <= 0 || c.under_h <= 0) return;
  graphics::DibSurface& d = display_surface(e);
  for (int y = 0; y < c.under_h; ++y)
    std::copy_n(c.under.row(y), 3 * c.under_w, d.row(c.under_y + y) + 3 * c.under_x);
  if (show) show_area(e, c.under_x, c.under_y, c.under_x + c.under_w - 1, c.under_y + c.under_h - 1);
}

int cell_time(const graphics::ImageSlot& s) {
  // An interval of 0 or more holds for all cells. A negative one selects the per-cell table, where
  // a cell beyond its end gets 0.
  if (s.interval >= 0) return s.interval;
  std::size_t cell = static_cast<std::size_t>(std::max(s.current_cell, 0));
  return cell < s.cell_intervals.size() ? s.cell_intervals[cell] : 0;
}

// One look at the cursor's animation; redraws it when its cell changed.
void animate(Engine& e, ClickCursor& k, std::uint32_t now) {
  if (!step_cursor_cell(k.image, now)) return;
  // The old cell is wiped from the surface without showing it, then the new one is drawn and both
  // changes reach the window together.
  restore_under(e, false);
  const ClickWaitState& c = e.text.click;
  graphics::DibSurface& d = display_surface(e);
  graphics::draw_image(k.image, d, nullptr, c.cursor_x, c.cursor_y, e.shell.screen_width, e.shell.screen_height);
  show_area(e, c.under_x, c.under_y, c.under_x + c.under_w - 1, c.under_y + c.under_h - 1);
}

// Automatic mode: advance once no voice plays and the time has come.
bool automatic_advance(Engine& e, std::uint32_t t0, std::uint32_t now) {
  if (!e.input.auto_mode || voice_sounding(e)) return false;
  std::int64_t n = e.input.auto_time;
  // A negative auto_time is a time per cell of the line: -50 with 12 cells waits 600 ms.
  std::int64_t wait = n >= 0 ? n : static_cast<std::int64_t>(e.text.line_cells) * -n;  // 64 bits
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  return static_cast<std::int64_t>(now - t0) >= wait;
}

void play_click_sound(Engine& e) {
  const ClickWaitState& c = e.text.click;
  // Kind 2 has its own sound; the first one also serves a wait with no cursor.
  const std::string& file = c.voice[c.cursor_kind == 2 ? 1 : 0];
  if (!file.empty() && !e.input.skip_mode) play_sound_effect(e, file);
}

}  // namespace

// Returns true only when the cell has moved on and needs drawing. A cell stays until strictly more
// than its time has passed.
bool step_cursor_cell(graphics::ImageSlot& s, std::uint32_t now) {
  if (!s.has_bitmap() || s.cell_count <= 1) return false;
  auto since = static_cast<std::int32_t>(now - s.anim_epoch);
  if (since <= cell_time(s) && since >= 0) return false;  // a clock run backwards steps too
  s.anim_epoch = now;
  int cell = s.current_cell + s.anim_step;
  if (cell < 0 || cell >= s.cell_count) {
    if (s.anim_mode == graphics::kAnimStop) {
      // The last cell stays, and false spares the caller a redraw.
      s.current_cell = s.cell_count - 1;
      return false;
    }
    if (s.anim_mode == graphics::kAnimBackAndForth) {
      s.anim_step = -s.anim_step;
      // The step is turned round and applied twice, once to undo the overshoot and once to move.
      // With 3 cells, going from 2 to 3 becomes 3 - 2 = 1, so the end cell is not shown twice.
      cell = std::clamp(cell + 2 * s.anim_step, 0, s.cell_count - 1);
    } else {
      cell = 0;
    }
  }
  s.current_cell = cell;
  return true;
}

void set_click_cursor(Engine& e, int n, std::string_view tag, int x, int y, bool relative) {
  // `n` counts from 0 here, while cursor_kind counts from 1.
  if (n < 0 || n > 1) return;
  ClickCursor& k = e.text.click.cursors[n];
  k.tag = std::string(tag.substr(0, 255));
  k.x = x;
  k.y = y;
  k.relative = relative;
  graphics::load_image(e, k.image, k.tag);
  k.loaded = true;
}

void reset_click_cursors(Engine& e) {
  static const char* const kDefaults[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};
  ClickWaitState& c = e.text.click;
  for (int n = 0; n < 2; ++n) {
    ClickCursor& k = c.cursors[n];
    k.x = k.y = 0;
    k.relative = true;
    // A cursor that already has the default tag keeps its loaded picture. Otherwise the picture is
    // dropped and shown_cursor loads the new one on first use.
    if (k.tag != kDefaults[n]) {
      k.tag = kDefaults[n];
      graphics::reset_image(k.image);
      k.loaded = false;
    }
  }
  c.cursor_kind = 0;
}

void click_wait(Engine& e) {
  interaction::InteractionState& in = e.input;
  ClickWaitState& c = e.text.click;
  in.wait_broken = false;
  interaction::pump_one_message(e);
  // Clicks and characters from before the wait are thrown away, so an old click cannot end it.
  interaction::remove_clicks_and_chars(e);
  in.left_click = in.right_click = false;
  const bool autoclick = in.autoclick;
  // Skipping leaves before any cursor or sound. Autoclick is not skipped and waits out its time.
  if (!autoclick && (interaction::is_skip_key_down(e) || in.skip_mode)) return;
  ClickCursor* cursor = shown_cursor(e);
  // Cleared even without a cursor, so an area saved by an earlier wait is never put back.
  c.under_w = c.under_h = 0;
  if (cursor) save_under(e, *cursor);
  const std::uint32_t t0 = e.platform.ticks_ms();
  bool idle_save = true;
  for (;;) {
    if (e.shell.reset_request || e.shell.quit) return;  // no sound, the cursor stays
    std::uint32_t now = e.platform.ticks_ms();
    if (idle_save && now - t0 > kIdleSaveMs) {
      persistence::save_persistent_state(e);
      idle_save = false;
    }
    if (automatic_advance(e, t0, now)) break;
    if (autoclick && now - t0 >= in.autoclick_ms) break;
    bool by_itself = in.auto_mode || autoclick;
    interaction::pump_or_sleep(e, 5, !by_itself);
    // Under autoclick neither clicks nor the skip key end the wait; only its time, automatic mode,
    // a reset or a quit do.
    if (!autoclick) {
      if (in.left_click || interaction::is_skip_key_down(e)) {
        in.left_click = false;
        break;
      }
      if (in.skip_mode) break;
    }
    if (cursor) {
      if (!autoclick && (in.right_click || interaction::is_key_down(e, platform::vk::kEscape))) {
        // Without waiting for the release, the same press of Escape would be taken again on the
        // next pass.
        interaction::wait_key_release(e, platform::vk::kEscape);
        in.right_click = false;
        bool gosub = in.rclick.mode == interaction::kRightClickGosub;
        if (gosub && c.cursor_kind != 0) {
          // The gosub case returns below without reaching the clean-up after the loop, so the
          // cursor is removed here.
          restore_under(e, true);
          c.cursor_kind = 0;
        }
        interaction::right_click_action(e, -1);
        if (gosub || in.reset_pending || in.load_done) return;
      }
      if (interaction::take_menu_action(e) && (in.reset_pending || in.load_done)) return;
      if (in.last_message.kind == core::MessageKind::Wheel && in.last_message.wheel > 0) {
        // The wheel movement is used up, or the same message would open the history again on the
        // next pass.
        in.last_message.wheel = 0;
        open_history_view(e);
      }
    }
    interaction::animation_tick(e);
    if (cursor && c.cursor_kind != 0) animate(e, *cursor, e.platform.ticks_ms());
  }
  // The sound is chosen by cursor_kind, so it is played before the kind is cleared.
  play_click_sound(e);
  if (cursor) restore_under(e, true);
  c.cursor_kind = 0;
}

}  // namespace zephel::text
