/*
 * Builds small games on disk, runs them on a headless engine inside the test process and reads
 * back what is left. A test fills a folder with install and write_game, then run_game returns a
 * GameRun holding the exit status, the captured error text and the engine, which stays alive so
 * that variables and window pixels can be looked at afterwards. The bitmaps are made in memory,
 * byte by byte.
 */
#include "plugin_rig.h"

#include <gtest/gtest.h>

#include <filesystem>


namespace zephel::plugin_test {

std::string GameRun::str(int n) const { return testkit::utf8(engine->vars.str[static_cast<std::size_t>(n)]); }

// Puts the stored B,G,R bytes together as 0xRRGGBB: 1E 14 0A gives 0x0A141E.
std::uint32_t GameRun::window(int x, int y) const {
  const graphics::DibSurface& s = engine->graphics.window_buffer;
  const std::uint8_t* p = s.row(y) + 3 * x;
  return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

std::string example_path(std::string_view name) {
  return std::string(ZEPHEL_EXAMPLE_PLUGINS) + "/" + std::string(name) + ".so";
}

// With `as` empty the copy is called name.so. An existing file is replaced, so a plug-in can be
// installed again.
void install(const testkit::TempDir& dir, std::string_view name, std::string_view as) {
  std::string target = dir.file(as.empty() ? std::string(name) + ".so" : std::string(as));
  std::filesystem::copy_file(example_path(name), target, std::filesystem::copy_options::overwrite_existing);
}

// `define` lands before the game command and `body` after *start, so each must hold commands that
// are valid there. The closing wait comes after the body's last drawing and before the end.
void write_game(const testkit::TempDir& dir, std::string_view define, std::string_view body) {
  std::string s = ";mode320\n*define\n";
  s += define;
  s += "\ngame\n*start\n";
  s += body;
  s += "\nwait 1\nend\n";
  dir.script(s);
}

GameRun run_game(const testkit::TempDir& dir, bool allow_plugins, const std::string& audio_log) {
  GameRun r;
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  o.allow_plugins = allow_plugins;
  o.max_ms = 600000;
  o.audio_log = audio_log;
  platform::HeadlessOptions h;
  h.max_ms = o.max_ms;
  std::string error;
  r.platform = platform::make_headless(h, error);
  EXPECT_TRUE(r.platform) << error;
  // The engine takes the platform by reference, so the platform is made first and kept in the same
  // result.
  r.engine = std::make_unique<Engine>(*r.platform, o);
  // Only the run itself is captured; what the test framework prints before or after does not get
  // into err.
  testing::internal::CaptureStderr();
  r.status = shell::run_engine(*r.engine);
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

namespace {

void put32(std::string& s, std::uint32_t v) {
  // Lowest byte first, as BMP headers need: 54 becomes 36 00 00 00.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string cells_bmp(int cell_w, int h, std::initializer_list<std::uint32_t> colours) {
  const int w = cell_w * static_cast<int>(colours.size());
  // Rows are padded to a multiple of 4 bytes: 30 pixels take 90 bytes and a stride of 92.
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  // 54 is the 14-byte file header and the 40-byte info header together; the same number below is
  // where the pixels start.
  put32(s, 54 + stride * h);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, w);
  put32(s, h);
  // One plane and 24 bits a pixel. The explicit length is needed because the string holds zero
  // bytes and would otherwise end after the first.
  s += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) put32(s, 0);
  // All rows are alike, so the bottom-up order of the format makes no difference here.
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (std::uint32_t c : colours)
      for (int x = 0; x < cell_w; ++x) {
        row.push_back(static_cast<char>(c & 0xFF));
        row.push_back(static_cast<char>((c >> 8) & 0xFF));
        row.push_back(static_cast<char>((c >> 16) & 0xFF));
      }
    row.resize(static_cast<std::size_t>(stride), '\0');
    s += row;
  }
  return s;
}

std::string solid_bmp(int w, int h, std::uint32_t rgb) { return cells_bmp(w, h, {rgb}); }

}  // namespace zephel::plugin_test
