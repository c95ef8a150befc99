/*
 * Works out per-user paths from the environment and creates none of them on disk. The XDG source
 * is preferred, with a fixed path under HOME as the usual fallback. A value that does not start
 * with a slash counts as unset, so the results are absolute.
 */
#include "platform/user_config.h"

#include <cstdlib>

#include "platform/process.h"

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

std::optional<std::string> user_state_dir(bool explicit_only) {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
    return std::string(xdg) + "/zephel";
  // Stopping before HOME lets a caller tell a directory that was set explicitly from the default
  // one.
  if (explicit_only) return std::nullopt;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/.local/state/zephel";
  return std::nullopt;
}

std::optional<std::string> user_pictures_dir() {
  std::string out, error;
  if (run_program_output({"xdg-user-dir", "PICTURES"}, out, error)) {
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // The tool prints the home folder when no pictures folder is set up.
    const char* home = std::getenv("HOME");
    // With HOME=/home/a, the output `/home/a` is turned down and the result is `/home/a/Pictures`;
    // relative or multi-line output takes the same fallback.
    if (!out.empty() && out[0] == '/' && out.find('\n') == std::string::npos &&
        !(home && out == home))
      return out;
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/Pictures";
  return std::nullopt;
}

}  // namespace zephel::platform

namespace zephel::platform {

std::optional<std::string> user_data_dir(std::string_view name) {
  std::string dir;
  // With XDG_DATA_HOME=data and HOME=/home/a, the relative value is passed over and the name `x`
  // gives `/home/a/.local/share/zephel/x`.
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
