// Runs a game in the test process and keeps every frame the window showed,
// with the virtual time it was shown at, so tests can look at the window at
// chosen moments of an effect. Also BMP fixtures written by code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel::screen_test {

struct Frame {
  std::uint32_t ms = 0;
  std::uint32_t crc = 0;
  graphics::DibSurface picture;
};

struct Run {
  int status = -1;
  std::string err;  // standard error, UTF-8
  std::vector<Frame> frames;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;

  // The frame the window showed at `ms` (the last one presented by then).
  const Frame* at(std::uint32_t ms) const;
  const graphics::DibSurface& display() const { return engine->graphics.display; }
};

// Runs `dir` (its 0.txt and fixtures) headless with the given input file
// text; `setup` runs on the engine before the run starts.
Run run_game(const testkit::TempDir& dir, std::string_view input = {}, bool allow_plugins = false,
             const std::function<void(Engine&)>& setup = {});

// A script (UTF-8) run on a 320 x 240 screen: the header and the define
// block are added, `body` follows *start.
void write_game(const testkit::TempDir& dir, std::string_view define, std::string_view body);

std::uint32_t crc(const graphics::DibSurface& s);
// 0xRRGGBB at (x, y), rows counted from the top.
std::uint32_t pixel(const graphics::DibSurface& s, int x, int y);
// Writes the picture as a PNG beside the test binary (for a failing frame).
std::string keep_png(const graphics::DibSurface& s, const std::string& name);

// A 24-bit BMP file image, rgb(x, y) giving 0xRRGGBB, rows from the top.
std::string bmp(int w, int h, const std::function<std::uint32_t(int x, int y)>& rgb);
// A solid w x h picture.
std::string solid_bmp(int w, int h, std::uint32_t rgb);

}  // namespace zephel::screen_test
