// The three software routines that put one slot onto a 24-bit surface. They
// never fail: unsupported input (a colour table other than 256 entries, an
// 8-bit `alpha` source, a singular matrix, an empty clip) draws nothing.
#pragma once

#include "graphics/surface.h"

namespace zephel::graphics {

// Inclusive rectangle.
struct ClipRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Draws the source's current cell with its transparency mode and opacity,
// top-left corner at (x, y). The clip defaults to the whole destination and
// is always cut to the screen size and to the destination. A current cell
// beyond the cell count is clamped in the slot.
void draw_image(ImageSlot& src, DibSurface& dst, const ClipRect* clip, int x, int y, int screen_width,
                int screen_height);

enum class Blend { Normal = 0, Add = 1, Subtract = 2 };

// Centre point, scales in percent, rotation in degrees; nearest neighbour
// by inverse mapping in 16.16 fixed point. A scale of 0 draws nothing.
void draw_image_rotated(ImageSlot& src, DibSurface& dst, int cx, int cy, int xscale, int yscale, int rotation,
                        Blend blend);

// A free 2x2 matrix in thousandths around (cx, cy). The source is always
// drawn as an `alpha` picture and the slot's mode becomes `alpha`.
void draw_image_affine(ImageSlot& src, DibSurface& dst, int cx, int cy, int m11, int m12, int m21, int m22);

}  // namespace zephel::graphics
