// The menu bar: an engine-drawn strip above the game picture (over its top
// rows in full screen), its drop-down menus and their modal loop.
#include <algorithm>

#include "core/engine.h"
#include "shell/ui.h"

namespace zephel::shell {

namespace {

using resources::Menu;
using resources::MenuItem;

// Left-button and move events over the strip become command messages, and run_menu_loop takes them
// from the queue together with the keys and the pointer events of the drop-downs. While it runs, a
// stack of levels holds one entry for each open drop-down, the deepest last, and each message
// opens, closes or scrolls levels or ends the loop. The command chosen is only noted, and is
// posted after the loop has ended. Drawing and hit tests both compute the entry rectangles with
// bar_layout, so they agree. The lit entry, the strip's height and the modal flag are shared
// through the shell state.
constexpr int kItemPad = 5;     // text inset of a bar entry
constexpr int kItemH = 20;      // rows of a drop-down
constexpr int kCheckCol = 20, kArrowCol = 18, kScrollH = 12;
constexpr std::uint32_t kScrollEveryMs = 60;

// Rectangles are in strip coordinates, with y = 0 at its top. At a width of 640, an entry 50 wide
// that would start at x = 600 goes to the next row. The test x > 0 leaves an entry wider than the
// window on the row it starts, with no empty row before it. Even an empty bar is one row high.
std::vector<platform::Rect> bar_layout(Engine& e, int& height) {
  std::vector<platform::Rect> rects;
  int w = e.shell.screen_width, x = 0, y = 0;
  for (const MenuItem& m : e.shell.menu.bar) {
    int iw = ui::text_width(e, m.text) + 2 * kItemPad;
    if (x > 0 && x + iw > w) {  // the bar wraps onto a further row
      x = 0;
      y += kMenuRowHeight;
    }
    rects.push_back({x, y, iw, kMenuRowHeight});
    x += iw;
  }
  height = y + kMenuRowHeight;
  return rects;
}

// ---------------------------------------------------------------- drop-downs

struct Level {
  // This points into the menu itself and owns nothing, so the menu's items must not be replaced
  // while the level is open.
  const Menu* items = nullptr;
  platform::Rect rect;
  int sel = -1;          // highlighted entry
  int first = 0, rows = 0;
  bool arrows = false;   // too long for the screen: scroll arrows shown
  int open_row = -1;     // the entry whose pop-up is the next level

  int count() const { return static_cast<int>(items->size()); }
  platform::Rect row_rect(int i) const {
    // Rows are placed relative to the first visible one. With the box at y = 100, arrows shown and
    // first = 3, entry 5 starts at 100 + 2 + 12 + 40 = 154.
    return {rect.x + 2, rect.y + 2 + (arrows ? kScrollH : 0) + (i - first) * kItemH, rect.w - 4, kItemH};
  }
  platform::Rect up_arrow() const { return {rect.x + 2, rect.y + 2, rect.w - 4, kScrollH}; }
  platform::Rect down_arrow() const {
    return {rect.x + 2, rect.y + rect.h - 2 - kScrollH, rect.w - 4, kScrollH};
  }
  // Entry under the point; -2 / -3 for the scroll arrows; -1 for nothing.
  int row_at(int x, int y) const {
    if (!ui::contains(rect, x, y)) return -1;
    if (arrows && ui::contains(up_arrow(), x, y)) return -2;
    if (arrows && ui::contains(down_arrow(), x, y)) return -3;
    for (int i = first; i < first + rows && i < count(); ++i)
      if (ui::contains(row_rect(i), x, y)) return i;
    return -1;
  }
  // The view stops at the last full page: 30 entries with 22 visible rows let first go no further
  // than 8.
  void scroll(int by) { first = std::clamp(first + by, 0, std::max(0, count() - rows)); }
  void show_row(int i) {
    if (i < first) first = i;
    if (i >= first + rows) first = i - rows + 1;
  }
};

struct MenuLoop {
  Engine& e;
  std::vector<platform::Rect> bar;
  int top = -1;          // bar entry whose menu is open (or highlighted)
  std::vector<Level> levels;
  int chosen = -1;       // the command chosen
  bool done = false;
  // The last place the pointer was seen, kept because the wheel and the timed scrolling work from
  // it between moves.
  int pointer_x = -1, pointer_y = -1;
  std::uint32_t last_scroll = 0;
  int last_key = 0;      // the key of the message handled last (0: not a key)

  // In full screen the strip covers the top rows of the picture, so menus must start below it. In
  // a window the strip lies outside the picture and menus start at 0.
  int drop_top() const { return e.shell.fullscreen ? e.shell.menu.height : 0; }

  Level make_level(const Menu& items, int x, int y) {
    Level l;
    l.items = &items;
    int w = 60;
    for (const MenuItem& m : items) w = std::max(w, ui::text_width(e, m.text) + kCheckCol + kArrowCol + 8);
    int sw = e.shell.screen_width, sh = e.shell.screen_height, lo = drop_top();
    int n = static_cast<int>(items.size());
    int h = n * kItemH + 4;
    l.rows = n;
    // On a screen 480 high with no strip over it, 30 entries would need 604 pixels. The box then
    // shows (480 - 4 - 24) / 20 = 22 rows and is 468 high, arrows included. At least one row is
    // kept on a very low screen.
    if (h > sh - lo) {
      l.arrows = true;
      l.rows = std::max(1, (sh - lo - 4 - 2 * kScrollH) / kItemH);
      h = l.rows * kItemH + 4 + 2 * kScrollH;
    }
    // The inner max keeps the upper bound from falling below the lower one when the menu is larger
    // than the screen, which std::clamp does not allow.
    x = std::clamp(x, 0, std::max(0, sw - w));
    y = std::clamp(y, lo, std::max(lo, sh - h));
    l.rect = {x, y, w, h};
    return l;
  }

  // Closes whatever was open and lights the entry, even when it has no drop-down; the levels then
  // stay empty and key treats the bar itself as the focus. The rectangles in bar must be filled in
  // before the call, since the drop-down takes its x from them.
  void open_top(int entry, bool select_first) {
    levels.clear();
    top = entry;
    e.shell.menu.hot = entry;
    if (entry < 0 || entry >= static_cast<int>(e.shell.menu.bar.size())) return;
    const MenuItem& m = e.shell.menu.bar[static_cast<std::size_t>(entry)];
    if (!m.popup || m.items.empty()) return;
    levels.push_back(make_level(m.items, bar[static_cast<std::size_t>(entry)].x, drop_top()));
    if (select_first) levels.back().sel = 0;
  }

  // Opens the pop-up of level l's entry `row` as the next level.
  void open_sub(std::size_t l, int row) {
    // Cutting the stack here closes every deeper level, so a plain entry also closes the pop-up of
    // its neighbour.
    levels.resize(l + 1);
    // This reference is into the menu, not into levels, so it stays valid when the push below
    // moves the vector.
    const MenuItem& m = (*levels[l].items)[static_cast<std::size_t>(row)];
    levels[l].open_row = row;
    if (!m.popup || m.items.empty()) return;
    platform::Rect r = levels[l].row_rect(row);
    // The pop-up overlaps its parent by 2 pixels, and starting 2 above the row lines up its first
    // entry with it when it has no arrows.
    Level sub = make_level(m.items, levels[l].rect.x + levels[l].rect.w - 2, r.y - 2);
    // A smaller x than asked for means make_level pushed the box back from the screen edge. With a
    // parent at x = 500, 120 wide, and a pop-up 100 wide on a 640 screen, 618 becomes 540, so the
    // pop-up goes to the left at 402.
    if (sub.rect.x < levels[l].rect.x + levels[l].rect.w - 2)  // no room on the right
      sub.rect.x = std::max(0, levels[l].rect.x - sub.rect.w + 2);
    levels.push_back(sub);
  }

  void choose(const Level& l, int row) {
    const MenuItem& m = (*l.items)[static_cast<std::size_t>(row)];
    // Choosing an entry with a pop-up does nothing, so a click on one leaves the menu open.
    if (m.popup) return;
    chosen = m.command;
    done = true;
  }

  // ---- drawing

  void draw_level(graphics::DibSurface& s, const Level& l) {
    ui::fill(s, l.rect, ui::kMenuFace);
    ui::frame(s, l.rect, ui::kGrey);
    if (l.arrows) {
      ui::arrow_up(s, l.rect.x + l.rect.w / 2 - 4, l.up_arrow().y + 2, l.first > 0 ? ui::kText : ui::kLightGrey);
      bool more = l.first + l.rows < l.count();
      ui::arrow_down(s, l.rect.x + l.rect.w / 2 - 4, l.down_arrow().y + 1, more ? ui::kText : ui::kLightGrey);
    }
    for (int i = l.first; i < l.first + l.rows && i < l.count(); ++i) {
      const MenuItem& m = (*l.items)[static_cast<std::size_t>(i)];
      platform::Rect r = l.row_rect(i);
      bool sel = i == l.sel;
      if (sel) ui::fill(s, r, ui::kHighlight);
      ui::Rgb ink = sel ? ui::kHighlightText : ui::kText;
      if (m.checked) ui::check_mark(s, r.x + 6, r.y + (kItemH - 9) / 2, ink);
      ui::text_in_row(e, s, r.x + kCheckCol, r.y, kItemH, m.text, ink,
                      {r.x, r.y, r.w - kArrowCol + 4, r.h});
      if (m.popup) ui::arrow_right(s, r.x + r.w - 14, r.y + (kItemH - 9) / 2, ink);
    }
  }

  // The entry the keyboard or the pointer is on: the deepest highlighted
  // one, else the bar entry.
  const MenuItem* current() const {
    // A pop-up opened by hovering has no selection yet, so the search falls back to the parent row
    // that opened it.
    for (auto l = levels.rbegin(); l != levels.rend(); ++l)
      if (l->sel >= 0 && l->sel < l->count()) return &(*l->items)[static_cast<std::size_t>(l->sel)];
    if (top >= 0 && top < static_cast<int>(e.shell.menu.bar.size()))
      return &e.shell.menu.bar[static_cast<std::size_t>(top)];
    return nullptr;
  }

  void draw(ui::Overlay& overlay) {
    if (const MenuItem* m = current()) speak_entry(e, m->text);
    // The bar is redrawn even when the overlay cannot be used, so the lit entry still follows the
    // keys.
    redraw_menu_bar(e);
    if (!overlay.usable()) return;
    graphics::DibSurface& s = overlay.begin_frame();
    // Levels are drawn from the outermost in, so each pop-up lies over the edge of its parent.
    for (const Level& l : levels) draw_level(s, l);
    overlay.show();
  }

  // ---- input

  int level_at(int x, int y) const {
    // The deepest level is tested first because it is drawn on top where boxes overlap.
    for (int l = static_cast<int>(levels.size()) - 1; l >= 0; --l)
      if (ui::contains(levels[static_cast<std::size_t>(l)].rect, x, y)) return l;
    return -1;
  }

  void hover(int x, int y) {
    // Recorded before the early returns, so that leaving the menus also stops the scrolling at the
    // arrows.
    pointer_x = x;
    pointer_y = y;
    int li = level_at(x, y);
    if (li < 0) return;
    auto l = static_cast<std::size_t>(li);
    int row = levels[l].row_at(x, y);
    if (row < 0) return;
    levels[l].sel = row;
    // Moving within the same row must not open its pop-up again, which would lose the selection
    // and the scroll position inside it.
    if (levels[l].open_row != row) open_sub(l, row);
  }

  void scroll_by_hover() {
    int li = level_at(pointer_x, pointer_y);
    if (li < 0) return;
    Level& l = levels[static_cast<std::size_t>(li)];
    int row = l.row_at(pointer_x, pointer_y);
    std::uint32_t now = e.platform.ticks_ms();
    // One row for each 60 ms at most. The unsigned difference stays right when the tick counter
    // wraps round to 0.
    if ((row == -2 || row == -3) && now - last_scroll >= kScrollEveryMs) {
      last_scroll = now;
      l.scroll(row == -2 ? -1 : 1);
    }
  }

  // Entries are chosen on release, not on press, so the button can be held while moving through
  // the menus. A click on an arrow scrolls three rows, and a release outside every level is
  // ignored.
  void left_up(int x, int y) {
    int li = level_at(x, y);
    if (li < 0) return;
    Level& l = levels[static_cast<std::size_t>(li)];
    int row = l.row_at(x, y);
    if (row == -2 || row == -3) l.scroll(row == -2 ? -3 : 3);
    if (row >= 0) choose(l, row);
  }

  void bar_event(int command, int x, int y) {
    int entry = bar_entry_at(e, x, y);
    if (command == syscmd::kBarMove) {
      // Moving to another entry switches menus without a click; moving off the entries keeps the
      // current one open.
      if (entry >= 0 && entry != top) open_top(entry, false);
      return;
    }
    if (command == syscmd::kBarPress) {
      if (entry < 0 || entry == top) {
        done = true;  // a second press on the open entry closes the menu
        return;
      }
      open_top(entry, false);
      return;
    }
    // Release: a plain bar entry reached while the menu is up is chosen.
    if (entry >= 0 && entry == top) {
      // A press has already made the entry the top one through open_top, so its release completes
      // the click. An entry with a pop-up just keeps its menu open.
      const MenuItem& m = e.shell.menu.bar[static_cast<std::size_t>(entry)];
      if (!m.popup) {
        chosen = m.command;
        done = true;
      }
    }
  }

  void step_top(int by) {
    int n = static_cast<int>(e.shell.menu.bar.size());
    if (n == 0) return;
    // Adding n before the remainder keeps a step to the left from going negative: from entry 0 of
    // 4 it leads to 3.
    open_top(((top < 0 ? 0 : top) + by + n) % n, true);
  }

  void key(int k) {
    using namespace platform::vk;
    if (k == kMenu || k == kF10) { done = true; return; }
    // With no drop-down open the keys work on the bar. Down opens a menu but does not choose a
    // plain entry, which takes Return or Space.
    if (levels.empty()) {
      if (k == kEscape) done = true;
      else if (k == kLeft) step_top(-1);
      else if (k == kRight) step_top(1);
      else if ((k == kReturn || k == kDown || k == kSpace) && top >= 0) {
        const MenuItem& m = e.shell.menu.bar[static_cast<std::size_t>(top)];
        if (m.popup) open_top(top, true);
        else if (k != kDown) { chosen = m.command; done = true; }
      }
      return;
    }
    // Work on indices: opening or closing a level moves the vector.
    std::size_t at = levels.size() - 1;
    int n = levels[at].count(), sel = levels[at].sel;
    bool sel_popup = sel >= 0 && (*levels[at].items)[static_cast<std::size_t>(sel)].popup;
    switch (k) {
      case kEscape:
      case kLeft:
        // Inside a pop-up both keys close just that level. On the first level Escape ends the menu
        // and Left goes to the neighbouring bar entry.
        if (levels.size() > 1) {
          levels.pop_back();
          // Forgetting the open row lets the pointer open the same pop-up again.
          levels.back().open_row = -1;
        } else if (k == kEscape) {
          done = true;
        } else {
          step_top(-1);
        }
        break;
      case kUp:
      case kDown:
        if (n == 0) break;
        // The selection wraps at both ends: of 5 entries, Down from 4 gives 0 and Up from 0 gives
        // 4. With nothing selected, Down starts at the first entry and Up at the last.
        sel = sel < 0 ? (k == kDown ? 0 : n - 1) : (sel + (k == kDown ? 1 : -1) + n) % n;
        levels[at].sel = sel;
        levels[at].show_row(sel);
        break;
      case kRight:
      case kReturn:
      case kSpace:
        if (sel_popup) {
          open_sub(at, sel);
          // An empty pop-up adds no level. Without this test the parent's own selection would jump
          // to its first entry.
          if (levels.size() > at + 1) levels.back().sel = 0;
        } else if (k == kRight) {
          step_top(1);
        } else if (sel >= 0) {
          choose(levels[at], sel);
        }
        break;
      default:
        break;
    }
  }

  void wheel(int turn) {
    int li = level_at(pointer_x, pointer_y);
    // With the pointer beside the menus the wheel goes to the deepest level.
    Level* l = li >= 0 ? &levels[static_cast<std::size_t>(li)] : (levels.empty() ? nullptr : &levels.back());
    if (l && l->arrows) l->scroll(turn > 0 ? -3 : 3);
  }

  // One message while the menu has the window.
  void handle(const core::Message& m, std::vector<core::Message>& deferred) {
    using K = core::MessageKind;
    // Any message that is not a key press clears this, so after the loop it is nonzero only when a
    // key ended the menu.
    last_key = m.kind == K::KeyDown ? m.key : 0;
    switch (m.kind) {
      case K::MouseMove: hover(m.x, m.y); break;
      case K::LButtonDown:
      case K::RButtonDown:
        if (level_at(m.x, m.y) < 0) done = true;  // a press beside the menu closes it
        break;
      case K::LButtonUp: left_up(m.x, m.y); break;
      case K::Wheel: wheel(m.wheel); break;
      case K::KeyDown: key(m.key); break;
      case K::Command:
        // The range test needs the code for a release to lie between those for a press and a move.
        // Other commands are kept for after the menu instead of being lost.
        if (m.key >= syscmd::kBarPress && m.key <= syscmd::kBarMove) bar_event(m.key, m.x, m.y);
        else deferred.push_back(m);
        break;
      case K::Close:
        // The request is kept and the menu ends at once, so that closing the window is dealt with
        // outside this loop.
        deferred.push_back(m);
        done = true;
        break;
      default: break;
    }
  }
};

}  // namespace

int bar_entry_at(Engine& e, int x, int y) {
  int height = 0;
  std::vector<platform::Rect> rects = bar_layout(e, height);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (ui::contains(rects[i], x, y)) return static_cast<int>(i);
  return -1;
}

void redraw_menu_bar(Engine& e) {
  MenuBarState& mb = e.shell.menu;
  if (!mb.attached) return;
  int height = 0;
  std::vector<platform::Rect> rects = bar_layout(e, height);
  // The platform hears of the height only when it changes, as when a narrower screen wraps the bar
  // onto a second row.
  if (height != mb.height) {
    mb.height = height;
    e.platform.set_menu_bar(height);
  }
  graphics::DibSurface strip;
  strip.create(e.shell.screen_width, height);
  ui::fill(strip, {0, 0, strip.width, height}, ui::kFace);
  ui::hline(strip, 0, strip.width - 1, height - 1, ui::kLightGrey);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const MenuItem& m = mb.bar[i];
    bool lit = static_cast<int>(i) == mb.hot || static_cast<int>(i) == mb.pressed;
    ui::Rgb ink = ui::kText;
    // While a menu is up the lit entry has the same colours as a selected row; otherwise it gets a
    // paler fill and keeps its normal ink.
    if (lit && e.shell.modal) {
      ui::fill(strip, rects[i], ui::kHighlight);
      ink = ui::kHighlightText;
    } else if (lit) {
      ui::fill(strip, rects[i], ui::Rgb{204, 228, 247});
    }
    ui::text_in_row(e, strip, rects[i].x + kItemPad, rects[i].y, kMenuRowHeight, m.text, ink, rects[i]);
  }
  e.platform.present_menu_bar(strip.view());
}

void attach_menu_bar(Engine& e, bool on) {
  MenuBarState& mb = e.shell.menu;
  // A deleted bar cannot be attached again, though detaching still goes through.
  if (on && mb.deleted) return;
  mb.attached = on;
  if (!on) {
    mb.hot = mb.pressed = -1;
    e.platform.set_menu_bar(0);
    return;
  }
  mb.height = -1;  // makes the redraw size the strip
  redraw_menu_bar(e);
}

// True means the event belonged to the bar and goes no further as a pointer event.
bool filter_bar_event(Engine& e, const platform::Event& ev) {
  using Kind = platform::Event::Kind;
  MenuBarState& mb = e.shell.menu;
  if (!mb.attached || mb.height <= 0) return false;
  if (ev.kind != Kind::MouseDown && ev.kind != Kind::MouseUp && ev.kind != Kind::MouseMove)
    return false;
  // In a window the strip lies above the picture, so its rows have a negative y: with a strip 20
  // high, -5 becomes row 15 in the message.
  bool on_bar = e.shell.fullscreen ? ev.y < mb.height : ev.y < 0;
  if (!on_bar) {
    // While a menu is up the lit entry marks the open one, so it stays lit when the pointer goes
    // down into the drop-down.
    if (mb.hot >= 0 && !e.shell.modal && ev.kind == Kind::MouseMove) {
      mb.hot = -1;
      redraw_menu_bar(e);
    }
    return false;
  }
  // Only the left button works the bar; other buttons over it do nothing.
  if (ev.kind != Kind::MouseMove && ev.button != platform::Event::kLeft) return true;
  core::Message m;
  m.kind = core::MessageKind::Command;
  m.key = ev.kind == Kind::MouseDown ? syscmd::kBarPress
          : ev.kind == Kind::MouseUp ? syscmd::kBarRelease
                                     : syscmd::kBarMove;
  m.x = ev.x;
  m.y = e.shell.fullscreen ? ev.y : ev.y + mb.height;
  e.messages.post(std::move(m));
  return true;
}

void run_menu_loop(Engine& e, int entry, bool from_keyboard) {
  ShellState& sh = e.shell;
  // The modal test keeps a second menu loop from starting inside the first.
  if (!sh.menu.attached || sh.modal || sh.menu.bar.empty()) return;
  // The guard restores the shell state however the function is left, by an exception too. Being
  // declared before the overlay, it is destroyed after it, so the bar is redrawn once the overlay
  // is gone.
  struct ModalGuard {
    Engine& e;
    ~ModalGuard() {
      e.shell.modal = false;
      e.shell.menu.hot = e.shell.menu.pressed = -1;
      redraw_menu_bar(e);
    }
  } guard{e};
  sh.modal = true;
  reset_spoken_entry(sh);
  ui::Overlay overlay(e);
  MenuLoop loop{e, {}, -1, {}};
  int height = 0;
  // The layout must come first, because open_top reads it.
  loop.bar = bar_layout(e, height);
  loop.open_top(std::clamp(entry, 0, static_cast<int>(sh.menu.bar.size()) - 1), false);
  // From the keyboard the bar entry is only lit; Down or Return opens it.
  if (from_keyboard) loop.levels.clear();
  std::vector<core::Message> deferred;
  bool dirty = true;
  while (!loop.done) {
    if (dirty) loop.draw(overlay);
    dirty = false;
    interaction::collect_events(e);
    core::Message m;
    if (e.messages.take(m)) {
      loop.handle(m, deferred);
      dirty = true;
      continue;
    }
    // The script timer and the scrolling at the arrows run only when no message is waiting, so a
    // menu left open does not hold up the timer.
    run_timer_if_due(e);
    int before = loop.levels.empty() ? 0 : loop.levels.back().first;
    loop.scroll_by_hover();
    if (!loop.levels.empty() && loop.levels.back().first != before) dirty = true;
    interaction::idle(e, 10, true);
  }
  ui::drop_typed_char(e, loop.last_key);
  // Deferred messages go back in the order they came, and the chosen command is posted after them.
  for (core::Message& m : deferred) e.messages.post(std::move(m));
  if (loop.chosen >= 0) post_command(e, loop.chosen);
}

void enumerate_fonts(Engine& e) {
  // The installed faces do not change while the engine runs: listed once.
  ShellState& sh = e.shell;
  if (!sh.faces_listed) {
    sh.installed_faces = text::installed_font_faces();
    sh.faces_listed = true;
  }
  // The list is refilled from the cached one at each call, so changes made to it since do not
  // last.
  e.text.font_list = sh.installed_faces;
}

// Expects the font list to be filled already. A face's command is its index in that list, so entry
// 3 has command 3 and is checked when checked_font is 3. Faces past kLastFontEntry are left out,
// since there is no command number for them.
void fill_font_menu(Engine& e, MenuItem& popup) {
  popup.items.clear();
  MenuItem def;
  def.text = "デフォルト";
  def.command = resources::cmd::kDefaultFont;
  def.checked = e.shell.menu.checked_font == def.command;
  popup.items.push_back(def);
  const std::vector<std::string>& faces = e.text.font_list;
  for (std::size_t i = 0; i < faces.size() && i <= resources::cmd::kLastFontEntry; ++i) {
    MenuItem m;
    m.text = faces[i];
    m.command = static_cast<int>(i);
    m.checked = e.shell.menu.checked_font == m.command;
    popup.items.push_back(m);
  }
}

}  // namespace zephel::shell
