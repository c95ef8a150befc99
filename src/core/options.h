// The command line, as the engine sees it.
#pragma once

#include <cstdint>
#include <string>

namespace zephel::core {

struct Options {
  std::string game_dir = ".";
  bool headless = false;
  std::string input_file;
  std::uint32_t auto_click_ms = 0;
  std::uint32_t max_ms = 3600000;
  std::uint32_t max_wall_ms = 0;  // 0: no limit on real time
  std::string screenshot;
  std::string dump_frames;
  std::uint32_t frame_every_ms = 0;  // 0: every presented frame
  std::string text_out;
  std::string audio_log;
  std::string dump_vars;
  bool allow_plugins = false;
  std::string save_dir;  // empty: the game directory
  bool fullscreen = false;
  int scale = 1;
  bool audit = false;
  bool launcher = false;  // no game given and none here: pick one first
  bool self_voicing = false;
  std::string voice_log;  // empty: speak through the desktop's service
  bool check = false;       // `zephel check GAME`: the script's mistakes, not run
  bool json = false;        // with check: findings as JSON
  std::string record_file;  // --record: the session's input is written here
};

}  // namespace zephel::core
