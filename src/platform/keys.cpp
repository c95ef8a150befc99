#include <cstring>

#include "platform/platform.h"

namespace zephel::platform {

int key_from_name(std::string_view name) {
  struct Named { const char* name; int vk; };
  static const Named kNames[] = {
      {"RETURN", vk::kReturn}, {"ESCAPE", vk::kEscape}, {"SPACE", vk::kSpace},
      {"TAB", vk::kTab},       {"BACKSPACE", vk::kBack}, {"UP", vk::kUp},
      {"DOWN", vk::kDown},     {"LEFT", vk::kLeft},      {"RIGHT", vk::kRight},
      {"PAGEUP", vk::kPrior},  {"PAGEDOWN", vk::kNext},  {"HOME", vk::kHome},
      {"END", vk::kEnd},       {"INSERT", vk::kInsert},  {"DELETE", vk::kDelete},
      {"CTRL", vk::kControl},  {"SHIFT", vk::kShift},    {"ALT", vk::kMenu},
  };
  for (const Named& n : kNames)
    if (name == n.name) return n.vk;
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= '0' && c <= '9') return c;
  }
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

}  // namespace zephel::platform
