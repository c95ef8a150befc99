// Picture memory: the bitmap every picture is held in, the slot that says how
// it is drawn, and the multiply table all blending goes through. Depends on
// nothing but the standard library (decoders and tools use it without an
// engine).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zephel::graphics {

// Surfaces larger than this are refused by every maker and decoder, so a
// damaged header cannot ask for gigabytes.
constexpr int kMaxSurfaceSide = 32768;
constexpr std::size_t kMaxSurfaceBytes = std::size_t{256} << 20;

// Bytes of one row at a bit depth, padded to 4 bytes.
inline int dib_stride(int width, int bit_count) { return ((bit_count * width + 31) / 32) * 4; }

// Whether a surface of this size may be made.
bool surface_size_ok(int width, int height, int bit_count = 24);

// One device-independent bitmap in Windows DIB layout: rows bottom-up
// (memory row 0 is the bottom row of the picture), each row padded to a
// multiple of 4 bytes; 24-bit pixels are B,G,R. Surfaces are 24-bit, or
// 8-bit with a 256-entry colour table (B,G,R,0 per entry). Plug-ins, effects
// and the platform read the bytes directly, so the layout is fixed.
struct DibSurface {
  int width = 0, height = 0, stride = 0;
  int bit_count = 24;
  std::vector<std::uint8_t> bits;
  std::vector<std::uint8_t> palette;  // 4 bytes per entry; empty for 24-bit

  // A zeroed surface; false (and an empty surface) when the size is refused.
  bool create(int w, int h, int bits_per_pixel = 24);
  void clear() { *this = DibSurface{}; }
  bool valid() const { return width > 0 && height > 0 && !bits.empty(); }
  int colour_count() const { return static_cast<int>(palette.size() / 4); }
  std::size_t image_size() const { return bits.size(); }

  // Row y counted from the top of the picture.
  std::uint8_t* row(int y) { return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride; }
  const std::uint8_t* row(int y) const {
    return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
  }
  platform::PixelView view() const { return {bits.data(), width, height, stride}; }
};

// Transparency modes of a slot.
enum TransMode : int { kLeftUp = 0, kAlpha = 1, kSelect = 2, kCopy = 3, kRightUp = 4 };
// Animation modes.
enum AnimMode : int { kAnimLoop = 0, kAnimStop = 1, kAnimBackAndForth = 2, kAnimNone = 3 };
constexpr int kNeverAdvance = 2147483647;

// A picture with its drawing attributes: the unit every drawing routine
// works on. The slot owns its bitmap; loading replaces it.
struct ImageSlot {
  std::string tag;              // what it was loaded from; empty = no image
  std::uint32_t anim_epoch = 0; // ms of the last cell change (or the load)
  int anim_step = 1;            // +1 / -1 (back and forth)
  int key_red = 0, key_green = 0, key_blue = 0;  // `select` key colour
  int key_index = 0;            // `select` key for paletted pictures
  DibSurface surface;
  bool string_image = false;    // colour half premultiplied on black
  int trans_mode = kCopy;
  int opacity = -1;             // -1 = opaque; else 0..255
  int current_cell = 0;
  int cell_count = 1;
  int interval = 0;             // ms per cell; kNeverAdvance; -1 = per cell
  std::vector<int> cell_intervals;
  int anim_mode = kAnimLoop;

  bool has_bitmap() const { return surface.valid(); }
};

// floor(a * b / 255) for bytes, as a 64 KB table (index a * 256 + b).
const std::array<std::uint8_t, 65536>& multiply_table();
// The same value by arithmetic; equal to the table for every pair of bytes,
// and what the row loops use so that the compiler can vectorise them.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {
  std::uint32_t x = a * b;
  return (x + 1 + (x >> 8)) >> 8;
}

// ---- slot life cycle
// Releases the bitmap and returns every attribute to its default.
void reset_image(ImageSlot& slot);
// Releases the bitmap only: no tag, no string image; other attributes stay.
void release_image(ImageSlot& slot);
// A new zeroed bitmap; a size that is not positive (or too large) leaves the
// slot without one. False then.
bool create_blank_image(ImageSlot& slot, int width, int height, int bits = 24);
// Fills [left,right) x [top,bottom) with 0xBBGGRR (red + green*256 +
// blue*65536), clipped to the picture; the tag is emptied.
void fill_image_rect(ImageSlot& slot, int left, int top, int right, int bottom, std::uint32_t colour);
// Plain rectangle copy from a 24-bit source into a 24-bit slot, clipped to both.
void copy_to_image(ImageSlot& slot, int x, int y, int w, int h, const DibSurface& src, int sx, int sy);
// The visible width of one cell (half the cell pitch in `alpha` mode).
int cell_width(const ImageSlot& slot);
int cell_pitch(const ImageSlot& slot);

}  // namespace zephel::graphics
