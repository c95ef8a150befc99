#include "platform/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>

#include "platform/clock.h"

namespace zephel::platform {

namespace {

// A whole word as a number that fits an int (coordinates, wheel, ms).
bool to_int(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= INT32_MIN &&
         out <= INT32_MAX;
}

bool to_u32(const std::string& s, std::uint32_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

Event mouse(Event::Kind kind, int button, int x, int y) {
  Event e;
  e.kind = kind;
  e.button = button;
  e.x = x;
  e.y = y;
  return e;
}

Event key_event(Event::Kind kind, int vk) {
  Event e;
  e.kind = kind;
  e.key = vk;
  return e;
}

// How long `key NAME` holds the key when no time is given: a real press
// lasts a while, so the key state and the waits that read it see it.
constexpr std::uint64_t kKeyPressMs = 50;

}  // namespace

bool parse_input_script(const std::string& text, std::vector<ScriptedEvent>& out,
                        std::string& error, InputSettings* settings) {
  std::istringstream in(text);
  std::string raw;
  std::uint64_t clock = 0;
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    error = "input file line " + std::to_string(line_no) + ": " + why + ": " + raw;
    return false;
  };
  // Where the file's events have left the pointer, once one has placed it.
  bool pointer_known = false;
  int pointer_x = 0, pointer_y = 0;
  auto pointer_at = [&](int x, int y) { return pointer_known && pointer_x == x && pointer_y == y; };
  auto push = [&](Event e, bool uses_pointer = false, std::uint64_t later = 0) {
    if (e.kind == Event::Kind::MouseMove) {
      pointer_known = true;
      pointer_x = e.x;
      pointer_y = e.y;
    }
    out.push_back(ScriptedEvent{clock + later, std::move(e), uses_pointer});
  };
  while (std::getline(in, raw)) {
    ++line_no;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = raw.substr(0, raw.find('#'));
    std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    const std::string& verb = w[0];
    if (verb == "drop") {
      // A file or folder dropped onto the window: the rest of the line.
      std::size_t at = line.find("drop") + 4;
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      std::string path = line.substr(at);
      while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
      if (path.empty()) return fail("expected a path");
      Event e;
      e.kind = Event::Kind::Drop;
      e.text = std::move(path);
      push(std::move(e));
      continue;
    }
    if (verb == "type") {
      std::size_t at = line.find("type") + 4;
      if (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      Event e;
      e.kind = Event::Kind::Text;
      e.text = line.substr(at);
      push(std::move(e));
      continue;
    }
    if (verb == "date") {
      LocalTime t;
      std::size_t at = line.find("date") + 4;
      std::size_t end = line.find_last_not_of(" \t");
      std::string when = line.substr(at, end == std::string::npos ? 0 : end + 1 - at);
      when.erase(0, when.find_first_not_of(" \t"));
      if (!parse_local_time(when, t)) return fail("expected YYYY-MM-DD HH:MM:SS");
      if (settings) settings->date = t;
      continue;
    }
    if (verb == "seed") {
      std::uint32_t n = 0;
      if (w.size() != 2 || !to_u32(w[1], n)) return fail("expected 0 to 4294967295");
      if (settings) settings->seeds.push_back(n);
      continue;
    }
    std::vector<long long> nums;
    for (std::size_t i = 1; i < w.size(); ++i) {
      long long v;
      if (verb == "key" || verb == "hold" || verb == "release" || verb == "focus") break;
      // `mousedown X Y right`: the button word follows the numbers.
      if ((verb == "mousedown" || verb == "mouseup") && i == 3) break;
      if (!to_int(w[i], v)) return fail("not a number '" + w[i] + "'");
      nums.push_back(v);
    }
    if (verb == "click" || verb == "move") {
      if (nums.size() != 2) return fail("expected X Y");
      int x = static_cast<int>(nums[0]), y = static_cast<int>(nums[1]);
      if (verb == "move") {
        push(mouse(Event::Kind::MouseMove, 0, x, y));
      } else {
        push(mouse(Event::Kind::MouseMove, 0, x, y));
        push(mouse(Event::Kind::MouseDown, Event::kLeft, x, y));
        push(mouse(Event::Kind::MouseUp, Event::kLeft, x, y));
      }
    } else if (verb == "focus") {
      // Another program takes the focus (off) or gives it back (on).
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("expected on or off");
      Event e;
      e.kind = w[1] == "on" ? Event::Kind::FocusGained : Event::Kind::FocusLost;
      push(std::move(e));
    } else if (verb == "mousedown" || verb == "mouseup") {
      // A button held down (and let go later): a press the waits can see
      // in the button state. The left one unless a third word names it.
      if (nums.size() != 2 || w.size() > 4) return fail("expected X Y [left|right|middle]");
      int button = Event::kLeft;
      if (w.size() == 4) {
        if (w[3] == "right") button = Event::kRight;
        else if (w[3] == "middle") button = Event::kMiddle;
        else if (w[3] != "left") return fail("expected left, right or middle");
      }
      int x = static_cast<int>(nums[0]), y = static_cast<int>(nums[1]);
      // The pointer moves there unless it is there already: a recorded
      // session plays back with no moves it did not have.
      if (!pointer_at(x, y)) push(mouse(Event::Kind::MouseMove, 0, x, y));
      push(mouse(verb == "mousedown" ? Event::Kind::MouseDown : Event::Kind::MouseUp, button, x, y));
    } else if (verb == "close") {
      // The window's close box.
      if (w.size() != 1) return fail("expected nothing after close");
      Event e;
      e.kind = Event::Kind::Close;
      push(std::move(e));

    } else if (verb == "rclick" || verb == "mclick") {
      int button = verb == "rclick" ? Event::kRight : Event::kMiddle;
      if (nums.size() == 2) {
        int x = static_cast<int>(nums[0]), y = static_cast<int>(nums[1]);
        push(mouse(Event::Kind::MouseMove, 0, x, y));
        push(mouse(Event::Kind::MouseDown, button, x, y));
        push(mouse(Event::Kind::MouseUp, button, x, y));
      } else if (nums.empty()) {
        push(mouse(Event::Kind::MouseDown, button, 0, 0), true);
        push(mouse(Event::Kind::MouseUp, button, 0, 0), true);
      } else {
        return fail("expected no coordinates or X Y");
      }
    } else if (verb == "wheel") {
      if (nums.size() != 1 || nums[0] == 0) return fail("expected a non-zero N");
      Event e;
      e.kind = Event::Kind::Wheel;
      e.wheel = static_cast<int>(nums[0]);
      push(std::move(e), true);
    } else if (verb == "wait") {
      if (nums.size() != 1 || nums[0] < 0) return fail("expected MS >= 0");
      clock += static_cast<std::uint64_t>(nums[0]);
    } else if (verb == "key") {
      // Down now, up MS later; the events after it still fall due at the
      // sum of the waits. The character it types comes with the key-down
      // (the platform adds it, as for `hold`).
      long long ms = static_cast<long long>(kKeyPressMs);
      if (w.size() == 3 && (!to_int(w[2], ms) || ms < 0)) return fail("expected MS >= 0");
      if (w.size() != 2 && w.size() != 3) return fail("expected a key name and MS");
      int vk = key_from_name(w[1]);
      if (vk == 0) return fail("unknown key '" + w[1] + "'");
      push(key_event(Event::Kind::KeyDown, vk));
      push(key_event(Event::Kind::KeyUp, vk), false, static_cast<std::uint64_t>(ms));
    } else if (verb == "hold" || verb == "release") {
      if (w.size() != 2) return fail("expected one key name");
      int vk = key_from_name(w[1]);
      if (vk == 0) return fail("unknown key '" + w[1] + "'");
      push(key_event(verb == "hold" ? Event::Kind::KeyDown : Event::Kind::KeyUp, vk));
    } else {
      return fail("unknown event '" + verb + "'");
    }
  }
  // A key-up falls due after the events that follow its key-down; events
  // due at the same time keep the file's order.
  std::stable_sort(out.begin(), out.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) {
    return a.due_ms < b.due_ms;
  });
  return true;
}

}  // namespace zephel::platform
