/*
 * Runs a prepared game folder inside the test process and collects what its window showed. The
 * folder is filled first, with a script from write_game and pictures from the BMP makers; run_game
 * then builds a headless platform and an engine, records presented frames through an observer and
 * captures standard error during the run. The returned Run owns both objects, so tests can still
 * read the display and the variables afterwards.
 */
#include "screen_harness.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/stop.h"

namespace zephel::screen_test {

// Relies on frames being in time order: with frames at 0, 40 and 90, asking for 50 gives the one
// at 40. The result is null if nothing had been presented yet.
const Frame* Run::at(std::uint32_t ms) const {
  const Frame* found = nullptr;
  for (const Frame& f : frames)
    if (f.ms <= ms) found = &f;
  return found;
}

Run run_game(const testkit::TempDir& dir, std::string_view input, bool allow_plugins,
             const std::function<void(Engine&)>& setup) {
  Run r;
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  o.allow_plugins = allow_plugins;
  o.max_ms = 600000;
  platform::HeadlessOptions h;
  h.max_ms = o.max_ms;
  if (!input.empty()) {
    dir.write("input-events.txt", input);
    h.input_file = dir.file("input-events.txt");
  }
  std::string error;
  r.platform = platform::make_headless(h, error);
  EXPECT_TRUE(r.platform) << error;
  r.engine = std::make_unique<Engine>(*r.platform, o);
  Engine& e = *r.engine;
  e.graphics.screen.frame_observer = [&r](const graphics::DibSurface& w, std::uint32_t ms) {
    // The picture is copied, as later drawing changes the window buffer.
    r.frames.push_back(Frame{ms, crc(w), w});
  };
  if (setup) setup(e);
  testing::internal::CaptureStderr();
  r.status = shell::run_engine(e);
  r.err = testing::internal::GetCapturedStderr();
  // The observer refers to the local r, while the engine lives on in the caller's hands, so it
  // must be removed before returning.
  e.graphics.screen.frame_observer = nullptr;
  return r;
}

void write_game(const testkit::TempDir& dir, std::string_view define, std::string_view body) {
  std::string s = ";mode320\n*define\n";
  s += define;
  s += "\ngame\n*start\n";
  s += body;
  // A last short wait presents what the body left (a run that ends gives
  // no further frame).
  s += "\nwait 1\nend\n";
  dir.script(s);
}

std::uint32_t crc(const graphics::DibSurface& s) {
  return static_cast<std::uint32_t>(
      crc32(0, s.bits.data(), static_cast<uInt>(s.bits.size())));
}

std::uint32_t pixel(const graphics::DibSurface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * 3;
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

std::string keep_png(const graphics::DibSurface& s, const std::string& name) {
  std::string path = name + ".png";
  platform::write_png(path, s.view());
  return path;
}

std::string bmp(int w, int h, const std::function<std::uint32_t(int x, int y)>& rgb) {
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 12 bytes, not 9.
  int stride = (w * 3 + 3) & ~3;
  std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
  std::string out(size, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  put32(34, static_cast<std::uint32_t>(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = rgb(x, y);
      // A positive height in the header means bottom-up rows, so row 0 is stored last.
      std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3;
      out[at] = static_cast<char>(c);
      out[at + 1] = static_cast<char>(c >> 8);
      out[at + 2] = static_cast<char>(c >> 16);
    }
  return out;
}

std::string solid_bmp(int w, int h, std::uint32_t rgb) {
  return bmp(w, h, [rgb](int, int) { return rgb; });
}

}  // namespace zephel::screen_test
