// An engine in the test process with the text window ready: screen made,
// text, screen and input state at their reset values, glyphs from a
// synthetic source (each cell a filled box), every drawn cell traced. Skip
// mode is on unless a test turns it off, so waits pass at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel::testrig {

// A glyph that is a solid block: work pixels inside a 2/3 box are lit.
inline void box_glyph(const platform::FontSpec&, std::string_view bytes, platform::GrayCanvas& work, int x,
                      int y) {
  if (bytes.empty() || bytes[0] == ' ') return;
  int x0 = x >= work.width ? 0 : x;  // vertical fonts draw from the right edge
  for (int r = y + work.height / 6; r < y + work.height * 5 / 6 && r < work.height; ++r)
    for (int c = x0 + work.width / 6; c < x0 + work.width * 5 / 6 && c < work.width; ++c)
      if (r >= 0 && c >= 0) work.pixels[static_cast<std::size_t>(r) * work.stride + c] = 255;
}

struct TextRig {
  testkit::TempDir dir;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  std::vector<text::CellTrace> cells;

  // `input` is the text of a headless input file (none when empty).
  explicit TextRig(std::string_view input = {}, int width = 640, int height = 480) {
    platform::HeadlessOptions h;
    if (!input.empty()) {
      dir.write("input.txt", input);
      h.input_file = dir.file("input.txt");
    }
    std::string error;
    platform = platform::make_headless(h, error);
    core::Options o;
    o.headless = true;
    o.game_dir = dir.path();
    o.text_out = dir.file("text-out.txt");
    engine = std::make_unique<Engine>(*platform, o);
    Engine& e = *engine;
    e.shell.screen_width = width;
    e.shell.screen_height = height;
    values::init(e);
    flow::init(e);
    graphics::init(e);
    text::init(e);
    interaction::init(e);
    graphics::create_screen(e);
    graphics::reset(e);
    text::reset(e);
    interaction::reset(e);
    text::open_text_out(e);
    e.text.glyphs.source = box_glyph;
    e.text.glyphs.trace = &cells;
    e.input.skip_mode = true;
  }
  ~TextRig() { text::close_text_out(*engine); }

  Engine& e() { return *engine; }
  std::uint32_t now() { return engine->platform.ticks_ms(); }
  // Shows a line of UTF-8 text (converted to Shift-JIS).
  void show(std::string_view utf8) { text::display_text(*engine, testkit::sjis(utf8)); }
  // The --text-out lines so far.
  std::vector<std::string> segments() {
    std::fflush(engine->text.text_out);
    std::vector<std::string> out;
    std::string all = dir.read("text-out.txt"), line;
    for (char c : all) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line.push_back(c);
      }
    }
    return out;
  }
  // Cells drawn (ruby or not) as "x,y" strings, for compact comparisons.
  std::vector<std::string> positions(bool ruby = false) const {
    std::vector<std::string> out;
    for (const text::CellTrace& c : cells)
      if (c.ruby == ruby) out.push_back(std::to_string(c.x) + "," + std::to_string(c.y));
    return out;
  }
};

}  // namespace zephel::testrig
