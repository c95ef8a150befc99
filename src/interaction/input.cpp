// Keys, the skip key, the key-name table and the mouse queries; the small
// loops every wait is built from.
#include <cctype>

#include "core/engine.h"
#include "interaction/input_internal.h"

namespace zephel::interaction {

namespace vk = platform::vk;

bool is_key_down(Engine& e, int key) {
  // A key pressed while another program has the focus never reaches the game.
  if (!e.platform.has_focus()) return false;
  if (key == e.input.engine_key) return false;
  return e.platform.key_down(key);
}

bool is_skip_key_down(Engine& e) {
  if (!is_key_down(e, vk::kControl)) return false;
  return !e.input.ctrl_alt || is_key_down(e, vk::kMenu);
}

int key_of_name(std::string_view name) {
  std::string up(name);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Named { const char* name; int key; };
  static const Named kNames[] = {
      {"ESC", vk::kEscape},   {"RETURN", vk::kReturn}, {"ENTER", vk::kReturn},
      {"CTRL", vk::kControl}, {"SPACE", vk::kSpace},   {"SHIFT", vk::kShift},
      {"PAGEUP", vk::kPrior}, {"PAGEDOWN", vk::kNext}, {"UP", vk::kUp},
      {"DOWN", vk::kDown},    {"LEFT", vk::kLeft},     {"RIGHT", vk::kRight},
  };
  for (const Named& n : kNames)
    if (up == n.name) return n.key;
  if (up.size() == 1) return static_cast<unsigned char>(up[0]);  // " " is Space too
  if (up.size() >= 2 && up.size() <= 3 && up[0] == 'F') {
    int n = 0;
    for (std::size_t i = 1; i < up.size(); ++i) {
      if (up[i] < '0' || up[i] > '9') return 0;
      n = n * 10 + (up[i] - '0');
    }
    if (n >= 1 && n <= 12) return vk::kF1 + n - 1;
  }
  return 0;
}

bool named_key_down(Engine& e, std::string_view name) {
  int key = key_of_name(name);
  return key != 0 && is_key_down(e, key);
}

void mouse_query(Engine& e, int& x, int& y) {
  x = y = -1;
  if (!e.platform.has_focus()) return;
  int px = 0, py = 0;
  e.platform.pointer(px, py);
  if (px < 0 || py < 0 || px > screen_width(e) || py > screen_height(e)) return;
  x = px;
  y = py;
}

void move_mouse(Engine& e, int x, int y) {
  e.platform.warp_pointer(x, y);
  // Moving the pointer is a pointer move to the waits, as it is on Windows;
  // they highlight what lies under it in a later pass.
  core::Message m;
  m.kind = core::MessageKind::MouseMove;
  m.x = x;
  m.y = y;
  e.messages.post(std::move(m));
}

Pump pump_or_sleep(Engine& e, std::uint32_t ms, bool waiting_for_player) {
  Pump p = pump_one_message(e);
  if (p == Pump::Idle) idle(e, ms, waiting_for_player);
  return p;
}

void remove_clicks_and_chars(Engine& e) {
  collect_events(e);
  e.messages.remove_all(core::MessageKind::LButtonUp);
  e.messages.remove_all(core::MessageKind::Char);
}

void wait_key_release(Engine& e, int key, std::uint32_t limit_ms) {
  // The key state only changes as input arrives: look again after taking
  // input in, sleeping a little so that a run without input cannot spin.
  std::uint32_t t0 = e.platform.ticks_ms();
  while (is_key_down(e, key)) {
    if (limit_ms > 0 && e.platform.ticks_ms() - t0 >= limit_ms) return;
    if (e.shell.quit) return;
    collect_events(e);
    if (!is_key_down(e, key)) return;
    idle(e, 1, limit_ms == 0);
  }
}

void skip_off(Engine& e) { e.input.skip_mode = e.input.auto_mode = false; }

std::int32_t elapsed_at_least_one(Engine& e, std::uint32_t since) {
  auto d = static_cast<std::int32_t>(e.platform.ticks_ms() - since);
  return d <= 0 ? 1 : d;
}

}  // namespace zephel::interaction
