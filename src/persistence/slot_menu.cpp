// The slot menu of the save and load menus: a title and one line per slot
// drawn on the game screen, chosen with the mouse or the arrow keys.
#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "persistence/slot_menu.h"
#include "persistence/save_folder.h"
#include "platform/files.h"

namespace zephel::persistence {

namespace vk = platform::vk;
using core::MessageKind;

namespace {

// Draws the slot list on the game screen and runs its own message loop until a slot is chosen or
// the menu is left. slot_entries builds the lines from the files, and SlotMenu::run lays them out,
// draws them and reacts to messages. The arrow keys only move the mouse pointer, so the highlight
// has a single path: a mouse move, hit, then draw.
constexpr std::uint32_t kKeyRepeatMs = 125;

// A digit becomes 0x82 and 0x4F plus its value, so 7 gives 82 56 and 10 takes four bytes.
void append_wide_digits(std::string& out, int value) {
  std::string digits = std::to_string(value);
  for (char d : digits) {
    out.push_back('\x82');
    out.push_back(static_cast<char>(0x4F + (d - '0')));
  }
}

// ASCII digits and blanks of a formatted time become their double-byte forms.
std::string widened(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      out.push_back('\x82');
      out.push_back(static_cast<char>(0x4F + (c - '0')));
    } else if (c == ' ') {
      out += "　";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct SlotMenu {
  Engine& e;
  bool save;
  int n = 9, px = 26, py = 28, xl = 1, xr = 1, y0 = 1;
  std::vector<SlotEntry> entries;
  // The highlighted line, or -1 for none; draw ignores -1, so run can pass the old and new line
  // untested.
  int h = -1;
  std::uint32_t last_key = 0;

  // k counts from 1: 1 opening, 2 leaving, 3 a new highlight, 4 a choice, 5 an empty slot refused.
  // An empty name plays nothing.
  void voice(int k) {
    const std::string& file = e.input.choice.menu_voice[static_cast<std::size_t>(k - 1)];
    if (!file.empty()) sound::play_system_sound(e, file, false);
  }
  std::uint32_t colour_of(int i, bool highlighted) const {
    const interaction::ChoiceState& c = e.input.choice;
    if (highlighted) return c.menu_on;
    return entries[static_cast<std::size_t>(i)].exists ? c.menu_off : c.menu_empty;
  }
  void draw(int i, bool highlighted) {
    if (i < 0) return;
    // Positions go to draw_string negated; the lower bounds of 1 in run keep both below zero.
    int column = -xl, row = -(y0 + i * py);
    text::draw_string(e, entries[static_cast<std::size_t>(i)].text, column, row, colour_of(i, highlighted));
  }
  int hit(int x, int y) const {
    if (x < xl || x > xr) return -1;
    for (int i = 0; i < n; ++i)
      if (y0 + i * py <= y && y < y0 + (i + 1) * py) return i;
    return -1;
  }
  void keys();
  int run(std::string& label);
};

void SlotMenu::keys() {
  bool up = interaction::is_key_down(e, vk::kUp), down = interaction::is_key_down(e, vk::kDown);
  if (!up && !down) return;
  std::uint32_t now = e.platform.ticks_ms();
  // The second test lets a key through once the tick counter has wrapped to a smaller value.
  if (!(now - last_key > kKeyRepeatMs || now < last_key)) return;
  // Wraps at both ends; with no highlight, up goes to the last line and down to the first.
  int target = up ? (h - 1 < 0 ? n - 1 : h - 1) : (h + 1 >= n ? 0 : h + 1);
  interaction::move_mouse(e, xl, y0 + target * py);
  last_key = now;
}

int SlotMenu::run(std::string& label) {
  PersistenceState& p = e.persist;
  n = std::clamp(p.slot_count, 1, kMaxSaveSlots);
  const interaction::MenuWindow& mw = e.input.rclick.window;
  px = mw.pitch_x;
  // At a pitch of 0 no line would have any height for hit to find.
  py = std::max(mw.pitch_y, 1);
  int w = e.shell.screen_width, hgt = e.shell.screen_height;
  entries = slot_entries(e, n);
  const std::string& title = save ? p.save_title : p.load_title;
  int len0 = static_cast<int>(entries[0].text.size());
  // Two bytes make one character px wide, so half the line is len0 * px / 4. With w = 640, 40
  // bytes and px = 26, xl is 60 and xr 580.
  xl = std::max(1, w / 2 - len0 * px / 4);
  xr = w / 2 + len0 * px / 4;
  y0 = std::max(1, hgt / 2 - (n / 2 - 1) * py);
  voice(1);
  int tx = std::max(1, w / 2 - static_cast<int>(title.size()) * px / 4);
  // Two pitches above the first slot, unless the bound of 1 applies.
  int ty = std::max(1, hgt / 2 - (n / 2 + 1) * py);
  int column = -tx, row = -ty;
  const text::TextState& t = e.text;
  text::draw_string(e, title, column, row,
                    static_cast<std::uint32_t>(t.colour_r) << 16 | static_cast<std::uint32_t>(t.colour_g) << 8 | t.colour_b);
  for (int i = 0; i < n; ++i) draw(i, false);
  interaction::InteractionState& in = e.input;
  for (;;) {
    if (e.shell.reset_request || e.shell.quit) return -1;
    if (interaction::pump_one_message(e) == interaction::Pump::Idle) {
      interaction::idle(e, 5, true);
      continue;
    }
    keys();
    const core::Message& m = in.last_message;
    if (m.kind == MessageKind::MouseMove) {
      int i = hit(m.x, m.y);
      if (i != h) {
        if (i >= 0) voice(3);
        draw(h, false);
        h = i;
        draw(h, true);
      }
    }
    if (m.kind == MessageKind::LButtonUp || (m.kind == MessageKind::Char && m.key == '\r')) {
      in.left_click = false;
      if (h >= 0) {
        // Saving may take an empty slot, loading may not; a refusal keeps the menu open.
        if (save || entries[static_cast<std::size_t>(h)].exists) {
          voice(4);
          draw(h, false);
          label = entries[static_cast<std::size_t>(h)].label;
          return h;
        }
        voice(5);
      }
    }
    if (m.kind == MessageKind::RButtonUp || interaction::is_key_down(e, vk::kEscape)) {
      // Escape is read as a held key, so without this wait it could still count as pressed in
      // whatever runs next.
      interaction::wait_key_release(e, vk::kEscape);
      in.right_click = false;
      if (e.input.choice.menu_voice[1].empty()) return -1;
      draw(h, false);
      voice(2);
      return -1;
    }
  }
}

}  // namespace

std::vector<SlotEntry> slot_entries(Engine& e, int n) {
  const std::string& prefix = e.persist.slot_prefix;
  std::vector<SlotEntry> out;
  for (int i = 0; i < n; ++i) {
    SlotEntry s;
    s.text = prefix;
    if (n >= 10 && i < 9) s.text += "　";
    append_wide_digits(s.text, i + 1);
    // From ten slots on the number fills four bytes, as a wide blank and a digit or as two digits;
    // otherwise it fills two.
    s.label = s.text.substr(0, std::min(s.text.size(), prefix.size() + (n >= 10 ? 4 : 2)));
    s.text += "　";
    std::optional<std::string> path = save_file_path(e, save_file_name(i + 1));
    std::optional<platform::FileTime> when;
    if (path && save_file_exists(e, save_file_name(i + 1))) when = platform::file_modified_time(*path);
    s.exists = when.has_value();
    if (when) {
      char buf[64];
      // Padding to two places gives twelve double-byte characters, as many as the dashes below, so
      // run can measure the first entry for all lines.
      std::snprintf(buf, sizeof buf, "%2d月%2d日%2d時%02d分", when->month, when->day, when->hour, when->minute);
      s.text += widened(buf);
    } else {
      s.text += "－－－－－－－－－－－－";
    }
    out.push_back(std::move(s));
  }
  return out;
}

int slot_menu(Engine& e, bool save, std::string& label) {
  SlotMenu m{e, save};
  return m.run(label);
}

}  // namespace zephel::persistence
