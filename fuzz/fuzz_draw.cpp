// The three drawing routines with random slots, places, modes, cells,
// opacities, scales, angles and matrices: nothing is read or written
// outside the pictures.
#include <cstring>

#include "fuzz_common.h"
#include "graphics/draw.h"

using namespace zephel;

namespace {

struct Input {
  const std::uint8_t* p;
  std::size_t n;
  // Joins bytes high first, so 01 02 read as 16 bits gives 258. Once the input runs out it
  // supplies zeros, so short inputs still complete every choice.
  int take(int bits) {
    int v = 0;
    for (int i = 0; i < bits; i += 8) {
      v = v << 8 | (n ? *p : 0);
      if (n) ++p, --n;
    }
    return v;
  }
  int signed16() { return static_cast<std::int16_t>(take(16)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  graphics::ImageSlot src;
  const int w = 1 + in.take(8) % 64, h = 1 + in.take(8) % 64;
  const bool paletted = in.take(8) & 1;
  if (!src.surface.create(w, h, paletted ? 8 : 24)) return 0;
  for (auto& b : src.surface.bits) b = static_cast<std::uint8_t>(in.take(8));
  for (auto& b : src.surface.palette) b = static_cast<std::uint8_t>(in.take(8));
  src.trans_mode = in.take(8) % 5;
  src.string_image = in.take(8) & 1;
  // Gives -1 to 7 cells, while the current cell runs from -2 to 9, so it can be negative or past
  // the count.
  src.cell_count = in.take(8) % 9 - 1;
  src.current_cell = in.take(8) % 12 - 2;
  // Ranges from -2 to 297, overshooting 0 to 255 at both ends.
  src.opacity = in.take(16) % 300 - 2;
  src.key_index = in.take(8);
  graphics::DibSurface dst;
  dst.create(1 + in.take(8) % 80, 1 + in.take(8) % 80);
  // The remainder keeps its sign, giving -199 to 199; dst is at most 80 each way, so the picture
  // can land partly or wholly outside.
  const int x = in.signed16() % 200, y = in.signed16() % 200;
  // The four values are independent, each -99 to 99, and nothing puts them in order.
  graphics::ClipRect clip{in.signed16() % 100, in.signed16() % 100, in.signed16() % 100, in.signed16() % 100};
  switch (in.take(8) % 3) {
    case 0:
      graphics::draw_image(src, dst, (in.take(8) & 1) ? &clip : nullptr, x, y, 1 + in.take(8) % 100, 1 + in.take(8) % 100);
      break;
    case 1:
      // Both values span -999 to 999, zero included.
      graphics::draw_image_rotated(src, dst, x, y, in.signed16() % 1000, in.signed16() % 1000, in.signed16(),
                                   static_cast<graphics::Blend>(in.take(8) % 3));
      break;
    default:
      graphics::draw_image_affine(src, dst, x, y, in.signed16(), in.signed16(), in.signed16(), in.signed16());
  }
  fuzz::touch(dst);
  return 0;
}
