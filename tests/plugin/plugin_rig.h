// Games that use the example plug-ins, run in the test process (which
// exports the plug-in interface as the engine's executable does).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel::plugin_test {

struct GameRun {
  int status = -1;
  std::string err;  // standard error, UTF-8
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;

  std::int32_t num(int n) const { return engine->vars.num[static_cast<std::size_t>(n)]; }
  std::string str(int n) const;
  // 0xRRGGBB of the window (what the player saw last), rows from the top.
  std::uint32_t window(int x, int y) const;
};

// Copies the example plug-in `name` (without .so) into the game folder as
// `as` (default name.so).
void install(const testkit::TempDir& dir, std::string_view name, std::string_view as = {});
std::string example_path(std::string_view name);

// A 320 x 240 game: `define` in the define block, `body` after *start
// (UTF-8), then a short wait and `end`.
void write_game(const testkit::TempDir& dir, std::string_view define, std::string_view body);
GameRun run_game(const testkit::TempDir& dir, bool allow_plugins, const std::string& audio_log = {});

// A 24-bit BMP file of w x h in one colour 0xRRGGBB; cells side by side
// in the colours given.
std::string solid_bmp(int w, int h, std::uint32_t rgb);
std::string cells_bmp(int cell_w, int h, std::initializer_list<std::uint32_t> colours);

}  // namespace zephel::plugin_test
