// HistoryView: the committed pages shown one at a time in the text window,
// newest first, with two page indicators; paged by the wheel, the keys and
// the indicators, closed by a click elsewhere, the right button or Escape.
#include <algorithm>

#include "core/engine.h"
#include "core/sjis.h"
#include "text/glyphs.h"
#include "text/layout.h"
#include "text/window.h"

namespace zephel::text {

namespace {

namespace vk = platform::vk;
using core::MessageKind;

enum class Hover { None, Older, Newer };

// A key held down turns at most one page in this time; the wheel and clicks are not held back.
constexpr std::uint32_t kKeyRepeatMs = 125;

// ---------------------------------------------------------------- the page text

// Lays a recorded page out as the text display laid it out, drawing every
// cell in one colour straight onto the display surface (no pacing, no text
// layer, nothing recorded).
struct PageLayout {
  // The text is a view of the caller's string, so the recorded page must stay unchanged while the
  // layout is in use.
  Engine& e;
  std::string_view text;
  Rgb colour;
  Grid grid;
  // The top left corner of the next cell.
  Point pos;
  // per_line_ruby needs both the setting and a `(` in this very page.
  bool english = false, per_line_ruby = false;
  bool just_wrapped = false;  // a line feed right after an automatic break is passed over
  int ruby_w = 13, ruby_h = 13;

  PageLayout(Engine& engine, std::string_view page, std::uint32_t rgb) : e(engine), text(page) {
    // The colour comes as 0xRRGGBB: 0xFF8000 gives r 255, g 128, b 0.
    colour = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
              static_cast<std::uint8_t>(rgb)};
    const TextState& t = e.text;
    english = t.english_mode;
    bool has_ruby = !english && text.find('(') != std::string_view::npos;
    // The grid leaves room for ruby when ruby is on throughout, or when it is set per line and
    // this page holds a `(`. English text never gets that room.
    bool ruby = !english && (t.glyphs.ruby_on || (t.glyphs.ruby_per_line && has_ruby));
    per_line_ruby = t.glyphs.ruby_per_line && has_ruby;
    ruby_w = ruby_width(e);
    ruby_h = ruby_height(e);
    grid = window_grid(e, ruby, ruby_h);
    pos = line_start(grid, 0, 0);
  }

  char at(std::size_t k) const { return k < text.size() ? text[k] : '\0'; }
  // Steps are added in 64 bits and held within 268435456 of zero, so a long page with absurd
  // pitches never overflows the position.
  static int sat(long long v) { return static_cast<int>(std::clamp<long long>(v, -(1 << 28), 1 << 28)); }

  // Walks the page once: breaks move the position, a whole ruby group is laid out in one step, and
  // the rest goes out cell by cell.
  void draw() {
    std::size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '\n' || c == '\\') {
        // When a cell has just filled the line, cell() has already moved on; breaking again here
        // would leave an empty line between. Only the first break after the automatic one is
        // passed over, so a second one still gives its blank line.
        if (!just_wrapped) next_line(false);
        just_wrapped = false;
        ++i;
      } else if (!english && c == '(' && group_end(i) != 0) {
        i = ruby_group(i);
      } else if (i + 1 < text.size()) {
        // Bytes are taken in pairs whatever they are, so two single-byte letters share one cell.
        cell(text.substr(i, 2), i + 2);
        i += 2;
      } else {
        ++i;  // an odd last byte is not drawn
      }
    }
  }

  // Explicit breaks go down one pitch; automatic ones also by the ruby
  // height when every line carries ruby.
  void next_line(bool automatic) {
    // Vertical lines run from right to left, so the next one lies one pitch to the left.
    if (grid.vertical) {
      pos.y = grid.y;
      pos.x = sat(static_cast<long long>(pos.x) - grid.pitch_x);
    } else {
      pos.x = grid.x;
      pos.y = sat(static_cast<long long>(pos.y) + grid.pitch_y + (automatic && per_line_ruby ? ruby_h : 0));
    }
  }

  void advance() {
    if (grid.vertical) pos.y = sat(static_cast<long long>(pos.y) + grid.pitch_y);
    else pos.x = sat(static_cast<long long>(pos.x) + grid.pitch_x);
  }

  // `next` is the offset of the first byte after this cell. The break is decided as soon as the
  // cell is drawn, so `pos` is ready for the following cell when this returns.
  void cell(std::string_view bytes, std::size_t next) {
    put(bytes);
    advance();
    LookAhead la = look_ahead(text, next, {e.text.no_start, e.text.no_end, !e.text.kinsoku_off}, english);
    // la.keep counts the cells that may not be parted from the next one. If that run no longer
    // fits, the line ends early and the run starts the new line together.
    just_wrapped = must_wrap(grid, pos, la.keep);
    if (just_wrapped) next_line(true);
  }

  // Cells outside the window are left out: paging redraws only the window.
  void put(std::string_view bytes) {
    GlyphState& g = e.text.glyphs;
    const WindowSettings& w = e.text.window;
    const GlyphFont& f = g.text_font;
    const long long x = pos.x, y = pos.y;
    // The cell must end before the right and bottom edges: with right 640 and a width of 24, x =
    // 615 is drawn (639) and x = 616 is not (640). The position moves on either way, since cell()
    // advances after this.
    if (x < w.left || y < w.top || x + w.glyph_w >= w.right || y + w.glyph_h >= w.bottom) return;
    if (bytes == "\x81\x40") return;  // the blanks of an indent draw nothing
    const std::uint8_t* cov = cell_coverage(g, f, bytes, false);
    if (g.trace)
      g.trace->push_back({pos.x, pos.y, std::string(bytes),
                          static_cast<std::uint32_t>(colour.r) << 16 | static_cast<std::uint32_t>(colour.g) << 8 |
                              colour.b,
                          false});
    blend_glyph(display_surface(e), nullptr, pos.x, pos.y, cov, f.glyph_w, f.glyph_h, colour, window_shadow(e));
  }

  // The `)` of a group opened at `open` (after its `/`), or 0 when the
  // group is not whole: then `(` is text.
  std::size_t group_end(std::size_t open) const {
    // A `)` before the slash is passed over, and a second slash belongs to the ruby. The result
    // can't be mistaken for the 0 of failure, as a closing bracket lies at least two bytes past
    // `open`.
    bool slash = false;
    for (std::size_t k = open + 1; k < text.size(); ++k) {
      char c = text[k];
      if (core::is_sjis_lead(static_cast<unsigned char>(c)) && k + 1 < text.size()) {
        ++k;
      } else if (c == '/' && !slash) {
        slash = true;
      } else if (c == ')' && slash) {
        return k;
      }
    }
    return 0;
  }

  // Call only when group_end(open) is not 0: the search for the slash has no end test of its own.
  // Returns the offset just past the closing bracket.
  std::size_t ruby_group(std::size_t open) {
    std::size_t close = group_end(open), slash = open + 1;
    while (text[slash] != '/') slash += core::is_sjis_lead(static_cast<unsigned char>(text[slash])) ? 2 : 1;
    // Lengths in two-byte characters: a base of 4 bytes gives nb = 2, a ruby of 6 bytes gives nr =
    // 3.
    long long nb = static_cast<long long>(slash - open - 1) / 2, nr = static_cast<long long>(close - slash - 1) / 2;
    int extra = 0;
    if (!grid.vertical) {
      long long w = nr * ruby_w, line_end = grid.x + static_cast<long long>(grid.columns) * grid.pitch_x;
      bool long_ruby = w > nb * grid.pitch_x;
      // A group that would not fit starts on a new line, with one more pitch than its length asked
      // for. With nb = 2 and a pitch of 26, the break comes when 78 pixels or fewer are left.
      if (line_end <= pos.x + (long_ruby ? w + grid.pitch_x : (nb + 1) * grid.pitch_x)) next_line(true);
      // Ruby longer than its base spreads the surroundings: 4 ruby characters of 13 pixels over
      // one 24-pixel glyph give 52 - 24 = 28, so 14 pixels go before the base and 14 after it.
      if (long_ruby) extra = sat(w - nb * grid.glyph_w);
    } else if (nr * ruby_h > nb * grid.pitch_y) {
      // Vertical text measures the same excess down the column, but does not break before the
      // group.
      extra = sat(nr * ruby_h - nb * grid.glyph_h);
    }
    // Taken before the shift, because the ruby starts where the group starts and not where the
    // centred base does.
    Point base_start = pos;
    shift(extra / 2);
    for (std::size_t k = open + 1; k + 1 < slash;) {
      std::size_t n = core::is_sjis_lead(static_cast<unsigned char>(text[k])) ? 2 : 1;
      // Single bytes in the base are passed over without a cell. Each drawn cell may still wrap
      // the line.
      if (n == 2) cell(text.substr(k, 2), k + 2);
      k += n;
    }
    int half_base = sat(static_cast<long long>(slash - open) * grid.pitch_x / 2 + extra);
    shift(extra / 2);
    draw_ruby(e, base_start.x, base_start.y, text.substr(slash + 1, close - slash - 1), false,
              static_cast<std::uint32_t>(colour.r) << 16 | static_cast<std::uint32_t>(colour.g) << 8 | colour.b,
              half_base);
    return close + 1;
  }

  void shift(int d) {
    if (grid.vertical) pos.y = sat(static_cast<long long>(pos.y) + d);
    else pos.x = sat(static_cast<long long>(pos.x) + d);
  }
};

// ---------------------------------------------------------------- the view

struct HistoryView {
  explicit HistoryView(Engine& engine) : e(engine) {}

  Engine& e;
  // Counted from the newest page: 1 is the last element of the list, pages() the first.
  int page = 1;
  Hover hover = Hover::None;
  // The first page brings the window in with its effect; later ones only redraw the window area.
  bool first_page = true;
  bool window_was_shown = false;
  // What the indicator pictures cover, so a change of hover can restore it.
  graphics::DibSurface under[2];
  graphics::ClipRect under_rect[2];
  bool under_kept[2] = {false, false};
  // A right edge left of the left edge means that nothing is pending.
  graphics::ClipRect pending{0, 0, -1, -1};  // drawn, not yet shown
  // Until a key has turned a page, key_time means nothing and must not hold the first press back.
  bool key_used = false;
  std::uint32_t key_time = 0;

  int pages() const { return static_cast<int>(e.text.history.pages.size()); }
  bool older_exists() const { return page + 1 <= pages(); }
  bool newer_exists() const { return page > 1; }
  const HistoryViewSettings& settings() const { return e.text.lookback; }

  // Returns 1 when the player closes the view and 0 when a reset or quit ends it.
  int run();
  void show_page();
  void draw_window_and_text();
  void grow_pending(const graphics::ClipRect& r);
  void show_pending();
  bool round(bool& normal_end);
  void change_page(int to);
  void update_hover(int x, int y);
  Hover hit(int x, int y);
  bool keys_ready(std::uint32_t now);
  void finish();

  // ---- indicators
  void draw_indicators();
  void draw_sprite_indicators();
  void draw_image_indicator(int which, bool exists);
  graphics::ClipRect image_rect(int which) const;
};

int HistoryView::run() {
  TextState& t = e.text;
  t.history_shown = true;
  // Kept before show_page calls hide_window, since finish() needs to know how things stood at
  // opening.
  window_was_shown = t.window_shown;
  show_page();
  for (;;) {
    bool normal_end = false;
    if (round(normal_end)) {
      if (normal_end) {
        finish();
        return 1;
      }
      // A reset or quit leaves without the closing effects of finish().
      t.history_shown = false;
      return 0;
    }
  }
}

// The page and its indicators are drawn first and shown together, so a
// page change shows no bare window between.
void HistoryView::show_page() {
  draw_window_and_text();
  draw_indicators();
  const WindowSettings& w = e.text.window;
  graphics::ClipRect r{w.left, w.top, w.right + 2, w.bottom + 2};
  // The rectangle is inclusive and reaches two pixels past the window; if none of it is on the
  // screen, only what the indicators added is shown.
  if (graphics::cut_to_screen(e, r)) grow_pending(r);
  show_pending();
  // Input that came in while the page was being drawn is dropped, so a stray click can't close the
  // page just opened.
  interaction::remove_clicks_and_chars(e);
}

void HistoryView::draw_window_and_text() {
  TextState& t = e.text;
  under_kept[0] = under_kept[1] = false;  // the window is drawn anew below them
  const WindowSettings& w = t.window;
  graphics::ClipRect r{w.left, w.top, w.right + 2, w.bottom + 2};
  if (first_page) {
    // The empty window appears with the window effect first; the text follows once it stands.
    hide_window(e, false);
    t.window_drawn = true;
    graphics::mark_dirty(e, r.left, r.top, r.right, r.bottom);
    graphics::show_dirty_with_window_effect(e);
    first_page = false;
  } else if (graphics::cut_to_screen(e, r)) {
    // The old page's text was drawn on the display surface alone. Copying the freshly composed
    // area over it, three bytes a pixel, wipes it without showing anything yet.
    graphics::refresh_screen(e, &r);
    const graphics::DibSurface& from = e.graphics.screen.composition;
    graphics::DibSurface& d = display_surface(e);
    for (int y = r.top; y <= r.bottom; ++y)
      std::copy_n(from.row(y) + 3 * r.left, 3 * (r.right - r.left + 1), d.row(y) + 3 * r.left);
  }
  // Must come before the layout draws, as put() takes its cell size and coverage from the text
  // font.
  prepare_glyph_font(e);
  const HistoryState& h = t.history;
  // The index is sound only while 1 <= page <= pages(); open_history_view refuses an empty history
  // and change_page clamps.
  PageLayout layout(e, h.pages[h.pages.size() - static_cast<std::size_t>(page)], settings().colour);
  layout.draw();
}

void HistoryView::grow_pending(const graphics::ClipRect& r) {
  // An empty area is replaced, not joined: joining with its 0, 0 corner would stretch the first
  // rectangle to the top left of the screen.
  if (pending.right < pending.left) {
    pending = r;
    return;
  }
  pending = {std::min(pending.left, r.left), std::min(pending.top, r.top), std::max(pending.right, r.right),
             std::max(pending.bottom, r.bottom)};
}

void HistoryView::show_pending() {
  if (pending.right >= pending.left) show_area(e, pending.left, pending.top, pending.right, pending.bottom);
  pending = {0, 0, -1, -1};
}

// One pass of the wait; true when the view ends (normal_end: by the player).
bool HistoryView::round(bool& normal_end) {
  interaction::InteractionState& in = e.input;
  // normal_end stays false here, which is how run() tells a reset or quit from a close by the
  // player.
  if (e.shell.reset_request || e.shell.quit) return true;
  // Only a message taken now counts: the last one may be the wheel turn
  // that opened the view.
  bool took = interaction::pump_or_sleep(e, 5, true) == interaction::Pump::Took;
  const core::Message& m = in.last_message;
  if (took && m.kind == MessageKind::MouseMove) update_hover(m.x, m.y);
  if (took && m.kind == MessageKind::Wheel && m.wheel != 0) {
    int wheel = m.wheel;
    // Used up here, so the same turn is not acted on again.
    in.last_message.wheel = 0;
    // Wheel up goes to older pages. The comma turns the page and then returns false, so the view
    // keeps waiting.
    if (wheel > 0 && older_exists()) return change_page(page + 1), false;
    if (wheel < 0 && newer_exists()) return change_page(page - 1), false;
  }
  std::uint32_t now = e.platform.ticks_ms();
  bool newer_key = interaction::is_key_down(e, vk::kNext) || interaction::is_key_down(e, vk::kDown);
  bool older_key = interaction::is_key_down(e, vk::kPrior) || interaction::is_key_down(e, vk::kUp);
  // keys_ready stands last because it also starts the repeat time, which may happen only when a
  // paging key is really down.
  if ((newer_key || older_key) && keys_ready(now)) {
    // With keys for both directions held, the newer one wins.
    if (newer_key && newer_exists()) return change_page(page - 1), false;
    if (!newer_key && older_exists()) return change_page(page + 1), false;
  }
  if (in.left_click) {
    in.left_click = false;
    // The place of the click is tested, not `hover`, as the pointer may have moved since.
    Hover on = hit(in.click_x, in.click_y);
    if (on == Hover::Older) return change_page(page + 1), false;
    if (on == Hover::Newer) return change_page(page - 1), false;
    // The assignment sets normal_end and returns true in one step: a click off both indicators
    // closes the view.
    return normal_end = true;
  }
  if (in.right_click || interaction::is_key_down(e, vk::kEscape)) {
    // Waiting for the release keeps one press of Escape from also acting on whatever runs after
    // the view.
    interaction::wait_key_release(e, vk::kEscape);
    in.right_click = false;
    return normal_end = true;
  }
  return false;
}

bool HistoryView::keys_ready(std::uint32_t now) {
  // The signed difference survives the wrap of the tick counter: key_time 4294967286 and now 50
  // give 60 ms, still within the repeat time. A negative difference counts as ready.
  auto since = static_cast<std::int32_t>(now - key_time);
  if (key_used && since >= 0 && since < static_cast<std::int32_t>(kKeyRepeatMs)) return false;
  key_used = true;
  key_time = now;
  return true;
}

void HistoryView::change_page(int to) {
  page = std::clamp(to, 1, std::max(pages(), 1));
  // Worked out after `page` changes, since an indicator exists only if there is a page that way.
  // On reaching the oldest page, a pointer resting on the older indicator becomes None.
  hover = hit(e.input.mouse_x, e.input.mouse_y);
  if (!settings().voice.empty()) play_sound_effect(e, settings().voice);
  show_page();
}

void HistoryView::update_hover(int x, int y) {
  Hover now = hit(x, y);
  // Moves within the same area redraw nothing.
  if (now == hover) return;
  hover = now;
  draw_indicators();
  // Shows what the image indicators added to the pending area; sprite indicators have already
  // shown themselves and leave it empty.
  show_pending();
}

Hover HistoryView::hit(int x, int y) {
  const HistoryViewSettings& s = settings();
  if (s.use_sprites) {
    auto on = [&](int n) {
      const graphics::Sprite* sp = graphics::sprite(e, n);
      // A sprite that is absent or has no tag can't be hit, and draw_sprite_indicators skips it by
      // the same test.
      if (!sp || sp->tag.empty()) return false;
      int w = graphics::cell_width(sp->image), h = sp->image.surface.height;
      return x >= sp->x && x <= sp->x + w && y >= sp->y && y <= sp->y + h;
    };
    if (older_exists() && on(s.older_sprite)) return Hover::Older;
    if (newer_exists() && on(s.newer_sprite)) return Hover::Newer;
    return Hover::None;
  }
  const WindowSettings& w = e.text.window;
  auto inside = [&](const graphics::ImageSlot& img, bool top) {
    int cw = graphics::cell_width(img), h = img.surface.height;
    // The edges themselves don't count: with right 600 and a width of 20, x hits from 581 to 599.
    if (!(w.right - cw < x && x < w.right)) return false;
    return top ? (w.top < y && y < w.top + h) : (w.bottom - h < y && y < w.bottom);
  };
  // Pictures 1 and 3 are the unhovered ones. image_rect measures by the same two, so the sensitive
  // area does not change size while the pointer is on it.
  if (older_exists() && inside(s.indicators[1], true)) return Hover::Older;
  if (newer_exists() && inside(s.indicators[3], false)) return Hover::Newer;
  return Hover::None;
}

// ---------------------------------------------------------------- indicators

void HistoryView::draw_indicators() {
  if (settings().use_sprites) return draw_sprite_indicators();
  draw_image_indicator(0, older_exists());
  draw_image_indicator(1, newer_exists());
}

void HistoryView::draw_sprite_indicators() {
  const HistoryViewSettings& s = settings();
  auto place = [&](int n, bool shown, bool hovered) {
    graphics::Sprite* sp = graphics::sprite(e, n);
    if (!sp || sp->tag.empty()) return;
    graphics::set_sprite_visible(e, n, shown ? 1 : 0);
    // Cell 1 is the hovered look; a sprite with a single cell stays at cell 0.
    graphics::set_sprite_cell(e, n, hovered ? std::min(1, sp->image.cell_count - 1) : 0);
  };
  place(s.older_sprite, older_exists(), hover == Hover::Older);
  place(s.newer_sprite, newer_exists(), hover == Hover::Newer);
  graphics::show_dirty_now(e);
}

// which: 0 the older-page indicator (top right), 1 the newer (bottom right).
graphics::ClipRect HistoryView::image_rect(int which) const {
  const WindowSettings& w = e.text.window;
  const graphics::ImageSlot& img = settings().indicators[which == 0 ? 1 : 3];
  int cw = graphics::cell_width(img), h = img.surface.height;
  int x = w.right - cw, y = which == 0 ? w.top : w.bottom - h;
  // Inclusive edges: right 600 and a width of 20 give 580 to 599.
  return {x, y, x + cw - 1, y + h - 1};
}

void HistoryView::draw_image_indicator(int which, bool exists) {
  graphics::DibSurface& d = display_surface(e);
  // The kept pixels go back first. A vanished indicator then leaves no trace, and a change of
  // hover doesn't save the old picture as if it were background.
  if (under_kept[which]) {
    const graphics::ClipRect& u = under_rect[which];
    for (int y = u.top; y <= u.bottom; ++y)
      std::copy_n(under[which].row(y - u.top), 3 * (u.right - u.left + 1), d.row(y) + 3 * u.left);
    grow_pending(u);
    under_kept[which] = false;
  }
  // `full` keeps the uncut origin for drawing while `r` is cut to the screen, so a picture partly
  // off the screen is clipped and not shifted.
  graphics::ClipRect full = image_rect(which), r = full;
  if (exists && graphics::cut_to_screen(e, r)) {
    under_rect[which] = r;
    under[which].create(r.right - r.left + 1, r.bottom - r.top + 1);
    for (int y = r.top; y <= r.bottom; ++y)
      std::copy_n(d.row(y) + 3 * r.left, 3 * (r.right - r.left + 1), under[which].row(y - r.top));
    under_kept[which] = true;
    bool hovered = hover == (which == 0 ? Hover::Older : Hover::Newer);
    // Pictures go in pairs, hovered then plain: the older indicator uses 0 and 1, the newer 2 and
    // 3.
    graphics::ImageSlot& img = e.text.lookback.indicators[(which == 0 ? 0 : 2) + (hovered ? 0 : 1)];
    if (img.has_bitmap())
      graphics::draw_image(img, d, &r, full.left, full.top, e.shell.screen_width, e.shell.screen_height);
    grow_pending(r);
  }
}

// ---------------------------------------------------------------- the end

void HistoryView::finish() {
  TextState& t = e.text;
  for (graphics::DibSurface& s : under) s = graphics::DibSurface{};
  t.history_shown = false;
  const WindowSettings& w = t.window;
  // If the window was up at opening and is set to be erased, it is first taken away with the
  // effect. window_drawn is false for that one show and is set again below before the whole screen
  // is shown.
  if (window_was_shown && t.erase_window) {
    t.window_drawn = false;
    graphics::mark_dirty(e, w.left, w.top, w.right, w.bottom);
    graphics::show_dirty_with_window_effect(e);
  }
  const HistoryViewSettings& s = settings();
  if (s.use_sprites) {
    // Hidden before the last show, so that it no longer contains them.
    graphics::set_sprite_visible(e, s.older_sprite, 0);
    graphics::set_sprite_visible(e, s.newer_sprite, 0);
  }
  t.window_drawn = true;
  // Page text and image indicators lie only on the display surface, so the whole screen is marked
  // to be drawn over them.
  graphics::mark_screen_dirty(e);
  graphics::show_dirty_with_window_effect(e);
}

}  // namespace

// Blocks until the view ends. Returns 1 if the player closed it, 0 if there was no page to show or
// a reset or quit came.
int open_history_view(Engine& e) {
  if (e.text.history.pages.empty()) {
    const std::string& refused = e.input.choice.menu_voice[4];  // menu sound 5: a request refused
    if (!refused.empty()) play_sound_effect(e, refused);
    return 0;
  }
  HistoryView view(e);
  return view.run();
}

void load_default_history_indicators(Engine& e) {
  HistoryViewSettings& v = e.text.lookback;
  if (v.indicators_loaded) return;
  // In the order draw_image_indicator counts on: older hovered, older plain, newer hovered, newer
  // plain.
  static const char* const kDefaults[4] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
  bool& blank = e.graphics.images.blank_missing;
  // The flag belongs to all image loading, so it is set for these four loads only and then put
  // back as it was.
  bool was = blank;
  blank = true;
  for (int k = 0; k < 4; ++k) graphics::load_image(e, v.indicators[k], kDefaults[k]);
  blank = was;
  v.indicators_loaded = true;
}

}  // namespace zephel::text
