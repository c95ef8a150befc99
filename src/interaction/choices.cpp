// ChoiceMenu: the choice wait of select/selgosub/selnum, laid out in the
// text window, and of the right-click menu, laid out in the middle of the
// screen while the menu is open.
#include <algorithm>

#include "core/engine.h"
#include "interaction/buttons_internal.h"

namespace zephel::interaction {

namespace vk = platform::vk;
using core::MessageKind;

namespace {

// One choice wait: start() lays the texts out once, then pass() is called until it returns true.
// Engine and texts are held by reference, so both must outlive the run.
struct ChoiceRun {
  Engine& e;
  const std::vector<std::string>& texts;
  int column = 0, first_row = 0;
  bool menu = false;              // the centred menu layout
  std::uint32_t on = 0, off = 0;  // highlighted and normal colours
  std::vector<int> rows{};        // text layout: row of each text, and the row after
  // Largest cell count draw_string_cells gave for a text; hit() uses it as one common right edge
  // for every text.
  int widest_last_line = 0;       // W
  int x0 = 0, x1 = 0;             // menu layout: left and right edges
  // Index into texts, or -1 while no choice is highlighted.
  int hovered = -1;
  KeyRepeat keys{};
  TextGeometry g{};

  int n() const { return static_cast<int>(texts.size()); }
  const MenuWindow& mw() const { return e.input.rclick.window; }

  // The integer halving puts text n/2 at mid-screen. With height 480, pitch 30 and three texts the
  // tops are 210, 240 and 270, so an odd count sits half a row low.
  int menu_top(int i) const { return screen_height(e) / 2 - (n() / 2 - i) * mw().pitch_y; }

  // Sound numbers count from 1: sound(3, 2) plays menu_voice[2] in the menu and select_voice[1] in
  // the text window. An empty name is silent.
  void sound(int menu_sound, int select_sound) {
    const ChoiceState& c = e.input.choice;
    const std::string& file = menu ? c.menu_voice[static_cast<std::size_t>(menu_sound - 1)]
                                   : c.select_voice[static_cast<std::size_t>(select_sound - 1)];
    if (!file.empty()) play_system_sound(e, file);
  }

  void draw(int i, bool highlighted) {
    // Lets callers pass hovered without testing it for -1.
    if (i < 0) return;
    std::uint32_t colour = highlighted ? on : off;
    const std::string& t = texts[static_cast<std::size_t>(i)];
    if (menu) {
      draw_string_at(e, t, x0, menu_top(i), colour);
    } else {
      int cells = 0;
      draw_string_cells(e, t, column, rows[static_cast<std::size_t>(i)], colour, cells);
    }
  }

  void lay_out() {
    std::size_t longest = 0;
    for (const std::string& t : texts) longest = std::max(longest, t.size());
    auto l = static_cast<int>(longest);
    if (menu) {
      // Lengths are in bytes, and two bytes take one pitch. A longest text of 20 bytes at pitch 24
      // reaches 24 * 20 / 4 = 120 to each side of the centre, 240 pixels in all.
      x0 = screen_width(e) / 2 - mw().pitch_x * l / 4;
      x1 = screen_width(e) / 2 + mw().pitch_x * l / 4;
      for (int i = 0; i < n(); ++i) draw(i, false);
      return;
    }
    int row = first_row;
    rows.clear();
    for (const std::string& t : texts) {
      rows.push_back(row);
      int cells = 0;
      // The returned row is where the next text starts, so a text may cover several rows.
      row = draw_string_cells(e, t, column, row, off, cells);
      widest_last_line = std::max(widest_last_line, cells);
    }
    // This extra entry is the bottom edge of the last text; hit() reads rows[i + 1].
    rows.push_back(row);
  }

  int hit(int mx, int my) const {
    for (int i = 0; i < n(); ++i) {
      if (menu) {
        int top = menu_top(i);
        // Equals menu_top(i + 1), so neighbouring choices meet without a gap or an overlap.
        int bottom = screen_height(e) / 2 + (i - n() / 2 + 1) * mw().pitch_y;
        if (x0 <= mx && mx < x1 && top <= my && my < bottom) return i;
        continue;
      }
      int left = g.origin_x + column * g.pitch_x;
      int right = g.origin_x + (column + widest_last_line) * g.pitch_x;
      int top = g.origin_y + rows[static_cast<std::size_t>(i)] * g.pitch_y;
      int bottom = g.origin_y + rows[static_cast<std::size_t>(i) + 1] * g.pitch_y;
      // The left edge is excluded here, which is why move_to() adds 1 to x; the menu test above
      // includes x0.
      if (left < mx && mx <= right && top <= my && my < bottom) return i;
    }
    return -1;
  }

  // Moves the pointer only. The highlight follows when pass() handles a MouseMove message.
  void move_to(int i) {
    if (menu) return move_mouse(e, x0, menu_top(i));
    move_mouse(e, g.origin_x + column * g.pitch_x + 1,
               g.origin_y + rows[static_cast<std::size_t>(i)] * g.pitch_y);
  }

  void arrow_keys() {
    std::uint32_t now = e.platform.ticks_ms();
    // Without the test for no texts, the wrap-around below would index entry -1.
    if (!keys.ready(now) || n() == 0) return;
    if (is_key_down(e, vk::kUp)) {
      keys.mark(now);
      move_to(hovered - 1 < 0 ? n() - 1 : hovered - 1);
    } else if (is_key_down(e, vk::kDown)) {
      keys.mark(now);
      // With nothing hovered (-1), Down goes to text 0, and Up above goes to the last one.
      move_to(hovered + 1 >= n() ? 0 : hovered + 1);
    }
  }

  void hover(int i) {
    // Keeps the sound and the speech from repeating while the pointer moves within one choice.
    if (i == hovered) return;
    if (i >= 0) {
      sound(3, 2);
      shell::speak_entry(e, texts[static_cast<std::size_t>(i)]);
    }
    draw(hovered, false);
    hovered = i;
    draw(hovered, true);
  }

  int chosen() {
    sound(4, 3);
    draw(hovered, false);
    return hovered;
  }

  void start();
  bool pass(int& out);
};

void ChoiceRun::start() {
  InteractionState& in = e.input;
  // Must be set before the colours, the first sound and lay_out(), which all depend on it.
  menu = in.rclick.menu_open;
  const ChoiceState& c = in.choice;
  on = menu ? c.menu_on : c.select_on;
  off = menu ? c.menu_off : c.select_off;
  sound(1, 1);
  // The select commands test this flag after the wait, so a value from an earlier wait must not
  // remain.
  in.wait_broken = false;
  in.skip_mode = false;
  g = text_geometry(e);
  if (menu) {
    show_menu_background(e);
  } else {
    show_text_window(e, !text_window_shown(e));
  }
  lay_out();
  // A player who cannot see them hears every choice once, then each one
  // the pointer or the arrow keys reach.
  shell::reset_spoken_entry(e.shell);
  for (const std::string& t : texts) shell::speak(e, t, false);
  // Input queued before the choices appeared must not pick one.
  remove_clicks_and_chars(e);
  in.left_click = in.right_click = false;
  // A posted move at the present position highlights a choice already under a resting pointer.
  if (!in.mode_kanade) {
    int x = 0, y = 0;
    e.platform.pointer(x, y);
    core::Message m;
    m.kind = MessageKind::MouseMove;
    m.x = x;
    m.y = y;
    e.messages.post(std::move(m));
  }
}

// Returns true when the wait is over, with the index or a negative value for no choice in out. The
// comma expressions set out first, then return true.
bool ChoiceRun::pass(int& out) {
  InteractionState& in = e.input;
  if (e.shell.reset_request) return out = 0, true;
  if (e.shell.quit) return out = -1, true;
  if (pump_one_message(e) == Pump::Idle) {
    idle(e, 5, true);
    if (!menu) animation_tick(e);
    return false;
  }
  const core::Message& m = in.last_message;
  arrow_keys();
  if (m.kind == MessageKind::MouseMove) hover(hit(m.x, m.y));
  if (in.left_click) {
    // The click is used up even when it hits no choice; the wait then goes on.
    in.left_click = false;
    if (hovered >= 0) return out = chosen(), true;
  }
  if (!menu && m.kind == MessageKind::Wheel && m.wheel > 0) {
    in.wait_kind = 2;
    open_history(e);
  }
  if (!menu && take_menu_action(e)) {
    if (in.reset_pending || in.load_done || e.shell.quit) return out = -1, true;
    // With the highlight forgotten, hover() draws and sounds again even for the same choice.
    hovered = -1;
  }
  bool escape = is_key_down(e, vk::kEscape);
  if (in.right_click || escape) {
    // Without this wait, one long press of Escape would be seen again on the next pass.
    wait_key_release(e, vk::kEscape);
    in.right_click = false;
    draw(hovered, false);
    if (menu) {
      sound(2, 2);
      return out = -1, true;
    }
    in.wait_kind = 2;
    right_click_action(e, -1);
    // In these cases the wait ends without a choice; otherwise the same choices stay open.
    if (in.rclick.mode == kRightClickGosub || in.reset_pending || in.load_done || e.shell.quit)
      return out = -1, true;
    hovered = -1;
  }
  if (!menu) animation_tick(e);
  return false;
}

}  // namespace

int choice_menu(Engine& e, int column, int row, const std::vector<std::string>& texts) {
  ChoiceRun run{e, texts, column, row};
  run.start();
  int out = -1;
  while (!run.pass(out)) {
  }
  return out;
}

}  // namespace zephel::interaction
