// Message boxes drawn by the engine over the window buffer.
#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "platform/font.h"

namespace zephel::shell {

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void fill(graphics::DibSurface& s, int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g,
          std::uint8_t b) {
  for (int y = std::max(0, y0); y < std::min(s.height, y0 + h); ++y) {
    std::uint8_t* row = s.row(y);
    for (int x = std::max(0, x0); x < std::min(s.width, x0 + w); ++x) {
      row[x * 3] = b;
      row[x * 3 + 1] = g;
      row[x * 3 + 2] = r;
    }
  }
}

void draw_text(graphics::DibSurface& s, int x0, int y0, const std::string& utf8, int px) {
  platform::CoverageBitmap bm;
  if (!platform::rasterize_line(utf8, px, bm)) return;
  for (int y = 0; y < bm.height; ++y) {
    int sy = y0 + y;
    if (sy < 0 || sy >= s.height) continue;
    std::uint8_t* row = s.row(sy);
    for (int x = 0; x < bm.width; ++x) {
      int sx = x0 + x;
      if (sx < 0 || sx >= s.width) continue;
      int a = bm.pixels[static_cast<std::size_t>(y) * bm.width + x];
      for (int k = 0; k < 3; ++k) row[sx * 3 + k] = static_cast<std::uint8_t>(row[sx * 3 + k] * (255 - a) / 255);
    }
  }
}

// Draws the box over a copy of the window buffer and waits for a click,
// Return, Space or Escape. The game's own frame is put back afterwards.
void show_in_window(Engine& e, const std::string& title, const std::string& text) {
  graphics::DibSurface saved = e.graphics.window_buffer;
  graphics::DibSurface& s = e.graphics.window_buffer;
  std::vector<std::string> lines = split_lines(text);
  const int px = 14, line_h = 18;
  int w = std::min(s.width - 20, 600);
  int h = std::min(s.height - 20, static_cast<int>(lines.size() + 3) * line_h + 30);
  int x0 = (s.width - w) / 2, y0 = (s.height - h) / 2;
  fill(s, x0 - 1, y0 - 1, w + 2, h + 2, 40, 40, 40);
  fill(s, x0, y0, w, h, 240, 240, 240);
  fill(s, x0, y0, w, line_h + 6, 200, 210, 230);
  draw_text(s, x0 + 8, y0 + 3, title, px);
  int y = y0 + line_h + 12;
  for (const std::string& line : lines) {
    if (y + line_h > y0 + h - line_h - 8) break;
    draw_text(s, x0 + 8, y, line, px);
    y += line_h;
  }
  fill(s, x0 + w / 2 - 30, y0 + h - line_h - 10, 60, line_h + 4, 220, 220, 220);
  draw_text(s, x0 + w / 2 - 10, y0 + h - line_h - 8, "OK", px);
  e.graphics.damage = {0, 0, s.width, s.height};
  e.graphics.damaged = true;
  graphics::present(e);
  for (;;) {
    interaction::collect_events(e);
    core::Message m;
    bool done = false;
    while (e.messages.take(m)) {
      if (m.kind == core::MessageKind::LButtonUp || m.kind == core::MessageKind::Close ||
          (m.kind == core::MessageKind::KeyDown &&
           (m.key == platform::vk::kReturn || m.key == platform::vk::kEscape ||
            m.key == platform::vk::kSpace)))
        done = true;
    }
    if (done) break;
    e.platform.sleep_ms(10, platform::WaitFor::Time);
  }
  e.graphics.window_buffer = std::move(saved);
  e.graphics.damage = {0, 0, s.width, s.height};
  e.graphics.damaged = true;
  graphics::present(e);
}

}  // namespace

void message_box(Engine& e, std::string_view title, std::string_view text) {
  std::string t = e.platform.to_utf8(title), body = e.platform.to_utf8(text);
  std::fprintf(stderr, "%s\n%s\n", t.c_str(), body.c_str());
  std::fflush(stderr);
  if (e.platform.headless() || !e.shell.window_open) return;
  show_in_window(e, t, body);
}

}  // namespace zephel::shell
