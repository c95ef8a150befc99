// The modal loop and the drawing of the engine's panels.
#include "shell/panel.h"

#include <algorithm>

#include "core/engine.h"
#include "core/sjis.h"
#include "core/stop.h"
#include "shell/ui.h"

namespace zephel::shell::panel {

namespace {

// With the border's two pixels this makes the 22 that make_box takes off the window height, so the
// two must change together.
constexpr int kTitleHeight = 20;
constexpr int kThumb = 10;      // slider thumb thickness
constexpr int kListRow = 16;    // rows of an open drop-down list

// Rules the mouse as well as the keyboard: control_at and move_focus both ask it, so a disabled
// control can be neither clicked nor reached with Tab.
bool focusable(const Control& c) {
  return c.enabled && c.kind != Kind::Label && c.kind != Kind::Icon;
}

// Where the panel lies in the picture.
struct Geometry {
  // All in window buffer coordinates. outer includes a border of one pixel, and client is the
  // origin for the controls' own rectangles.
  platform::Rect outer, title, client, close_box;
};

// A 200 by 80 panel in a 640 by 480 buffer gets outer at (219, 189) and client at (220, 210). A
// panel larger than the buffer starts at 0, which keeps its top left corner in view. run computes
// this once, so the panel's size must not change while it is up.
Geometry geometry(const Engine& e, const Panel& p) {
  Geometry g;
  int sw = e.graphics.window_buffer.width, sh = e.graphics.window_buffer.height;
  int ow = p.w + 2, oh = p.h + kTitleHeight + 2;
  g.outer = {std::max(0, (sw - ow) / 2), std::max(0, (sh - oh) / 2), ow, oh};
  g.title = {g.outer.x + 1, g.outer.y + 1, p.w, kTitleHeight};
  g.client = {g.outer.x + 1, g.outer.y + 1 + kTitleHeight, p.w, p.h};
  if (p.close_box) g.close_box = {g.title.x + g.title.w - 18, g.title.y + 3, 15, 14};
  return g;
}

platform::Rect on_screen(const Geometry& g, const platform::Rect& r) {
  return {g.client.x + r.x, g.client.y + r.y, r.w, r.h};
}

// The list hangs directly below its field and may reach over other controls or past the panel.
// Three items give a height of 3 * 16 + 2 = 50.
platform::Rect list_rect(const Geometry& g, const Control& c) {
  platform::Rect r = on_screen(g, c.r);
  return {r.x, r.y + r.h, r.w, static_cast<int>(c.items.size()) * kListRow + 2};
}

// The reverse of thumb_offset, taking the pointer as the middle of the thumb. On a slider 60 wide
// with range 0 to 10, track is 50; x = 18 gives offset 13 and (130 + 25) / 50 = 3, the nearest
// value to 2.6. The final clamp takes pointers beyond either end, and also accepts a range whose
// min is above its max.
int slider_value_at(const Geometry& g, const Control& c, int x, int y) {
  platform::Rect r = on_screen(g, c.r);
  bool vertical = c.kind == Kind::VSlider;
  int track = std::max(1, (vertical ? r.h : r.w) - kThumb);
  int offset = (vertical ? y - r.y : x - r.x) - kThumb / 2;
  int span = c.max - c.min;
  int v = c.min + (offset * span + (offset >= 0 ? track / 2 : -track / 2)) / track;
  return std::clamp(v, std::min(c.min, c.max), std::max(c.min, c.max));
}

// Value 3 of 0 to 10 on a track of 50 gives 15. An empty range would divide by zero, so it puts
// the thumb at the start. The product is formed in 64 bits so that a wide range cannot overflow
// it.
int thumb_offset(const Control& c, int track) {
  int span = c.max - c.min;
  if (span == 0) return 0;
  return static_cast<int>(static_cast<long long>(c.value - c.min) * track / span);
}

// ---------------------------------------------------------------- drawing

void draw_icon(graphics::DibSurface& s, const platform::Rect& r, BoxIcon icon, Engine& e) {
  ui::Rgb colour = icon == BoxIcon::Stop ? ui::Rgb{200, 40, 40} : ui::Rgb{30, 90, 200};
  int cx = r.x + r.w / 2, cy = r.y + r.h / 2, rad = std::min(r.w, r.h) / 2 - 1;
  // Draws the disc pixel by pixel from the circle equation; an icon of 32 by 32 gets radius 15.
  for (int y = -rad; y <= rad; ++y)
    for (int x = -rad; x <= rad; ++x)
      if (x * x + y * y <= rad * rad) ui::fill(s, {cx + x, cy + y, 1, 1}, colour);
  const char* mark = icon == BoxIcon::Information ? "i" : icon == BoxIcon::Question ? "?" : "x";
  int w = ui::text_width(e, mark, 20);
  ui::text_in_row(e, s, cx - w / 2, r.y, r.h, mark, ui::kWhite, r, 20);
}

// The groove starts half a thumb in and is as long as the thumb's travel, so the thumb's middle
// runs exactly from one end of it to the other. slider_value_at uses the same half thumb, and the
// two must agree.
void draw_slider(graphics::DibSurface& s, const platform::Rect& r, const Control& c, bool focused) {
  bool vertical = c.kind == Kind::VSlider;
  ui::Rgb track_colour = c.enabled ? ui::kGrey : ui::kLightGrey;
  int track = (vertical ? r.h : r.w) - kThumb;
  int pos = thumb_offset(c, track);
  if (vertical) {
    int cx = r.x + r.w / 2;
    ui::fill(s, {cx - 2, r.y + kThumb / 2, 4, track}, ui::kWhite);
    ui::frame(s, {cx - 2, r.y + kThumb / 2, 4, track}, track_colour);
    platform::Rect thumb{r.x + 2, r.y + pos, r.w - 4, kThumb};
    ui::fill(s, thumb, c.enabled ? ui::kFace : ui::kLightGrey);
    ui::frame(s, thumb, c.enabled ? ui::kDarkGrey : ui::kLightGrey);
  } else {
    int cy = r.y + r.h / 2;
    ui::fill(s, {r.x + kThumb / 2, cy - 2, track, 4}, ui::kWhite);
    ui::frame(s, {r.x + kThumb / 2, cy - 2, track, 4}, track_colour);
    platform::Rect thumb{r.x + pos, r.y + 1, kThumb, r.h - 2};
    ui::fill(s, thumb, c.enabled ? ui::kFace : ui::kLightGrey);
    ui::frame(s, thumb, c.enabled ? ui::kDarkGrey : ui::kLightGrey);
  }
  if (focused) ui::frame(s, r, ui::kHighlight);
}

// Where the last character of CP932 text starts.
std::size_t last_char_start(const std::string& t) {
  std::size_t i = 0, last = 0;
  while (i < t.size()) {
    last = i;
    i += (core::is_sjis_lead(static_cast<unsigned char>(t[i])) && i + 1 < t.size()) ? 2 : 1;
  }
  return last;
}

// The state of one run of a panel. The index fields point into p.controls with -1 for none, so the
// vector must not be reordered or shrunk while the loop runs.
struct Loop {
  Engine& e;
  Panel& p;
  Geometry g;
  int drag = -1;         // slider being dragged
  int pressed = -1;      // button the left button went down on
  bool close_pressed = false;
  int list_open = -1;    // drop-down list shown
  // The loop goes on while this is below 0, which is why kClosed can be 0 and still end it.
  int result = -1;
  int last_key = 0;      // the key of the message handled last (0: not a key)

  // Set by run before each draw; the input handlers do not use it.
  graphics::DibSurface* s = nullptr;

  void draw_control(int i) {
    const Control& c = p.controls[static_cast<std::size_t>(i)];
    platform::Rect r = on_screen(g, c.r);
    bool focused = i == p.focus;
    ui::Rgb ink = c.enabled ? ui::kText : ui::kGrey;
    switch (c.kind) {
      case Kind::Label:
        ui::text_in_row(e, *s, r.x, r.y, r.h, c.text, ink, g.client);
        break;
      case Kind::Icon:
        draw_icon(*s, r, c.icon, e);
        break;
      case Kind::Button: {
        // Stays down while the pointer strays off the button, because only the release clears
        // pressed.
        bool down = i == pressed;
        ui::fill(*s, r, down ? ui::kLightGrey : ui::kFace);
        ui::frame(*s, r, ui::kGrey);
        if (c.id == p.default_button || focused)
          ui::frame(*s, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, focused ? ui::kHighlight : ui::kGrey);
        int tw = ui::text_width(e, c.text);
        ui::text_in_row(e, *s, r.x + (r.w - tw) / 2, r.y, r.h, c.text, ink, r);
        break;
      }
      case Kind::HSlider:
      case Kind::VSlider:
        draw_slider(*s, r, c, focused);
        break;
      case Kind::DropList: {
        ui::fill(*s, r, ui::kWhite);
        ui::frame(*s, r, focused ? ui::kHighlight : ui::kGrey);
        // A value outside the items, such as -1, shows an empty field.
        if (c.value >= 0 && c.value < static_cast<int>(c.items.size()))
          ui::text_in_row(e, *s, r.x + 3, r.y, r.h, c.items[static_cast<std::size_t>(c.value)], ink,
                          {r.x, r.y, r.w - 14, r.h});
        ui::arrow_down(*s, r.x + r.w - 12, r.y + (r.h - 9) / 2 + 1, ink);
        break;
      }
      case Kind::ListBox:  // always empty: the save/load dialog's list
        ui::fill(*s, r, ui::kWhite);
        ui::frame(*s, r, focused ? ui::kHighlight : ui::kGrey);
        ui::fill(*s, {r.x + r.w - 14, r.y + 1, 13, r.h - 2}, ui::kFace);
        break;
      case Kind::Edit: {
        ui::fill(*s, r, ui::kWhite);
        ui::frame(*s, r, focused ? ui::kHighlight : ui::kGrey);
        // Text wider than the field scrolls so that its end stays in view.
        int tx = r.x + 3, tw = ui::text_width(e, c.text);
        // Text 200 wide in a field of 176 starts at r.x - 29, so it ends at r.x + 171 and the
        // caret at r.x + 172 is still inside.
        if (tw > r.w - 8) tx = r.x + r.w - 5 - tw;
        platform::Rect inside{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        ui::text_in_row(e, *s, tx, r.y, r.h, c.text, ink, inside);
        if (focused) {
          int x = tx + tw + 1;
          ui::vline(*s, x, r.y + 3, r.y + r.h - 4, ui::kText);
        }
        break;
      }
    }
  }

  void draw_open_list() {
    if (list_open < 0) return;
    const Control& c = p.controls[static_cast<std::size_t>(list_open)];
    platform::Rect lr = list_rect(g, c);
    ui::fill(*s, lr, ui::kWhite);
    ui::frame(*s, lr, ui::kDarkGrey);
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      platform::Rect row{lr.x + 1, lr.y + 1 + static_cast<int>(k) * kListRow, lr.w - 2, kListRow};
      bool sel = static_cast<int>(k) == c.value;
      if (sel) ui::fill(*s, row, ui::kHighlight);
      ui::text_in_row(e, *s, row.x + 2, row.y, row.h, c.items[k], sel ? ui::kHighlightText : ui::kText,
                      row);
    }
  }

  // Painted from back to front. Title and client cover all of outer but one pixel at each edge,
  // which remains as the border, and the open list comes last because it may lie over other
  // controls.
  void draw() {
    ui::fill(*s, g.outer, ui::kDarkGrey);
    ui::fill(*s, g.title, ui::kTitle);
    ui::text_in_row(e, *s, g.title.x + 6, g.title.y, g.title.h, p.title, ui::kTitleText,
                    {g.title.x, g.title.y, g.title.w - 22, g.title.h});
    if (close_pressed) ui::fill(*s, g.close_box, ui::Rgb{200, 60, 60});
    if (p.close_box) ui::cross(*s, g.close_box.x + 3, g.close_box.y + 2, ui::kTitleText);
    ui::fill(*s, g.client, ui::kFace);
    for (std::size_t i = 0; i < p.controls.size(); ++i) draw_control(static_cast<int>(i));
    draw_open_list();
  }

  // Where controls overlap, the one added first gets the click.
  int control_at(int x, int y) const {
    for (std::size_t i = 0; i < p.controls.size(); ++i) {
      const Control& c = p.controls[i];
      if (focusable(c) && ui::contains(on_screen(g, c.r), x, y)) return static_cast<int>(i);
    }
    return -1;
  }

  void changed() {
    if (p.on_change) p.on_change(p);
  }

  // The callback runs after the new value is stored, and not at all when the value stays the same,
  // so a drag within one step is silent. Drop-down lists pass through here too, so their min and
  // max must cover the item indexes; the defaults reach index 100.
  void set_value(Control& c, int v) {
    v = std::clamp(v, std::min(c.min, c.max), std::max(c.min, c.max));
    if (v == c.value) return;
    c.value = v;
    changed();
  }

  void move_focus(int step) {
    int n = static_cast<int>(p.controls.size());
    if (n == 0) return;
    int from = p.focus >= 0 ? p.focus : (step > 0 ? n - 1 : 0);  // none yet: start at an end
    for (int k = 1; k <= n; ++k) {
      // Adding n before the second remainder makes a step back from 0 wrap: with four controls, -1
      // % 4 is -1, then 3. As k runs up to n, the search ends at its start, so a lone focusable
      // control keeps the focus.
      int i = ((from + step * k) % n + n) % n;
      if (focusable(p.controls[static_cast<std::size_t>(i)])) {
        p.focus = i;
        return;
      }
    }
  }

  void cancel() { result = p.cancel_button != 0 ? p.cancel_button : kClosed; }

  void left_down(int x, int y) {
    // An open list takes the whole click. It closes whether or not a row was hit, and nothing
    // beneath it is pressed.
    if (list_open >= 0) {
      Control& c = p.controls[static_cast<std::size_t>(list_open)];
      platform::Rect lr = list_rect(g, c);
      if (ui::contains(lr, x, y)) {
        // The 1 skips the border, so 20 pixels down gives 19 / 16 = 1, the second row. The top
        // border counts as row 0, since -1 / 16 is 0; the bottom border gives the item count and
        // is refused by the next test.
        int k = (y - lr.y - 1) / kListRow;
        if (k >= 0 && k < static_cast<int>(c.items.size())) set_value(c, k);
      }
      list_open = -1;
      return;
    }
    if (ui::contains(g.close_box, x, y)) {
      close_pressed = true;
      return;
    }
    int i = control_at(x, y);
    if (i < 0) return;
    p.focus = i;
    Control& c = p.controls[static_cast<std::size_t>(i)];
    switch (c.kind) {
      case Kind::Button: pressed = i; break;
      case Kind::HSlider:
      case Kind::VSlider:
        drag = i;
        // The thumb jumps to the pointer on the press itself, before any movement.
        set_value(c, slider_value_at(g, c, x, y));
        break;
      case Kind::DropList: list_open = i; break;
      default: break;
    }
  }

  void left_up(int x, int y) {
    if (close_pressed) {
      close_pressed = false;
      if (ui::contains(g.close_box, x, y)) cancel();
      return;
    }
    if (pressed >= 0) {
      const Control& c = p.controls[static_cast<std::size_t>(pressed)];
      // A button answers if the release is still over it, so the player can slide off to change
      // their mind.
      if (ui::contains(on_screen(g, c.r), x, y)) result = c.id;
      pressed = -1;
    }
    drag = -1;
  }

  void pointer_move(int x, int y) {
    if (drag >= 0) {
      Control& c = p.controls[static_cast<std::size_t>(drag)];
      set_value(c, slider_value_at(g, c, x, y));
    }
  }

  // Escape, Return and Tab come first because they must work without a focused control; the other
  // keys go to the control that has the focus.
  void key(const core::Message& m) {
    using namespace platform::vk;
    Control* f = p.focus >= 0 ? &p.controls[static_cast<std::size_t>(p.focus)] : nullptr;
    int k = m.key;
    if (k == kEscape) {
      // With a list open the first Escape closes just the list, and a second one cancels the
      // panel.
      if (list_open >= 0) list_open = -1;
      else cancel();
      return;
    }
    if (k == kReturn) {
      if (list_open >= 0) { list_open = -1; return; }
      // A focused button wins over the default one: with the focus on No, Return answers No even
      // where Yes is the default.
      if (f && f->kind == Kind::Button) result = f->id;
      else result = p.default_button != 0 ? p.default_button : kClosed;
      return;
    }
    if (k == kTab) { list_open = -1; move_focus(m.shift ? -1 : 1); return; }
    if (!f) return;
    switch (f->kind) {
      case Kind::Button:
        if (k == kSpace) result = f->id;
        if (k == kLeft || k == kUp) move_focus(-1);
        if (k == kRight || k == kDown) move_focus(1);
        break;
      case Kind::HSlider:
      case Kind::VSlider: {
        // Right and Down raise the value, Left and Up lower it. Steps may run past the range,
        // since set_value clamps them: 95 plus 10 on a slider to 100 stops at 100.
        int step = (k == kRight || k == kDown) ? 1 : (k == kLeft || k == kUp) ? -1 : 0;
        if (k == kNext) step = 10;
        if (k == kPrior) step = -10;
        if (k == kHome) set_value(*f, f->min);
        if (k == kEnd) set_value(*f, f->max);
        if (step != 0) set_value(*f, f->value + step);
        break;
      }
      case Kind::DropList: {
        int n = static_cast<int>(f->items.size());
        if ((k == kDown || k == kRight) && f->value + 1 < n) set_value(*f, f->value + 1);
        if ((k == kUp || k == kLeft) && f->value > 0) set_value(*f, f->value - 1);
        if (k == kSpace) list_open = list_open >= 0 ? -1 : p.focus;
        break;
      }
      case Kind::Edit:
        // Cuts at the start of the last character, so a two-byte one goes as a whole.
        if (k == kBack && !f->text.empty()) f->text.resize(last_char_start(f->text));
        break;
      default:
        break;
    }
  }

  void character(const core::Message& m) {
    Control* f = p.focus >= 0 ? &p.controls[static_cast<std::size_t>(p.focus)] : nullptr;
    if (!f || f->kind != Kind::Edit || m.text.empty()) return;
    if (f->free_text) {
      auto lead = static_cast<unsigned char>(m.text[0]);
      // Control characters are dropped. A character that would pass max_bytes is refused whole, so
      // a two-byte one is not cut in half.
      if (lead >= 0x20 && lead != 0x7F && f->text.size() + m.text.size() <= f->max_bytes) f->text += m.text;
      return;
    }
    if (m.text.size() != 1) return;
    char c = m.text[0];
    bool digit = c >= '0' && c <= '9';
    // A minus is taken in an empty field alone. Eleven characters are enough for -2147483648, the
    // longest 32-bit number.
    if ((digit || (c == '-' && f->text.empty())) && f->text.size() < 11) f->text.push_back(c);
  }

  // One message while the panel has the window. Commands wait for the
  // panel to end; the window closing ends the panel as its cancel.
  void handle(const core::Message& m, std::vector<core::Message>& deferred) {
    using K = core::MessageKind;
    last_key = m.kind == K::KeyDown ? m.key : 0;
    switch (m.kind) {
      case K::LButtonDown: left_down(m.x, m.y); break;
      case K::LButtonUp: left_up(m.x, m.y); break;
      case K::MouseMove: pointer_move(m.x, m.y); break;
      case K::KeyDown: key(m); break;
      case K::Char: character(m); break;
      case K::ForeignChar:
        // Ends the panel at once, so that the caller can report the character. Fields that take
        // numbers ignore it.
        if (p.focus >= 0 && p.controls[static_cast<std::size_t>(p.focus)].free_text) {
          p.refused_char = static_cast<std::uint32_t>(m.key);
          result = kRefusedChar;
        }
        break;
      case K::Close: cancel(); break;
      case K::Command:
        // Held back until run posts them again; posting here would hand the same message straight
        // back to this loop.
        if (m.key < syscmd::kBarPress) deferred.push_back(m);  // bar events: the bar is disabled
        break;
      default: break;
    }
  }
};

// Does not return. The shutdown comes before the throw, and a result other than TimeLimit is
// reported as used-up input.
[[noreturn]] void end_run(Engine& e, platform::SleepResult r) {
  shell::shutdown(e);
  throw core::EngineStop{r == platform::SleepResult::TimeLimit ? core::kExitTimeLimit
                                                               : core::kExitInputUsedUp};
}

}  // namespace

Control* find(Panel& p, int id) {
  for (Control& c : p.controls)
    if (c.id == id && c.kind != Kind::Label) return &c;
  return nullptr;
}

int run(Engine& e, Panel& p) {
  ShellState& sh = e.shell;
  if (!sh.window_shown && sh.window_open) {
    e.platform.show_window();
    sh.window_shown = true;
  }
  // Puts back the earlier value instead of false, so a panel opened from another one leaves the
  // outer one modal. Being a destructor, it also runs when end_run throws.
  struct ModalGuard {
    ShellState& sh;
    bool was;
    ~ModalGuard() { sh.modal = was; }
  } guard{sh, sh.modal};
  sh.modal = true;
  ui::Overlay overlay(e);
  Loop loop{e, p, geometry(e, p)};
  // An index out of range means no choice by the caller. The focus then goes to the default
  // button, or to the first focusable control if there is none.
  if (p.focus < 0 || p.focus >= static_cast<int>(p.controls.size())) {
    p.focus = -1;
    for (std::size_t i = 0; i < p.controls.size(); ++i)
      if (p.controls[i].kind == Kind::Button && p.controls[i].id == p.default_button)
        p.focus = static_cast<int>(i);
    if (p.focus < 0) loop.move_focus(1);
  }
  std::vector<core::Message> deferred;
  bool dirty = true;
  while (loop.result < 0) {
    // Redrawn at the start and after each message, not on idle passes. Without a usable overlay
    // the panel still runs and takes input, just undrawn.
    if (dirty && overlay.usable()) {
      loop.s = &overlay.begin_frame();
      loop.draw();
      overlay.show();
    }
    dirty = false;
    interaction::collect_events(e);
    core::Message m;
    // The continue empties the queue before the timer or the wait is reached, so the loop does not
    // sleep on waiting messages.
    if (e.messages.take(m)) {
      loop.handle(m, deferred);
      dirty = true;
      continue;
    }
    run_timer_if_due(e);
    // A box with one answer takes it when the input file has nothing left
    // (auto-clicks land beside its button and would only make it wait).
    if (p.answer_when_input_used_up >= 0 && e.platform.headless() && !e.platform.scripted_input_left()) {
      loop.result = p.answer_when_input_used_up;
      break;
    }
    platform::SleepResult r = e.platform.sleep_ms(10, platform::WaitFor::Input);
    // Any other result means no more input will come. A panel with a preset answer ends with it;
    // without one, end_run stops the whole program.
    if (r == platform::SleepResult::Slept) continue;
    if (p.answer_when_input_used_up < 0) end_run(e, r);
    loop.result = p.answer_when_input_used_up;
  }
  // last_key is 0 unless a key press was the last message handled, so after a click there is no
  // key to pass on.
  ui::drop_typed_char(e, loop.last_key);
  // Posted in the order they came, once the loop is over. When end_run throws, they are discarded
  // with the vector.
  for (core::Message& m : deferred) e.messages.post(std::move(m));
  return loop.result;
}

}  // namespace zephel::shell::panel
