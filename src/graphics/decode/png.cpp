// PNG through libpng's simplified reader (errors come back as a return
// value, never a jump out of the engine), laid out the way the PNG support
// library of the games gives it: a 24-bit picture, or with the alpha layout
// each cell as its colour followed by its mask.
#include <cstring>
#include <vector>

#include <png.h>

#include "graphics/decode/decode.h"

namespace zephel::graphics::decode {

bool decode_png(std::string_view bytes, DibSurface& out, bool alpha_layout, int cells) {
  out.clear();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  if (!surface_size_ok(w, h, 32) || (alpha_layout && !surface_size_ok(2 * w, h, 24))) {
    png_image_free(&image);
    return false;
  }
  // 16-bit samples are the picture's colours like 8-bit ones, to be cut to
  // their high byte; libpng would take them as linear light and brighten them.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  if (!out.create(alpha_layout ? 2 * w : w, h, 24)) return false;
  if (cells < 1) cells = 1;
  const int cell = alpha_layout ? w / cells : w;  // columns of one cell's colour
  const int pitch = alpha_layout ? out.width / cells : w;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    std::uint8_t* dst = out.row(y);
    if (!alpha_layout || cell == 0) {
      if (alpha_layout) continue;  // more cells than columns: nothing to lay out
      for (int x = 0; x < w; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
      continue;
    }
    for (int c = 0; c < cells; ++c) {
      for (int i = 0; i < cell; ++i) {
        const std::uint8_t* p = src + 4 * static_cast<std::size_t>(c * cell + i);
        std::uint8_t* colour = dst + 3 * static_cast<std::size_t>(c * pitch + i);
        std::uint8_t* mask = colour + 3 * static_cast<std::size_t>(cell);
        std::memcpy(colour, p, 3);
        mask[0] = mask[1] = mask[2] = static_cast<std::uint8_t>(255 - p[3]);
      }
    }
  }
  return true;
}

}  // namespace zephel::graphics::decode
