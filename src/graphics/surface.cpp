/*
 * Makes picture memory and paints straight into it. A slot is released before a new bitmap is
 * made, and create() asks surface_size_ok before it allocates, so a refused size leaves no bitmap
 * at all. Fill and copy clip first, then reach pixels through row(), which turns a row counted
 * from the top into the bottom-up order of memory.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstring>

namespace zephel::graphics {

bool surface_size_ok(int width, int height, int bit_count) {
  // The sides are bounded before the stride is worked out, so bit_count * width is at most 32 *
  // 32768 and fits an int.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
    return false;
  // 10000 x 10000 at 24 bits passes the side test, but its 30000 * 10000 = 300,000,000 bytes
  // exceed the limit of 268,435,456.
  std::size_t bytes = static_cast<std::size_t>(dib_stride(width, bit_count)) * static_cast<std::size_t>(height);
  return bytes <= kMaxSurfaceBytes;
}

bool DibSurface::create(int w, int h, int bits_per_pixel) {
  clear();
  if (!surface_size_ok(w, h, bits_per_pixel)) return false;
  width = w;
  height = h;
  bit_count = bits_per_pixel;
  stride = dib_stride(w, bits_per_pixel);
  bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
  // Four bytes per entry: 8 bits give 4 << 8 = 1024 bytes, which is 256 entries.
  if (bits_per_pixel <= 8) palette.assign(std::size_t{4} << bits_per_pixel, 0);
  return true;
}

const std::array<std::uint8_t, 65536>& multiply_table() {
  static const std::array<std::uint8_t, 65536> table = [] {
    std::array<std::uint8_t, 65536> t{};
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(a * 256 + b)] = static_cast<std::uint8_t>(a * b / 255);
    return t;
  }();
  return table;
}

void release_image(ImageSlot& slot) {
  slot.surface.clear();
  slot.string_image = false;
  slot.tag.clear();
}

void reset_image(ImageSlot& slot) {
  release_image(slot);
  slot.anim_step = 1;
  slot.cell_count = 1;
  slot.anim_epoch = 0;
  slot.opacity = -1;
  slot.trans_mode = kCopy;
  slot.current_cell = 0;
  slot.interval = 0;
  slot.anim_mode = kAnimLoop;
  slot.cell_intervals.clear();
}

bool create_blank_image(ImageSlot& slot, int width, int height, int bits) {
  release_image(slot);
  return slot.surface.create(width, height, bits);
}

void fill_image_rect(ImageSlot& slot, int left, int top, int right, int bottom, std::uint32_t colour) {
  // Emptied before the checks, so the tag goes even when nothing is painted.
  slot.tag.clear();
  DibSurface& s = slot.surface;
  if (!s.valid() || s.bit_count != 24) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, s.width);
  bottom = std::min(bottom, s.height);
  if (left >= right || top >= bottom) return;
  // Memory order is B,G,R while red is the low byte of the colour: 0x0000FF becomes {0, 0, 255}.
  const std::uint8_t px[3] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                              static_cast<std::uint8_t>(colour)};
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* d = s.row(y) + left * 3;
    for (int x = left; x < right; ++x, d += 3) std::memcpy(d, px, 3);
  }
}

void copy_to_image(ImageSlot& slot, int x, int y, int w, int h, const DibSurface& src, int sx, int sy) {
  DibSurface& d = slot.surface;
  if (!d.valid() || !src.valid() || d.bit_count != 24 || src.bit_count != 24) return;
  // Clip against both pictures, moving the other origin along.
  if (x < 0) { w += x; sx -= x; x = 0; }
  if (y < 0) { h += y; sy -= y; y = 0; }
  // A negative source origin moves the target instead: sx = -5 takes 5 off w and adds 5 to x.
  if (sx < 0) { w += sx; x -= sx; sx = 0; }
  if (sy < 0) { h += sy; y -= sy; sy = 0; }
  w = std::min({w, d.width - x, src.width - sx});
  h = std::min({h, d.height - y, src.height - sy});
  if (w <= 0 || h <= 0) return;
  for (int r = 0; r < h; ++r)
    std::memcpy(d.row(y + r) + x * 3, src.row(sy + r) + sx * 3, static_cast<std::size_t>(w) * 3);
}

int cell_pitch(const ImageSlot& slot) {
  // A count of zero or less is taken as one cell, which keeps the division defined.
  int cells = std::max(slot.cell_count, 1);
  return slot.surface.width / cells;
}

int cell_width(const ImageSlot& slot) {
  int pitch = cell_pitch(slot);
  return slot.trans_mode == kAlpha ? pitch / 2 : pitch;
}

}  // namespace zephel::graphics
