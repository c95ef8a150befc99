// Offscreen drawing helpers (see offscreen.h).
#include "graphics/offscreen.h"

#include <algorithm>
#include <cstring>

namespace zephel::graphics {

void fill_surface(DibSurface& s, std::uint32_t rgb) {
  if (!s.valid() || s.bit_count != 24) return;
  const std::uint8_t b = static_cast<std::uint8_t>(rgb), g = static_cast<std::uint8_t>(rgb >> 8),
                     r = static_cast<std::uint8_t>(rgb >> 16);
  // A grey has three equal bytes, so one memset fills the whole buffer, row padding included:
  // 0x808080 writes 0x80 everywhere.
  if (b == g && g == r) {
    std::memset(s.bits.data(), b, s.bits.size());
    return;
  }
  // One row made once, then copied to the others.
  std::uint8_t* first = s.row(0);
  for (int x = 0; x < s.width; ++x) first[3 * x] = b, first[3 * x + 1] = g, first[3 * x + 2] = r;
  const std::size_t n = static_cast<std::size_t>(s.width) * 3;
  for (int y = 1; y < s.height; ++y) std::memcpy(s.row(y), first, n);
}

void stretch_copy(DibSurface& dst, const ClipRect& clip, int dx, int dy, int dw, int dh, const DibSurface& src,
                  int sx, int sy, int sw, int sh) {
  if (!dst.valid() || !src.valid() || dst.bit_count != 24) return;
  // A paletted source needs all 256 entries, because an index byte of up to 255 is used below
  // without a check.
  if (src.bit_count != 24 && (src.bit_count != 8 || src.colour_count() < 256)) return;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  using I = std::int64_t;
  // Edges are inclusive, hence each - 1. Cutting first means the loops visit only pixels that may
  // be written.
  const I left = std::max<I>({I{clip.left}, I{0}, I{dx}});
  const I top = std::max<I>({I{clip.top}, I{0}, I{dy}});
  const I right = std::min<I>({I{clip.right}, I{dst.width} - 1, I{dx} + dw - 1});
  const I bottom = std::min<I>({I{clip.bottom}, I{dst.height} - 1, I{dy} + dh - 1});
  if (left > right || top > bottom) return;
  for (I y = top; y <= bottom; ++y) {
    // Counted from the uncut dy, so clipping does not shift the picture. With dh = 4 and sh = 2,
    // offsets 0 to 3 read source rows 0, 0, 1, 1.
    const I v = I{sy} + (y - dy) * sh / dh;
    if (v < 0 || v >= src.height) continue;
    const std::uint8_t* in = src.row(static_cast<int>(v));
    std::uint8_t* out = dst.row(static_cast<int>(y));
    for (I x = left; x <= right; ++x) {
      const I u = I{sx} + (x - dx) * sw / dw;
      if (u < 0 || u >= src.width) continue;
      // Palette entries are four bytes, the colour in the first three, so either depth gives three
      // bytes to copy.
      const std::uint8_t* p = src.bit_count == 24 ? in + 3 * u : src.palette.data() + 4 * in[u];
      std::memcpy(out + 3 * x, p, 3);
    }
  }
}

}  // namespace zephel::graphics
