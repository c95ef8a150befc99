// ButtonWait: highlights the button under the mouse, lets the keyboard move
// the mouse between buttons, and returns the chosen button's number, 0 for
// a click on nothing, or a negative code (right click, time-out, wheel,
// area limit, keys).
#include "core/engine.h"
#include "interaction/buttons_internal.h"

namespace zephel::interaction {

namespace vk = platform::vk;
using core::MessageKind;

namespace {

// The state of one wait. Table buttons and text buttons share one index: 0 to count() - 1 is the
// table, count() + j is text button j, and -1 is nothing. With 3 table buttons, index 4 is text
// button 1. The table must therefore keep its size while the wait runs.
struct ButtonWaitRun {
  Engine& e;
  ButtonMode mode;
  ButtonState& b;
  ButtonSettings& s;
  std::vector<TextButton>* tb = nullptr;  // taking part, or null
  bool skip0 = false, auto0 = false;
  bool ext_in_use = false;
  std::uint32_t t0 = 0;
  int hovered = -1;
  bool idle_save_pending = true;
  bool enter_released = false;
  KeyRepeat up{}, down{};

  int count() const { return static_cast<int>(b.table.size()); }
  int text_count() const { return tb ? static_cast<int>(tb->size()) : 0; }
  std::uint32_t now() { return e.platform.ticks_ms(); }

  // The index must not be negative; callers test for -1 first.
  int number_of(int idx) const {
    return idx < count() ? b.table[static_cast<std::size_t>(idx)].number
                         : (*tb)[static_cast<std::size_t>(idx - count())].number;
  }

  // ---- drawing

  void show_sprite_cell(const Button& bt, int cell) {
    sprite_show_cell(e, bt.sprite, cell);
    mark_dirty(e, {bt.x, bt.y, bt.width + 1, bt.height + 1});
  }

  // Takes -1 as nothing to do, so pass() can hand over the old and the new hover without testing
  // them.
  void highlight(int idx, bool on) {
    if (idx < 0) return;
    if (idx >= count()) return highlight_text(idx - count(), on);
    const Button& bt = b.table[static_cast<std::size_t>(idx)];
    platform::Rect r{bt.x, bt.y, bt.width, bt.height};
    switch (bt.kind) {
      case ButtonKind::Image:
        // Straight onto the display surface: no recomposition for a hover.
        if (on) {
          blit_to_display(e, b.image, bt.src_x, bt.src_y, bt.width, bt.height, bt.x, bt.y);
        } else {
          restore_from_composition(e, r);
        }
        present_rect(e, r);
        return;
      case ButtonKind::Sprite:
        show_sprite_cell(bt, on ? 1 : 0);
        show_dirty_now(e);
        return;
      case ButtonKind::ExtSprite: {
        SpriteInfo info;
        sprite_info(e, bt.sprite, info);
        // A sprite with a single cell has no highlighted cell to show and stays at cell 0; its
        // string still runs.
        show_sprite_cell(bt, on && info.cells > 1 ? 1 : 0);
        // The default string runs both on and off, and before the button's own, so that it first
        // puts back what another button's string changed and the new string has the last word.
        run_extended_string(e, s.default_ext);
        if (on) run_extended_string(e, bt.ext);
        show_dirty_now(e);
        return;
      }
      case ButtonKind::Choice:
        draw_choice(bt, on);
        return;
    }
  }

  void draw_choice(const Button& bt, bool on) {
    const auto& texts = e.input.choice.custom_texts;
    // add_choice_button accepts a choice outside the texts and gives it no length, so the index
    // has to be tested here.
    if (bt.choice < 0 || bt.choice >= static_cast<int>(texts.size())) return;
    const ChoiceState& c = e.input.choice;
    draw_string_at(e, texts[static_cast<std::size_t>(bt.choice)], bt.x, bt.y,
                   on ? c.select_on : c.select_off);
  }

  void highlight_text(int j, bool on) {
    draw_text_button(e, j, on);
    const std::string& ext = (*tb)[static_cast<std::size_t>(j)].ext;
    if (on && !ext.empty()) {
      run_extended_string(e, s.default_ext);
      run_extended_string(e, ext);
      show_dirty_now(e);
    } else if (!on && ext_in_use) {
      run_extended_string(e, s.default_ext);
      show_dirty_now(e);
    }
  }

  // ---- hovering

  bool text_button_contains(const TextButton& t, int mx, int my, const TextGeometry& g) const {
    // The borders do not count: from x = 100 to right_x = 160, only 101 to 159 hit. Table buttons,
    // in contrast, include their edges.
    if (t.x <= t.right_x) return t.x < mx && mx < t.right_x && t.y < my && my < t.y + g.pitch_y;
    // A wrapped button is two areas: from its start to the end of the text columns, and on the
    // next line from the origin to right_x.
    bool first = t.x < mx && mx < g.origin_x + g.columns * g.pitch_x && t.y < my && my < t.y + g.pitch_y;
    bool second = g.origin_x < mx && mx < t.right_x && t.y + g.pitch_y < my && my < t.y + 2 * g.pitch_y;
    return first || second;
  }

  // The last match wins, and text buttons are looked at after the table, so they lie over every
  // table button.
  int hit(int mx, int my) {
    int found = -1;
    for (int i = 0; i < count(); ++i) {
      const Button& bt = b.table[static_cast<std::size_t>(i)];
      // Numbers up to the mask cannot be hovered. `right` is the value stored when the button was
      // made, so delete_buttons, which only moves x to 999, leaves a button that was 100 to 149
      // with no column that passes both tests.
      if (bt.number <= s.mask || mx < bt.x || mx > bt.right || my < bt.y || my > bt.bottom) continue;
      bool sprite_based = bt.kind == ButtonKind::Sprite || bt.kind == ButtonKind::ExtSprite;
      if (s.trans_hover && sprite_based && sprite_transparent_at(e, bt.sprite, mx - bt.x, my - bt.y))
        continue;
      found = i;
    }
    if (!tb) return found;
    TextGeometry g = text_geometry(e);
    for (int j = 0; j < text_count(); ++j) {
      const TextButton& t = (*tb)[static_cast<std::size_t>(j)];
      if (t.number > s.mask && text_button_contains(t, mx, my, g)) found = count() + j;
    }
    return found;
  }

  // ---- moving the mouse by key

  void move_to_button(int i) {
    const Button& bt = b.table[static_cast<std::size_t>(i)];
    int x = bt.x, y = bt.y;
    bool sprite_based = bt.kind == ButtonKind::Sprite || bt.kind == ButtonKind::ExtSprite;
    // The top left corner may be transparent and would then not count as a hit, so the mouse goes
    // to the first solid pixel, row by row from the top. A wholly transparent sprite keeps the
    // corner.
    if (s.trans_hover && sprite_based) {
      bool done = false;
      for (int yy = 0; yy < bt.height && !done; ++yy)
        for (int xx = 0; xx < bt.width && !done; ++xx)
          if (!sprite_transparent_at(e, bt.sprite, xx, yy)) {
            x = bt.x + xx;
            y = bt.y + yy;
            done = true;
          }
    }
    move_mouse(e, x, y);
  }

  bool placed(int i) const {
    const Button& bt = b.table[static_cast<std::size_t>(i)];
    return bt.x > 0 && bt.y > 0;
  }

  // Moves the mouse only; `hovered` changes when pass() handles a MouseMove message. With
  // get_cursor set the arrows are results in keys(), so they must not move anything here.
  void cursor_keys() {
    if (s.get_cursor || count() == 0) return;
    std::uint32_t t = now();
    if (is_key_down(e, vk::kUp) && up.ready(t)) {
      up.mark(t);
      int i = hovered - 1;
      // With 3 buttons, up from button 0 gives -1 and up from text button index 4 gives 3; both
      // wrap to the last placed button. If none is placed, button 0 is used.
      if (i < 0 || i >= count()) {  // wrap (a text button counts as past the end)
        i = 0;
        for (int k = count() - 1; k >= 0; --k)
          if (placed(k)) { i = k; break; }
      }
      move_to_button(i);
    }
    if (is_key_down(e, vk::kDown) && down.ready(t)) {
      down.mark(t);
      // Hovering nothing is -1, so down starts at button 0. The placed() test applies to the wrap
      // only, not to a plain step.
      int i = hovered + 1;
      if (i < 0 || i >= count()) {
        i = 0;
        for (int k = 0; k < count(); ++k)
          if (placed(k)) { i = k; break; }
      }
      move_to_button(i);
    }
  }

  // ---- results

  void page_over_if_choices() {
    // Turns the page once choices have been drawn, except in Select mode. Clicks, the wheel and
    // the area limit come through here; time-outs and key results do not.
    if (b.choices_shown && mode != ButtonMode::Select) {
      new_page(e);
      commit_page(e);
    }
  }

  std::int32_t done(std::int32_t code) {
    b.elapsed = elapsed_at_least_one(e, t0);
    return code;
  }

  std::int32_t choose() {
    // Cleared here because a held button can also lead to this point, and a click still flagged
    // would otherwise outlive the wait.
    e.input.left_click = false;
    page_over_if_choices();
    if (hovered < 0) return done(0);
    // The index among the text buttons is kept besides the number; start() sets it to -1, which
    // therefore means that no text button was chosen.
    if (hovered >= count()) b.last_text_button = hovered - count();
    return done(number_of(hovered));
  }

  // A key that ends the wait: let it go first (at most 125 ms), then drop
  // the characters it typed.
  std::int32_t key_result(int key, std::int32_t code) {
    done(code);  // the time of the press, not of the release
    wait_key_release(e, key, 125);
    // Collected after the release, so that characters typed while the key was held are in the
    // queue when it is swept.
    collect_events(e);
    e.messages.remove_all(MessageKind::Char);
    return code;
  }

  bool keys(std::int32_t& out);
  void start();
  bool pass(std::int32_t& out);
  // True when nothing but the player is expected to end the wait: no time-out and, in Text mode,
  // neither auto mode nor autoclick.
  bool waits_for_player() const {
    if (s.timeout >= 0) return false;
    return !(mode == ButtonMode::Text && (e.input.auto_mode || e.input.autoclick));
  }
};

// Brings the screen and the input to a known state before the first pass: old clicks and
// characters are dropped, the buttons are drawn unhighlighted, and the default string is run last.
void ButtonWaitRun::start() {
  InteractionState& in = e.input;
  if (b.text_buttons_on) tb = text_buttons(e);
  // Read before skip mode is switched off below, so in modes other than Text that switch itself
  // differs from skip0 when get_skipoff compares them.
  skip0 = in.skip_mode;
  auto0 = in.auto_mode;
  if (mode == ButtonMode::Plain && !in.no_window_erase) hide_text_window(e);
  b.last_text_button = -1;
  b.choices_shown = false;
  if (mode != ButtonMode::Text) in.skip_mode = false;
  collect_events(e);
  if (mode == ButtonMode::Select) e.messages.remove_first(MessageKind::Command);
  if (mode == ButtonMode::Text) {
    // In Text mode a click already in the queue means the player wants skipping to stop, so it is
    // looked for before the sweep below discards it.
    for (MessageKind k : {MessageKind::LButtonUp, MessageKind::RButtonUp})
      if (e.messages.remove_first(k)) skip_off(e);
  }
  for (MessageKind k : {MessageKind::LButtonUp, MessageKind::RButtonUp, MessageKind::MButtonUp,
                        MessageKind::Char})
    e.messages.remove_all(k);
  pump_one_message(e);
  // Must follow the pump, which may have raised one of these flags from an earlier click.
  in.left_click = in.right_click = in.middle_click = false;
  bool has_ext = false;
  for (const Button& bt : b.table) {
    if (bt.kind != ButtonKind::Sprite && bt.kind != ButtonKind::ExtSprite) continue;
    if (bt.kind == ButtonKind::ExtSprite) has_ext = true;
    SpriteInfo info;
    // Sprites hidden or left at another cell, perhaps by an earlier highlight, are shown again at
    // cell 0.
    if (sprite_info(e, bt.sprite, info) && (info.cell != 0 || !info.visible)) show_sprite_cell(bt, 0);
  }
  bool text_ext = false;
  for (int j = 0; j < text_count(); ++j) {
    draw_text_button(e, j, false);
    if (!(*tb)[static_cast<std::size_t>(j)].ext.empty()) text_ext = true;
  }
  ext_in_use = has_ext || text_ext;
  // Run after the sprites went to cell 0, so what the default string says about them prevails.
  if (ext_in_use) run_extended_string(e, s.default_ext);
  show_dirty_now(e);
}

// The order of the tests is the precedence when several keys are down. True means `out` holds the
// result; a key that only acts, such as Shift+C, lets the tests go on.
bool ButtonWaitRun::keys(std::int32_t& out) {
  InteractionState& in = e.input;
  auto down_key = [&](int key) { return is_key_down(e, key); };
  if ((s.get_page || s.get_pageup) && down_key(vk::kPrior)) return out = key_result(vk::kPrior, -12), true;
  if (down_key(vk::kShift) && down_key('C')) put_clipboard(e, page_text(e) + "\n");
  if (s.get_page && down_key(vk::kNext)) return out = key_result(vk::kNext, -13), true;
  if (s.get_insert && down_key(vk::kInsert)) return out = key_result(vk::kInsert, -50), true;
  if (s.get_zxc) {
    const int zxc[3] = {'Z', 'X', 'C'};
    // Z, X and C give -51, -52 and -53.
    for (int i = 0; i < 3; ++i)
      if (down_key(zxc[i])) return out = key_result(zxc[i], -51 - i), true;
  }
  if (s.get_mclick && in.middle_click) {
    in.middle_click = false;
    out = done(-70);
    return true;
  }
  // A Return still held from before the wait does not count until pass() has seen it up once.
  if (s.get_enter && enter_released && down_key(vk::kReturn))
    return out = key_result(vk::kReturn, -19), true;
  if (s.get_tab && down_key(vk::kTab)) return out = key_result(vk::kTab, -20), true;
  if (s.get_function) {
    // F1 gives -21 and F12 gives -32.
    for (int i = 0; i < 12; ++i)
      if (down_key(vk::kF1 + i)) return out = key_result(vk::kF1 + i, -21 - i), true;
  }
  if (s.get_cursor) {
    const int arrows[4] = {vk::kUp, vk::kRight, vk::kDown, vk::kLeft};
    // Clockwise from up: -40 up, -41 right, -42 down, -43 left.
    for (int i = 0; i < 4; ++i)
      if (down_key(arrows[i])) return out = key_result(arrows[i], -40 - i), true;
  }
  if (in.use_esc_spc && !s.space_click && down_key(vk::kSpace))
    return out = key_result(vk::kSpace, -11), true;
  if (in.use_esc_spc && down_key(vk::kEscape)) {
    // Over a button, Escape first sends the mouse to the set position and the wait goes on; over
    // nothing it ends the wait with -10.
    if (s.esc_move && hovered >= 0) {
      move_mouse(e, s.esc_x, s.esc_y);
      return false;
    }
    return out = key_result(vk::kEscape, -10), true;
  }
  return false;
}

// One pass; true with `out` set when the wait ends.
bool ButtonWaitRun::pass(std::int32_t& out) {
  InteractionState& in = e.input;
  if (s.get_skipoff && in.skip_mode != skip0) return out = done(-60), true;
  if (s.get_skipoff && in.auto_mode != auto0) return out = done(-61), true;
  // Autoclick holds back skip mode but not the skip key, which ends a Text wait in either case.
  if (mode == ButtonMode::Text && ((in.skip_mode && !in.autoclick) || is_skip_key_down(e)))
    return out = done(0), true;
  if (wait_interrupted(e)) return out = done(0), true;
  std::uint32_t t = now();
  if (idle_save_pending && t - t0 > 1000) {
    idle_save(e);
    idle_save_pending = false;
  }
  if (s.timeout >= 0 && t - t0 > static_cast<std::uint32_t>(s.timeout) &&
      !(s.timeout_voice && voice_playing(e))) {
    idle_save(e);
    // Records the limit itself rather than the time measured, which is a little more.
    b.elapsed = s.timeout;
    // With use_wheel on, -2 is the answer for wheel up, so the time-out needs a code of its own.
    out = in.use_wheel ? -5 : -2;
    return true;
  }
  if (mode == ButtonMode::Text) {
    if (in.auto_mode && !voice_playing(e) && t - t0 >= auto_wait_ms(e)) return out = done(0), true;
    if (in.autoclick && t - t0 >= in.autoclick_ms) return out = done(0), true;
  }
  if (!is_key_down(e, vk::kReturn)) enter_released = true;
  bool took = pump_one_message(e) == Pump::Took;
  const core::Message& m = in.last_message;
  if (!took) idle(e, 5, waits_for_player());
  if (took && m.kind == MessageKind::MouseMove) {
    int a = s.area;
    // The sign gives the side: an area of -400 ends the wait once y is 401 or more, an area of 50
    // once y is 49 or less.
    if ((a < 0 && m.y > -a) || (a > 0 && m.y < a)) {
      if (!in.no_window_erase) restore_from_composition(e, {0, 0, screen_width(e), screen_height(e)});
      present_rect(e, {0, 0, screen_width(e), screen_height(e)});
      page_over_if_choices();
      return out = done(-4), true;
    }
    int now_hovered = hit(m.x, m.y);
    if (now_hovered != hovered) {
      // The old button goes off before the new one comes on; the other way round, the default
      // string run for the old one could undo what the new one has just set.
      highlight(hovered, false);
      highlight(now_hovered, true);
      hovered = now_hovered;
    }
  }
  // Keys are looked at only in a pass that took a message, not while the queue is empty.
  if (took) {
    cursor_keys();
    if (keys(out)) return true;
  }
  bool left_down = is_key_down(e, vk::kLButton);
  if (s.press_mode != 0 && s.press_mode != -9999 && left_down) return out = choose(), true;
  // This press mode takes a held button only over nothing; on a button the wait still needs
  // left_click.
  if (s.press_mode == -9999 && hovered == -1 && left_down) return out = choose(), true;
  if (in.left_click) return out = choose(), true;
  if (took && in.use_wheel && m.kind == MessageKind::Wheel) {
    page_over_if_choices();
    return out = done(m.wheel > 0 ? -2 : -3), true;
  }
  if (in.right_click) {
    in.right_click = false;
    page_over_if_choices();
    return out = done(-1), true;
  }
  // Hovering alone chooses a button whose number lies from over_lo to over_hi, both included.
  if (s.over_lo > 0 && hovered >= 0) {
    int n = number_of(hovered);
    if (n >= s.over_lo && n <= s.over_hi) {
      if (hovered >= count()) b.last_text_button = hovered - count();
      return out = done(n), true;
    }
  }
  animation_tick(e);
  return false;
}

}  // namespace

std::int32_t button_wait(Engine& e, ButtonMode mode) {
  ButtonState& b = e.input.buttons;
  ButtonWaitRun w{e, mode, b, b.settings};
  w.start();
  InteractionState& in = e.input;
  // Tested after start(), so even a skipped wait leaves its buttons drawn; the elapsed time is set
  // to 1 since no time was measured.
  if (mode == ButtonMode::Text && ((in.skip_mode && !in.autoclick) || is_skip_key_down(e))) {
    b.elapsed = 1;
    return 0;
  }
  for (const Button& bt : b.table)
    if (bt.kind == ButtonKind::Choice) {
      w.draw_choice(bt, false);
      b.choices_shown = true;
    }
  // A made-up mouse move at the present pointer position lets the first passes highlight a button
  // already under the mouse, which would otherwise wait for a real movement.
  if (!in.mode_kanade) {
    int x = 0, y = 0;
    e.platform.pointer(x, y);
    core::Message m;
    m.kind = MessageKind::MouseMove;
    m.x = x;
    m.y = y;
    e.messages.post(std::move(m));
  }
  // Taken after the drawing, so the time-out and the elapsed time do not include the preparation.
  w.t0 = e.platform.ticks_ms();
  std::int32_t result = 0;
  while (!w.pass(result)) {
  }
  return result;
}

}  // namespace zephel::interaction
