// The per-frame pixel work of the transition effects and the screen
// filters, on 24-bit surfaces of one size (the screen's). Private to
// src/graphics. Rectangles are inclusive and already cut to the surfaces.
#pragma once

#include <cstdint>

#include "graphics/draw.h"
#include "graphics/surface.h"

namespace zephel::graphics::kernels {

// dst = src over the rectangle.
void copy_rect(DibSurface& dst, const DibSurface& src, const ClipRect& r);
// One column x (rows top..bottom) / one row y (columns left..right).
void copy_column(DibSurface& dst, const DibSurface& src, int x, int top, int bottom);
void copy_row(DibSurface& dst, const DibSurface& src, int y, int left, int right);
// A w x h block from (sx, sy) of src to (dx, dy) of dst, cut to both.
void copy_block(DibSurface& dst, int dx, int dy, const DibSurface& src, int sx, int sy, int w, int h);

// One cross-fade step: in every row of the rectangle, every second byte
// counted from the rectangle's left edge, starting with byte `phase`,
// becomes T[now][a] + T[old][255 - a]. The same rows are copied into
// `window` whole, so the window shows the work surface's rectangle.
void cross_fade_step(DibSurface& work, const DibSurface& now, const DibSurface& old, DibSurface& window,
                     const ClipRect& r, int a, int phase);

// Moves the whole picture by dx columns (> 0 right) or dy rows (> 0 down);
// the uncovered strip keeps its old bytes.
void scroll_columns(DibSurface& s, int dx);
void scroll_rows(DibSurface& s, int dy);

// Rule images. The rule value of a pixel is the blue byte of `rule`.
// Hard edge: pixels whose rule value <= t are copied from `now` to
// `display` and their rule value becomes 255.
void rule_hard_step(DibSurface& display, const DibSurface& now, DibSurface& rule, const ClipRect& r, int t);
// Soft edge: d = t - rule; d > 254 copies and marks the pixel done, d < 0
// leaves it, else display = T[now][d] + T[old][255 - d]. `done` holds one
// byte a pixel, rows top-down, `width` a row.
void rule_soft_step(DibSurface& display, const DibSurface& now, const DibSurface& old, const DibSurface& rule,
                    std::uint8_t* done, const ClipRect& r, int t);

// Mosaic over the whole surface: blocks of `block` pixels laid from the
// first pixel in memory (the bottom-left corner, rows upward), each taking
// the colour of its first pixel in memory; blocks at the edges are cut.
void pixelate(DibSurface& dst, const DibSurface& src, int block);

// Screen filters on a rectangle: every byte b -> 255 - b; and monochrome
// g = (b + g + r) / 3, then each channel T[g][tone].
void negate(DibSurface& s, const ClipRect& r);
void monochrome(DibSurface& s, const ClipRect& r, int tone_red, int tone_green, int tone_blue);

}  // namespace zephel::graphics::kernels
