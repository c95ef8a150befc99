// AskYesNo, the question drawn in the text window for the reset, end, save
// and load confirmations; and the right-click menu's darkened backdrop.
#include <algorithm>

#include "core/engine.h"
#include "interaction/rmenu_internal.h"

namespace zephel::interaction {

namespace vk = platform::vk;
using core::MessageKind;

namespace {

// The trailing full-width space pads this to three characters like the other answer, matching the
// three-cell width that hit() tests.
constexpr const char* kYes = "はい　";
constexpr const char* kNo = "いいえ";

// Holds one question's layout and highlight. run() fills in the geometry first; draw(), hit() and
// keys() all depend on it.
struct Question {
  Engine& e;
  int px = 26, py = 28, line = 28;
  int yes_x = 0, no_x = 0, y1 = 0;
  int hovered = -1;  // 0 yes, 1 no
  KeyRepeat back{}, forward{};

  // `n` counts from 1, so sound(1) plays menu_voice[0]; an empty entry stays silent.
  void sound(int n) {
    const std::string& file = e.input.choice.menu_voice[static_cast<std::size_t>(n - 1)];
    if (!file.empty()) play_system_sound(e, file);
  }
  int answer_x(int i) const { return i == 0 ? yes_x : no_x; }
  void draw(int i, bool on) {
    if (i < 0) return;
    const ChoiceState& c = e.input.choice;
    draw_string_at(e, i == 0 ? kYes : kNo, answer_x(i), y1, on ? c.menu_on : c.menu_off);
  }
  // Right and bottom edges are exclusive. With px 26 an answer at x 216 covers 216 to 293; the gap
  // between the answers gives -1.
  int hit(int mx, int my) const {
    for (int i = 0; i < 2; ++i)
      if (answer_x(i) <= mx && mx < answer_x(i) + 3 * px && y1 <= my && my < y1 + line) return i;
    return -1;
  }
  // Moves within the same answer return early, so the sound plays once per entry. Leaving both
  // answers only removes the highlight.
  void hover(int i) {
    if (i == hovered) return;
    if (i >= 0) sound(3);
    draw(hovered, false);
    hovered = i;
    draw(hovered, true);
  }
  // The arrows put the mouse on an answer; its move highlights it later.
  void keys() {
    std::uint32_t now = e.platform.ticks_ms();
    bool b = is_key_down(e, vk::kLeft) || is_key_down(e, vk::kUp);
    bool f = is_key_down(e, vk::kRight) || is_key_down(e, vk::kDown);
    int target = -1;
    if (b && back.ready(now)) {
      back.mark(now);
      // With two answers either direction flips the choice. With none highlighted, back starts at
      // yes and forward at no.
      target = hovered >= 0 ? 1 - hovered : 0;
    } else if (f && forward.ready(now)) {
      forward.mark(now);
      target = hovered >= 0 ? 1 - hovered : 1;
    }
    if (target >= 0) move_mouse(e, answer_x(target), y1);
  }
  int run(std::string_view question);
};

int Question::run(std::string_view question) {
  InteractionState& in = e.input;
  const MenuWindow& mw = in.rclick.window;
  px = mw.pitch_x;
  py = mw.pitch_y;
  line = text_geometry(e).pitch_y;
  int sw = screen_width(e), sh = screen_height(e);
  skip_off(e);
  in.skip_mode = false;
  set_text_window_visible(e, true);
  mark_text_window_shown(e);
  sound(1);
  // Each byte counts as half a cell, so half the text's width is size * px / 4: 20 bytes at px 26
  // start 130 pixels left of centre. Overlong text starts at 1.
  int qx = std::max(1, sw / 2 - static_cast<int>(question.size()) * px / 4);
  draw_string_at(e, question, qx, sh / 2 - py, text_colour(e));
  yes_x = sw / 2 - 4 * px;
  no_x = sw / 2 + 2 * px;
  y1 = sh / 2 + py;
  draw(0, false);
  draw(1, false);
  for (;;) {
    // The flags stay set for the caller, which gets the same -1 as for a cancel.
    if (e.shell.reset_request || e.shell.quit) return -1;
    if (pump_one_message(e) == Pump::Idle) {
      idle(e, 5, true);
      continue;
    }
    const core::Message& m = in.last_message;
    keys();
    if (m.kind == MessageKind::MouseMove) hover(hit(m.x, m.y));
    bool pick = m.kind == MessageKind::LButtonUp || (m.kind == MessageKind::Char && m.key == '\r');
    // A click or Enter with no answer highlighted is ignored.
    if (pick && hovered >= 0) {
      sound(hovered == 0 ? 6 : 7);
      draw(hovered, false);
      in.left_click = false;
      return hovered == 0 ? 1 : 0;
    }
    if (m.kind == MessageKind::RButtonUp || is_key_down(e, vk::kEscape)) {
      // Without this wait, a held Escape could also cancel whatever reads the key next.
      wait_key_release(e, vk::kEscape);
      draw(hovered, false);
      sound(2);
      in.right_click = false;
      return -1;
    }
  }
}

}  // namespace

// Returns 1 for yes, 0 for no, -1 when cancelled or when a reset or quit is requested.
int ask_yes_no(Engine& e, std::string_view question) {
  Question q{e};
  return q.run(question);
}

void show_menu_background(Engine& e) {
  // Darkened in the composition surface too: the menu's cells are drawn
  // over what it holds.
  recompose_without_text_window(e);
  graphics::DibSurface& c = e.graphics.screen.composition;
  std::uint32_t bg = e.input.rclick.window.background;
  // One factor per channel, lowest byte first: 255 keeps the channel, 0 blackens it, and 128 turns
  // 200 into about 100.
  const std::uint32_t factor[3] = {bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF};
  for (int y = 0; y < c.height; ++y) {
    std::uint8_t* row = c.row(y);
    for (int x = 0; x < c.width; ++x)
      for (int k = 0; k < 3; ++k)
        row[x * 3 + k] = static_cast<std::uint8_t>(graphics::mul255(row[x * 3 + k], factor[k]));
  }
  graphics::DibSurface& d = e.graphics.display;
  if (c.valid() && c.bits.size() == d.bits.size()) d.bits = c.bits;
  present_rect(e, {0, 0, d.width, d.height});
  mark_text_window_shown(e);
}

}  // namespace zephel::interaction
