// Shift+F12: the picture the window shows, saved as a PNG in the player's
// pictures folder. Plain F12 is left to the game, which may read it as a key.
#include <cstdio>

#include "core/engine.h"
#include "platform/user_config.h"

namespace zephel::shell {

namespace {

// The game folder's name, kept to letters, digits, '-' and '_' so the file
// name is plain whatever the folder is called.
std::string game_name(const Engine& e) {
  std::string name = platform::file_name_of(platform::absolute_path(e.options.game_dir));
  std::string plain;
  for (unsigned char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c >= 0x80;
    plain.push_back(ok ? static_cast<char>(c) : '_');
  }
  return plain.empty() ? "game" : plain;
}

std::string stamp(Engine& e) {
  platform::LocalTime t = e.platform.local_time();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

// Two shots in one second get -2, -3, ... rather than overwriting.
std::string free_name(const std::string& dir, const std::string& base) {
  std::string path = dir + "/" + base + ".png";
  for (int n = 2; platform::path_exists(path) && n < 1000; ++n)
    path = dir + "/" + base + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace

bool is_screenshot_key(const core::Message& m) {
  return m.key == platform::vk::kF12 && m.shift && !m.alt && !m.ctrl;
}

void save_screenshot(Engine& e) {
  const graphics::DibSurface& shown = e.graphics.window_buffer;
  std::optional<std::string> dir = platform::user_pictures_dir();
  if (!shown.valid() || !dir || !platform::make_directories(*dir)) {
    std::fprintf(stderr, "zephel: cannot save a screenshot: no pictures folder\n");
    return;
  }
  std::string path = free_name(*dir, game_name(e) + "-" + stamp(e));
  if (platform::write_png(path, shown.view()))
    std::fprintf(stderr, "zephel: screenshot saved to %s\n", path.c_str());
  else
    std::fprintf(stderr, "zephel: cannot write the screenshot %s\n", path.c_str());
}

}  // namespace zephel::shell
