// The pixel rules of story text, free of fonts: the 3x3 filter that turns a
// glyph drawn at three times its size into coverage, and the blends of that
// coverage into a screen surface and the text layer. Private to text/.
#pragma once

#include <cstdint>

#include "graphics/graphics.h"
#include "text/text.h"

namespace zephel::text {

// floor(a * b / 255) for bytes: the multiply table's value, by arithmetic.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {
  std::uint32_t x = a * b;
  return (x + 1 + (x >> 8)) >> 8;
}

struct Rgb {
  std::uint8_t r = 255, g = 255, b = 255;
};

// How a glyph's shadow is made.
struct ShadowRule {
  enum Kind : std::uint8_t { None, NextPixel, Distance } kind = None;
  int dx = 0, dy = 0;  // Distance only
};

// Coverage of a glyph_w x glyph_h cell from its 3x work picture (rows
// top-down, `stride` bytes apart, at least 3*glyph_w x 3*glyph_h):
// a = (p00 + 2p01 + p02 + 2p10 + 4p11 + 2p12 + p20 + 2p21 + p22) / 16.
void filter_3x3(const std::uint8_t* work, int stride, int glyph_w, int glyph_h, std::uint8_t* coverage);

// Blends a cell's coverage (glyph_w x glyph_h, rows top-down) at (x, y) into
// the screen surface and, when `layer` is given, writes the text layer
// (mask := a, colour := colour * a / 255). Every write is clipped to the
// screen and the layer.
void blend_glyph(graphics::DibSurface& screen, TextLayer* layer, int x, int y,
                 const std::uint8_t* coverage, int glyph_w, int glyph_h, Rgb colour, ShadowRule shadow);

// Ruby characters: screen := screen * (255 - a) / 255 + colour * a / 255,
// layer written when given; with `shadow`, a pixel with a > 64 darkens the
// next one to the right to a quarter.
void blend_ruby(graphics::DibSurface& screen, TextLayer* layer, int x, int y,
                const std::uint8_t* coverage, int w, int h, Rgb colour, bool shadow);

// Lays the text layer over the screen inside the inclusive rectangle:
// screen := min(255, screen * (255 - a) / 255 + colour layer) where a != 0,
// re-creating the shadow from the mask.
void blend_text_layer(graphics::DibSurface& screen, const TextLayer& layer, int left, int top, int right,
                      int bottom, ShadowRule shadow);

// Plain coverage blend of one colour (menu text drawn without the layer).
void blend_coverage(graphics::DibSurface& screen, int x, int y, const std::uint8_t* coverage, int w, int h,
                    int stride, Rgb colour);

}  // namespace zephel::text
