/*
 * Translates key names to virtual-key codes and back, and works out the character a key types.
 * Named keys come from one table that both directions search; letters and digits are their own
 * codes, and F1 to F12 are counted from kF1.
 */
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace zephel::platform {

namespace {

struct NamedKey { const char* name; int vk; };
constexpr NamedKey kNamedKeys[] = {
    {"RETURN", vk::kReturn}, {"ESCAPE", vk::kEscape}, {"SPACE", vk::kSpace},
    {"TAB", vk::kTab},       {"BACKSPACE", vk::kBack}, {"UP", vk::kUp},
    {"DOWN", vk::kDown},     {"LEFT", vk::kLeft},      {"RIGHT", vk::kRight},
    {"PAGEUP", vk::kPrior},  {"PAGEDOWN", vk::kNext},  {"HOME", vk::kHome},
    {"END", vk::kEnd},       {"INSERT", vk::kInsert},  {"DELETE", vk::kDelete},
    {"CTRL", vk::kControl},  {"SHIFT", vk::kShift},    {"ALT", vk::kMenu},
};

}  // namespace

// Names are case-sensitive; 0 means unknown.
int key_from_name(std::string_view name) {
  for (const NamedKey& n : kNamedKeys)
    if (name == n.name) return n.vk;
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= '0' && c <= '9') return c;
  }
  // F alone was taken as a letter above. F5 gives kF1 + 4, while F0 and F13 fall out of range and
  // give 0.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return vk::kF1 + n - 1;
  }
  return 0;
}

std::string key_name(int vk) {
  for (const NamedKey& n : kNamedKeys)
    if (vk == n.vk) return n.name;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  if (vk >= vk::kF1 && vk < vk::kF1 + 12) return "F" + std::to_string(vk - vk::kF1 + 1);
  return {};
}

// 0 means no character. Shift changes letters only: 'A' gives 'a' without it, and '1' stays '1'
// with it.
char typed_character(int vk, bool shift, bool ctrl, bool alt) {
  if (ctrl || alt) return 0;
  if (vk == vk::kSpace) return ' ';
  if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  return 0;
}

}  // namespace zephel::platform
