/*
 * Runs a script through the whole engine on a headless platform inside the test process, and
 * builds BMP pictures in memory for such scripts to load. The platform and the engine stay in Game
 * after the run, so its state can be read until Game is destroyed.
 */
#include "harness.h"

#include <gtest/gtest.h>

namespace zephel::interaction_tests {

int Game::run(std::string_view script, std::string_view input) {
  dir.script(script);
  dir.write("input-events.txt", input);
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  o.input_file = dir.file("input-events.txt");
  platform::HeadlessOptions h;
  h.input_file = o.input_file;
  h.max_ms = o.max_ms;
  std::string error;
  platform = platform::make_headless(h, error);
  EXPECT_TRUE(platform) << error;
  // The engine is not made here, so e() must not be used after a -1.
  if (!platform) return -1;
  // The engine refers to *platform; Game declares platform first, so the engine is destroyed
  // before it.
  engine = std::make_unique<Engine>(*platform, o);
  testing::internal::CaptureStderr();
  status = shell::run_engine(*engine);
  err = testing::internal::GetCapturedStderr();
  return status;
}

std::string bmp(int w, int h, const std::function<std::uint32_t(int x, int y)>& rgb) {
  // Rows are padded to a multiple of 4 bytes: 30 pixels take 90 bytes, stored as 92.
  int stride = (w * 3 + 3) & ~3;
  std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
  std::string b(size, '\0');
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(w), 4);
  put(22, static_cast<std::uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = rgb(x, y);
      // Rows are stored bottom-up, so y 0 goes last; each pixel is blue, green, red.
      std::size_t at = 54 + static_cast<std::size_t>((h - 1 - y) * stride + x * 3);
      b[at] = static_cast<char>(c & 0xFF);
      b[at + 1] = static_cast<char>((c >> 8) & 0xFF);
      b[at + 2] = static_cast<char>((c >> 16) & 0xFF);
    }
  return b;
}

}  // namespace zephel::interaction_tests
