// Gauges (`bar`) and three-digit number displays (`prnum`): set by the
// script, drawn by the compositor over each refreshed rectangle.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/engine.h"
#include "interaction/input_internal.h"
#include "platform/font.h"

namespace zephel::interaction {

namespace {

// In 64 bits: an overlay's far edge (position plus size) may pass the
// integer range.
bool meets(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, const platform::Rect& r) {
  return x0 < std::int64_t{r.x} + r.w && r.x < x1 && y0 < std::int64_t{r.y} + r.h && r.y < y1;
}

int far_edge(int from, std::int64_t size) {
  return static_cast<int>(std::min<std::int64_t>(from + size, std::numeric_limits<int>::max()));
}

platform::Rect gauge_rect(const Gauge& g) { return {g.x, g.y, g.width, g.height}; }

platform::Rect number_rect(const NumberDisplay& d) {
  return {d.x, d.y, static_cast<int>(std::min<std::int64_t>(3 * std::int64_t{d.digit_width}, std::numeric_limits<int>::max())),
          d.height};
}

void fill(graphics::DibSurface& s, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, s.width);
  y1 = std::min(y1, s.height);
  if (x0 >= x1 || y0 >= y1) return;
  // One row of the colour, copied to every row of the area.
  auto n = static_cast<std::size_t>(x1 - x0) * 3;
  std::vector<std::uint8_t> line(n);
  for (std::size_t i = 0; i < n; i += 3) {
    line[i] = static_cast<std::uint8_t>(rgb);
    line[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    line[i + 2] = static_cast<std::uint8_t>(rgb >> 16);
  }
  for (int y = y0; y < y1; ++y) std::memcpy(s.row(y) + x0 * 3, line.data(), n);
}

void draw_gauge(const Gauge& g, graphics::DibSurface& s) {
  if (g.maximum == 0) return;  // nothing sensible to show; no division by zero
  std::int64_t f = static_cast<std::int64_t>(g.value) * g.width / g.maximum;
  if (f <= 0) return;
  fill(s, g.x, g.y, static_cast<int>(std::min<std::int64_t>(g.x + f, s.width)), far_edge(g.y, g.height),
       g.colour);
}

// The digits drawn white on black at three times the size, then reduced
// with the 3 x 3 filter of the glyph renderer to one coverage per pixel.
std::vector<std::uint8_t> number_coverage(const NumberDisplay& d, const std::string& text, int& w,
                                          int& h) {
  w = d.digit_width * static_cast<int>(text.size());
  h = d.height;
  int ww = 3 * w, wh = 3 * h;
  std::vector<std::uint8_t> work(static_cast<std::size_t>(ww) * wh, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    platform::CoverageBitmap glyph;
    if (!platform::rasterize_line(std::string(1, text[i]), wh, glyph)) continue;
    int cell_x = static_cast<int>(i) * 3 * d.digit_width;
    int off_x = cell_x + std::max(0, (3 * d.digit_width - glyph.width) / 2);
    for (int y = 0; y < std::min(glyph.height, wh); ++y)
      for (int x = 0; x < glyph.width; ++x) {
        int tx = off_x + x;
        if (tx < cell_x || tx >= std::min(ww, cell_x + 3 * d.digit_width)) continue;
        work[static_cast<std::size_t>(y) * ww + tx] = glyph.pixels[static_cast<std::size_t>(y) * glyph.width + x];
      }
  }
  std::vector<std::uint8_t> cov(static_cast<std::size_t>(w) * h, 0);
  static const int kWeight[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int sum = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx)
          sum += kWeight[dy][dx] * work[static_cast<std::size_t>(3 * j + dy) * ww + 3 * i + dx];
      cov[static_cast<std::size_t>(j) * w + i] = static_cast<std::uint8_t>(std::min(255, sum / 16));
    }
  return cov;
}

int blend(int dst, int src, int a) { return std::min(255, dst * (255 - a) / 255 + src * a / 255); }

void draw_number(const NumberDisplay& d, graphics::DibSurface& s) {
  if (d.digit_width <= 0 || d.height <= 0) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", d.value);
  // The digits are drawn at three times their size first: a digit larger
  // than the whole surface would take gigabytes for what cannot be shown.
  if (d.digit_width > s.width || d.height > s.height) return;
  int w = 0, h = 0;
  std::vector<std::uint8_t> cov = number_coverage(d, buf, w, h);
  int c[3] = {static_cast<int>(d.colour & 0xFF), static_cast<int>((d.colour >> 8) & 0xFF),
              static_cast<int>((d.colour >> 16) & 0xFF)};
  // Clipped to the surface: a display near an edge must not write past it.
  for (int j = 0; j < h; ++j) {
    int y = d.y + j;
    if (y < 0 || y >= s.height) continue;
    std::uint8_t* row = s.row(y);
    for (int i = 0; i < w; ++i) {
      int x = d.x + i;
      if (x < 0 || x >= s.width) continue;
      int a = cov[static_cast<std::size_t>(j) * w + i];
      if (a == 0) continue;
      for (int k = 0; k < 3; ++k)
        row[x * 3 + k] = static_cast<std::uint8_t>(blend(row[x * 3 + k], c[k], a));
    }
  }
}

}  // namespace

void set_gauge(Engine& e, int n, const Gauge& g) {
  Gauge& old = e.input.gauges[static_cast<std::size_t>(n)];
  if (old.x != -1) mark_dirty(e, gauge_rect(old));
  old = g;
  mark_dirty(e, gauge_rect(g));
}

void set_number_display(Engine& e, int n, const NumberDisplay& d) {
  NumberDisplay& old = e.input.numbers[static_cast<std::size_t>(n)];
  if (old.x != -1) mark_dirty(e, number_rect(old));
  old = d;
  mark_dirty(e, number_rect(d));
}

void clear_gauges(Engine& e) {
  for (Gauge& g : e.input.gauges) g.x = -1;
}

void clear_number_displays(Engine& e) {
  for (NumberDisplay& d : e.input.numbers) d.x = -1;
}

void draw_overlays(Engine& e, graphics::DibSurface& target, const platform::Rect& refresh) {
  for (const Gauge& g : e.input.gauges)
    if (g.x != -1 && meets(g.x, g.y, std::int64_t{g.x} + g.width, std::int64_t{g.y} + g.height, refresh))
      draw_gauge(g, target);
  for (const NumberDisplay& d : e.input.numbers)
    if (d.x != -1 && meets(d.x, d.y, d.x + 4 * std::int64_t{d.digit_width}, std::int64_t{d.y} + d.height, refresh))
      draw_number(d, target);
}

}  // namespace zephel::interaction
