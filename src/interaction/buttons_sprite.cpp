// SpriteButtonWait (`bexec`): the sprite button set's wait, which answers
// with a word ("S12", "RCLICK", "TIMEOUT", a key name...). Also the drawing
// of text buttons, shared with ButtonWait.
#include "core/engine.h"
#include "interaction/buttons_internal.h"

namespace zephel::interaction {

namespace vk = platform::vk;
using core::MessageKind;

namespace {

// Entries may overlap: the search runs to the end and the last match wins, so a later entry lies
// over an earlier one. Gives an index into the entries, not a sprite number, or -1.
int hit_sprite_button(Engine& e, int x, int y) {
  if (x == -1 && y == -1) return -1;
  const SpriteButtonSet& set = e.input.sprite_buttons;
  int found = -1;
  for (int i = 0; i < static_cast<int>(set.entries.size()); ++i) {
    int n = set.entries[static_cast<std::size_t>(i)].sprite;
    SpriteInfo s;
    sprite_info(e, n, s);  // visibility and the picture are not looked at
    if (x < s.x || x >= s.x + s.cell_width || y < s.y || y >= s.y + s.height) continue;
    // A transparent pixel does not stop the search, so an entry beneath can still be the one
    // found.
    if (set.pixel_exact && sprite_transparent_at(e, n, x - s.x, y - s.y)) continue;
    found = i;
  }
  return found;
}

// Runs the string of every entry, not just of the one that changed, in the order they were added;
// where two strings touch the same sprite, the later one decides. The result is shown once, at the
// end.
void apply_strings(Engine& e, int hovered) {
  const SpriteButtonSet& set = e.input.sprite_buttons;
  for (int i = 0; i < static_cast<int>(set.entries.size()); ++i) {
    const SpriteButtonEntry& en = set.entries[static_cast<std::size_t>(i)];
    run_extended_string(e, i == hovered ? en.hovered : en.normal);
  }
  if (hovered < 0) run_extended_string(e, set.default_string);
  show_dirty_now(e);
}

// The keys whose names are results, in the order they are looked at.
std::string named_key(Engine& e) {
  // Letters and digits use their character codes as key codes, so k is both the key asked for and
  // the name returned.
  for (int k = 'A'; k <= 'Z'; ++k)
    if (is_key_down(e, k)) return std::string(1, static_cast<char>(k));
  for (int k = '0'; k <= '9'; ++k)
    if (is_key_down(e, k)) return std::string(1, static_cast<char>(k));
  if (is_key_down(e, vk::kControl)) return "CTRL";
  for (int i = 0; i < 12; ++i)
    if (is_key_down(e, vk::kF1 + i)) return "F" + std::to_string(i + 1);
  struct Named { int key; const char* name; };
  static const Named kLast[] = {
      {vk::kPrior, "PAGEUP"}, {vk::kNext, "PAGEDOWN"}, {vk::kShift, "SHIFT"}, {vk::kEscape, "ESC"}};
  for (const Named& n : kLast)
    if (is_key_down(e, n.key)) return n.name;
  return {};
}

// The index must be that of an existing entry. Only the mouse is moved, to the middle of the cell;
// pass() works out the hover from the mouse position afterwards.
void move_to_entry(Engine& e, int index) {
  SpriteInfo s;
  sprite_info(e, e.input.sprite_buttons.entries[static_cast<std::size_t>(index)].sprite, s);
  move_mouse(e, s.x + s.cell_width / 2, s.y + s.height / 2);
}

// The state of one wait. The set is held by reference and outlives it, so set.start may lie well
// before t0: the time-out counts from the first, the idle save from the second.
struct SpriteWaitRun {
  Engine& e;
  SpriteButtonSet& set;
  int last_hovered = -2;  // so the first pass applies the strings
  int hovered = -1;
  bool idle_save_pending = true;
  std::uint32_t t0 = 0;
  KeyRepeat keys{};

  std::string choose() {
    if (hovered < 0) return "LCLICK";
    const SpriteButtonEntry& en = set.entries[static_cast<std::size_t>(hovered)];
    run_extended_string(e, en.clicked);
    show_dirty_now(e);
    return "S" + std::to_string(en.sprite);
  }

  bool timed_out() {
    if (set.timeout < 0) return false;
    // Unsigned subtraction gives the right span even when the tick counter has wrapped round.
    std::uint32_t elapsed = e.platform.ticks_ms() - set.start;
    // The limit itself is still in time: a timeout of 1000 ends the wait from 1001 ms on.
    if (elapsed <= static_cast<std::uint32_t>(set.timeout)) return false;
    return !set.voice || !voice_playing(e);
  }

  // Space, Return and the arrows: names with `bcursor`, else choosing and
  // moving between the entries.
  bool move_keys(std::string& out) {
    struct Named { int key; const char* name; };
    static const Named kKeys[] = {{vk::kSpace, "SPACE"}, {vk::kReturn, "RETURN"}, {vk::kUp, "UP"},
                                  {vk::kDown, "DOWN"},   {vk::kLeft, "LEFT"},     {vk::kRight, "RIGHT"}};
    std::uint32_t now = e.platform.ticks_ms();
    // All six keys share one repeat timer, so a held arrow moves one entry per 125 ms at most, and
    // changing to another key does not get round the delay.
    if (!keys.ready(now)) return false;
    for (const Named& k : kKeys) {
      if (!is_key_down(e, k.key)) continue;
      keys.mark(now);
      if (set.key_names) return out = k.name, true;
      if (k.key == vk::kSpace || k.key == vk::kReturn) return out = choose(), true;
      int n = static_cast<int>(set.entries.size());
      if (n == 0) return false;
      bool back = k.key == vk::kUp || k.key == vk::kLeft;
      // Both directions wrap, and hovering nothing counts as being before the first or after the
      // last. With 4 entries, back from 0 or -1 gives 3, and forward from 3 or -1 gives 0.
      int i = back ? (hovered <= 0 ? n - 1 : hovered - 1) : (hovered < 0 || hovered >= n - 1 ? 0 : hovered + 1);
      move_to_entry(e, i);
      return false;
    }
    return false;
  }

  bool pass(std::string& out);
};

// The hover is brought up to date before any click is looked at, so choose() answers for the entry
// now under the mouse. The tests after that are in order of precedence, and the first that holds
// ends the wait.
bool SpriteWaitRun::pass(std::string& out) {
  InteractionState& in = e.input;
  idle(e, 2, set.timeout < 0);
  pump_one_message(e);
  // An interrupted wait answers with an empty word.
  if (wait_interrupted(e)) return out.clear(), true;
  if (idle_save_pending && e.platform.ticks_ms() - t0 > 1000) {
    idle_save(e);
    idle_save_pending = false;
  }
  int x = -1, y = -1;
  mouse_query(e, x, y);
  hovered = hit_sprite_button(e, x, y);
  if (hovered != last_hovered) {
    apply_strings(e, hovered);
    last_hovered = hovered;
  }
  // With `press` set, holding the button down is enough; otherwise the wait needs left_click to be
  // raised.
  if (set.press && is_key_down(e, vk::kLButton)) return out = choose(), true;
  if (in.left_click) {
    in.left_click = false;
    return out = choose(), true;
  }
  // The flag is a reference, so clearing it through the copy `f` clears the one in the interaction
  // state.
  struct Flag { bool& flag; const char* word; };
  for (Flag f : {Flag{in.right_click, "RCLICK"}, Flag{in.middle_click, "MCLICK"}})
    if (f.flag) {
      f.flag = false;
      return out = f.word, true;
    }
  if (in.wheel != 0) {
    out = in.wheel < 0 ? "WHEELDOWN" : "WHEELUP";
    in.wheel = 0;
    return true;
  }
  if (timed_out()) return out = "TIMEOUT", true;
  if (in.skip_mode) {
    in.skip_mode = false;
    return out = "SKIP", true;
  }
  if (in.auto_mode) {
    in.auto_mode = false;
    return out = "AUTO", true;
  }
  out = named_key(e);
  if (!out.empty()) return true;
  if (move_keys(out)) return true;
  animation_tick(e);
  return false;
}

}  // namespace

std::string sprite_button_wait(Engine& e) {
  SpriteButtonSet& set = e.input.sprite_buttons;
  collect_events(e);
  for (MessageKind k : {MessageKind::LButtonUp, MessageKind::RButtonUp, MessageKind::MButtonUp})
    if (e.messages.remove_first(k)) skip_off(e);
  // Set on the first wait only. While `started` stays true a later wait goes on from the same
  // moment: with a timeout of 3000 and 2000 ms already gone, about 1000 ms are left.
  if (!set.started) {
    set.started = true;
    set.start = e.platform.ticks_ms();
  }
  pump_one_message(e);
  show_dirty_now(e);
  InteractionState& in = e.input;
  // Cleared after the pump above, so a click raised before the loop starts is not taken as an
  // answer.
  in.left_click = in.right_click = in.middle_click = false;
  in.wheel = 0;
  SpriteWaitRun w{e, set};
  w.t0 = e.platform.ticks_ms();
  std::string out;
  while (!w.pass(out)) {
  }
  return out;
}

void draw_text_button(Engine& e, int j, bool highlighted) {
  std::vector<TextButton>* tb = text_buttons(e);
  if (!tb || j < 0 || j >= static_cast<int>(tb->size())) return;
  const TextButton& t = (*tb)[static_cast<std::size_t>(j)];
  std::uint32_t normal = 0, high = 0;
  link_colours(e, normal, high);
  std::uint32_t colour = highlighted ? high : normal;
  // A right end left of the start marks a text that wrapped onto the next line.
  if (t.x <= t.right_x) {
    draw_string_at(e, t.text, t.x, t.y, colour);
    return;
  }
  TextGeometry g = text_geometry(e);
  // With 20 bytes of text, origin 10, right end 69 and pitch 20, the tail is 60 / 20 * 2 = 6
  // bytes, so 14 stay on the first line.
  std::size_t split = wrapped_split(t.text, t.right_x, g.origin_x, g.pitch_x);
  draw_string_at(e, std::string_view(t.text).substr(0, split), t.x, t.y, colour);
  draw_string_at(e, std::string_view(t.text).substr(split), g.origin_x, t.y + g.pitch_y, colour);
}

}  // namespace zephel::interaction
