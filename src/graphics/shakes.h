// Screen shakes and the zoom into white: short animations played on the
// window buffer from the display surface. Private to src/graphics.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

namespace kernels {
// dst = src moved by (dx, dy) (> 0 right / down); what src leaves uncovered
// is black. Surfaces of one size, 24-bit; any offset is safe.
void shifted_copy(DibSurface& dst, const DibSurface& src, int dx, int dy);
// Nearest-neighbour stretch of src's rectangle (x, y, w, h) over all of dst,
// then every byte raised by `add` (capped at 255).
void zoom_brighten(DibSurface& dst, const DibSurface& src, int x, int y, int w, int h, int add);
}  // namespace kernels

// quake: random offsets of (r mod 7 - 3) x amplitude every 100 ms.
void run_quake(Engine& e, std::int64_t amplitude, std::int64_t ms);
// quakex / quakey: damped swings along one axis.
void run_swing(Engine& e, std::int64_t amplitude, std::int64_t ms, bool vertical);
// yugami / flushout: zoom into the screen while it whitens, then all white.
void run_flushout(Engine& e, std::int64_t ms);

}  // namespace zephel::graphics
