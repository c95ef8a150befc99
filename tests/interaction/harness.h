// Games run inside the test process, so a test can look at the engine's
// state (sprites, the button table, the text layer) after the run; and the
// small pictures the tests give them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel::interaction_tests {

struct Game {
  testkit::TempDir dir;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  int status = -1;
  std::string err;

  // Writes the script (UTF-8, as Shift-JIS 0.txt), runs the whole engine
  // headless over it with `input`, and keeps the engine for inspection.
  int run(std::string_view script, std::string_view input);
  Engine& e() { return *engine; }
};

// A 24-bit BMP file of w x h pixels, colour 0xRRGGBB of each pixel.
std::string bmp(int w, int h, const std::function<std::uint32_t(int x, int y)>& rgb);

}  // namespace zephel::interaction_tests
