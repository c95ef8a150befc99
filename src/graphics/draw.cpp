// DrawImage: one slot's current cell onto a 24-bit surface, with its colour
// key, alpha mask and opacity. The row kernels below are plain loops over
// bytes in 16-bit arithmetic (equal to the multiply table for every pair of
// bytes) so that the compiler turns them into vector code; the alpha rows
// have their own kernel (draw_alpha.cpp).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/draw.h"
#include "graphics/draw_internal.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace zephel::graphics {

namespace {

using u8 = std::uint8_t;

// ---- row kernels, 24-bit source; n is the pixel count. The sums of two
// products stay below 65536, so 16-bit lanes give the table's values.

inline std::uint16_t mul16(std::uint16_t a, std::uint16_t b) {
  const std::uint16_t x = static_cast<std::uint16_t>(a * b);
  return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8);
}

// Opacity a on every byte.
void row_opacity(u8* __restrict d, const u8* __restrict s, int n, std::uint16_t a) {
  const std::uint16_t ia = static_cast<std::uint16_t>(255 - a);
  for (int i = 0; i < n * 3; ++i) d[i] = static_cast<u8>(mul16(s[i], a) + mul16(d[i], ia));
}

// Colour key: pixels equal to the key in all three bytes are not drawn.
void row_keyed(u8* __restrict d, const u8* __restrict s, int n, const u8 key[3]) {
  for (int i = 0; i < n; ++i, d += 3, s += 3)
    if (s[0] != key[0] || s[1] != key[1] || s[2] != key[2]) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
}

void row_keyed_opacity(u8* __restrict d, const u8* __restrict s, int n, const u8 key[3], std::uint16_t a) {
  const std::uint16_t ia = static_cast<std::uint16_t>(255 - a);
  for (int i = 0; i < n; ++i, d += 3, s += 3)
    if (s[0] != key[0] || s[1] != key[1] || s[2] != key[2])
      for (int k = 0; k < 3; ++k) d[k] = static_cast<u8>(mul16(s[k], a) + mul16(d[k], ia));
}

// 8-bit source read through its colour table; key by index (or none).
void row_paletted(u8* d, const u8* s, int n, const u8* palette, int key, int opacity) {
  for (int i = 0; i < n; ++i, d += 3) {
    if (s[i] == key) continue;
    const u8* c = palette + 4 * s[i];
    if (opacity < 0) {
      d[0] = c[0];
      d[1] = c[1];
      d[2] = c[2];
    } else {
      const std::uint16_t a = static_cast<std::uint16_t>(opacity);
      for (int k = 0; k < 3; ++k) d[k] = static_cast<u8>(mul16(c[k], a) + mul16(d[k], static_cast<std::uint16_t>(255 - a)));
    }
  }
}

// The key of a keyed mode, as three bytes (24-bit) or an index (8-bit);
// -1 / false for none.
bool key_colour(const ImageSlot& src, u8 key[3]) {
  const DibSurface& s = src.surface;
  switch (src.trans_mode) {
    case kLeftUp: std::memcpy(key, s.row(0), 3); return true;
    case kRightUp: std::memcpy(key, s.row(0) + (s.width - 1) * 3, 3); return true;
    case kSelect:
      key[0] = static_cast<u8>(src.key_blue);
      key[1] = static_cast<u8>(src.key_green);
      key[2] = static_cast<u8>(src.key_red);
      return true;
    default: return false;
  }
}

int key_index(const ImageSlot& src) {
  const DibSurface& s = src.surface;
  switch (src.trans_mode) {
    case kLeftUp: return s.row(0)[0];
    case kRightUp: return s.row(0)[s.width - 1];
    case kSelect: return src.key_index;
    default: return -1;
  }
}

}  // namespace

void draw_image(ImageSlot& src, DibSurface& dst, const ClipRect* clip, int x, int y, int screen_width,
                int screen_height) {
  if (!src.has_bitmap() || !dst.valid() || dst.bit_count != 24) return;
  const DibSurface& s = src.surface;
  if (s.bit_count != 24 && s.bit_count != 8) return;
  if (s.colour_count() != 0 && s.colour_count() != 256) return;
  const bool paletted = s.bit_count == 8;
  if (paletted && src.trans_mode == kAlpha) return;

  // The clip is inclusive and never reaches past the screen or the destination.
  ClipRect c = clip ? *clip : ClipRect{0, 0, dst.width - 1, dst.height - 1};
  c.left = std::max(c.left, 0);
  c.top = std::max(c.top, 0);
  c.right = std::min({c.right, screen_width - 1, dst.width - 1});
  c.bottom = std::min({c.bottom, screen_height - 1, dst.height - 1});
  if (c.left > c.right || c.top > c.bottom) return;

  if (src.cell_count < 1) src.cell_count = 1;
  if (src.current_cell >= src.cell_count) src.current_cell = src.cell_count - 1;
  if (src.current_cell < 0) src.current_cell = 0;
  const int w = cell_width(src), h = s.height;
  if (w <= 0) return;
  const int cell_x = src.current_cell * cell_pitch(src);

  // Geometry in 64 bits: positions far off the screen must not wrap.
  std::int64_t dx = x, dy = y, skip_x = 0, skip_y = 0;
  if (dx < c.left) { skip_x = c.left - dx; dx = c.left; }
  if (dy < c.top) { skip_y = c.top - dy; dy = c.top; }
  std::int64_t n = std::min<std::int64_t>(w - skip_x, c.right - dx + 1);
  std::int64_t rows = std::min<std::int64_t>(h - skip_y, c.bottom - dy + 1);
  if (n <= 0 || rows <= 0) return;

  const int bpp = paletted ? 1 : 3;
  const int opacity = std::clamp(src.opacity, -1, 255);
  const std::uint16_t a = static_cast<std::uint16_t>(std::max(opacity, 0));
  u8 key[3];
  const bool keyed = !paletted && key_colour(src, key);
  const int index_key = paletted ? key_index(src) : -1;
  for (std::int64_t r = 0; r < rows; ++r) {
    const u8* sp = s.row(static_cast<int>(skip_y + r)) + (cell_x + skip_x) * bpp;
    u8* dp = dst.row(static_cast<int>(dy + r)) + dx * 3;
    const int count = static_cast<int>(n);
    if (paletted) {
      row_paletted(dp, sp, count, s.palette.data(), index_key, opacity);
    } else if (src.trans_mode == kAlpha) {
      const u8* mp = sp + static_cast<std::ptrdiff_t>(w) * 3;
      const AlphaKind kind = src.string_image ? (opacity < 0 ? AlphaKind::String : AlphaKind::StringOpacity)
                                              : (opacity < 0 ? AlphaKind::Picture : AlphaKind::PictureOpacity);
      alpha_row(dp, sp, mp, count, kind, a);
    } else if (keyed) {
      opacity < 0 ? row_keyed(dp, sp, count, key) : row_keyed_opacity(dp, sp, count, key, a);
    } else {
      opacity < 0 ? static_cast<void>(std::memcpy(dp, sp, static_cast<std::size_t>(count) * 3))
                  : row_opacity(dp, sp, count, a);
    }
  }
}

}  // namespace zephel::graphics
