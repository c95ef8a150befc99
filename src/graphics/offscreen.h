// Offscreen drawing helpers: the pixel work behind the commands that paint
// straight onto the display surface or the window. Private to src/graphics.
#pragma once

#include <cstdint>

#include "graphics/draw.h"
#include "graphics/surface.h"

namespace zephel::graphics {

// Every pixel of a 24-bit surface becomes 0xRRGGBB.
void fill_surface(DibSurface& s, std::uint32_t rgb);

// Nearest-neighbour stretch of the source rectangle (sx, sy, sw, sh) onto
// the destination rectangle (dx, dy, dw, dh), both given as origin and size.
// Destination pixels are cut to `clip` (inclusive) and to the destination;
// those whose source pixel lies outside the source picture are left alone.
// Sizes that are not positive draw nothing. The source may be 24-bit or
// paletted; the destination is 24-bit. All positions are worked out in 64
// bits, so any integers are safe.
void stretch_copy(DibSurface& dst, const ClipRect& clip, int dx, int dy, int dw, int dh, const DibSurface& src,
                  int sx, int sy, int sw, int sh);

}  // namespace zephel::graphics
