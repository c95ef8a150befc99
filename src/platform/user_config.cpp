#include "platform/user_config.h"

#include <cstdlib>

namespace zephel::platform {

std::optional<std::string> user_config_file(std::string_view name) {
  std::string dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    dir = std::string(home) + "/.config";
  } else {
    return std::nullopt;
  }
  return dir + "/zephel/" + std::string(name);
}

}  // namespace zephel::platform

namespace zephel::platform {

std::optional<std::string> user_data_dir(std::string_view name) {
  std::string dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    dir = std::string(home) + "/.local/share";
  } else {
    return std::nullopt;
  }
  return dir + "/zephel/" + std::string(name);
}

}  // namespace zephel::platform
