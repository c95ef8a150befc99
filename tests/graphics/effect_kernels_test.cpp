// The cross-fade step, bit for bit against plain reference arithmetic, on
// rectangles whose edges fall anywhere in a row: the vector loops' heads
// and tails (where a row's alignment and parity change) are where a fault
// would show.
#include <gtest/gtest.h>

#include <random>

#include "graphics/effect_kernels.h"

namespace zephel::graphics {
namespace {

// Each product is cut to an integer on its own before the two are added, so a sum can fall one
// short: with both bytes 200 and a = 128, 100 + 99 gives 199.
int t(int a, int b) { return a * b / 255; }

// The same seed gives the same bytes, so a failure repeats exactly.
DibSurface surface(int w, int h, std::uint32_t seed) {
  DibSurface s;
  s.create(w, h);
  std::mt19937 rng(seed);
  for (auto& b : s.bits) b = static_cast<std::uint8_t>(rng());
  return s;
}

struct Rect {
  int left, top, right, bottom;
};

// Right and bottom are inclusive: {0, 0, 0, 0} is one pixel, three bytes.
const Rect kRects[] = {
    {0, 0, 99, 9},  {1, 0, 98, 9},  {5, 2, 70, 7}, {11, 1, 12, 3},
    {0, 0, 0, 0},   {33, 4, 99, 9}, {2, 0, 45, 9}, {7, 3, 17, 5},
};

TEST(CrossFadeStep, MatchesTheFormulaOnEveryByte) {
  const int w = 100, h = 10;
  for (const Rect& rect : kRects) {
    for (int a : {1, 2, 127, 128, 254, 255}) {
      for (int phase : {0, 1}) {
        DibSurface now = surface(w, h, 1), old = surface(w, h, 2);
        DibSurface work = surface(w, h, 3), window = surface(w, h, 4);
        // The step writes both surfaces, so their earlier bytes are kept to check what must stay
        // untouched.
        const DibSurface work_before = work, window_before = window;
        ClipRect r{rect.left, rect.top, rect.right, rect.bottom};
        kernels::cross_fade_step(work, now, old, window, r, a, phase);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w * 3; ++x) {
            // x counts bytes, three to a pixel, hence the scaled edges.
            bool inside = y >= r.top && y <= r.bottom && x >= r.left * 3 && x < (r.right + 1) * 3;
            std::uint8_t expect_work = work_before.row(y)[x], expect_window = window_before.row(y)[x];
            if (inside) {
              // The phase counts from the rectangle's left edge, not the row's start: left = 1
              // with phase 0 blends bytes 3, 5, 7.
              if ((x - r.left * 3) % 2 == phase)
                expect_work = static_cast<std::uint8_t>(t(now.row(y)[x], a) + t(old.row(y)[x], 255 - a));
              // The window receives every byte of the rectangle, also those this step left
              // unblended in the work surface.
              expect_window = expect_work;
            }
            ASSERT_EQ(work.row(y)[x], expect_work) << "work x=" << x << " y=" << y << " a=" << a
                                                   << " phase=" << phase << " left=" << r.left;
            ASSERT_EQ(window.row(y)[x], expect_window) << "window x=" << x << " y=" << y << " a=" << a
                                                       << " phase=" << phase << " left=" << r.left;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zephel::graphics
