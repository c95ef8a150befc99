// The pictures LoadImage makes or changes after decoding: colour stripes,
// mask files and the brightness and channel factors.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/error.h"
#include "graphics/image_internal.h"
#include "graphics/image_load.h"

namespace zephel::graphics {

void make_stripes(ImageSlot& slot, const ParsedTag& t) {
  // A size that is not positive (or too large) leaves the slot empty.
  if (!create_blank_image(slot, t.stripe_width, t.stripe_height)) return;
  const int n = static_cast<int>(t.stripe_colours.size());
  const int w = t.stripe_width / n;
  DibSurface& s = slot.surface;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = t.stripe_colours[static_cast<std::size_t>(i)];
    const std::uint8_t px[3] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                static_cast<std::uint8_t>(c >> 16)};
    for (int y = 0; y < s.height; ++y) {
      std::uint8_t* row = s.row(y);
      for (int x = i * w; x < (i + 1) * w; ++x) std::memcpy(row + 3 * x, px, 3);
    }
  }
}

namespace {

// A picture's pixel as B,G,R whatever its depth.
const std::uint8_t* pixel_at(const DibSurface& s, int x, int y) {
  const std::uint8_t* row = s.row(y);
  return s.bit_count == 8 ? s.palette.data() + 4 * row[x] : row + 3 * x;
}

}  // namespace

void apply_mask(Engine& e, ImageSlot& slot, const std::string& mask_name) {
  if (slot.cell_count > 1)
    core::report_error(e, "エラー", "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  if (!slot.has_bitmap()) return;
  const int w = cell_width(slot), h = slot.surface.height;
  DibSurface both;
  if (!both.create(2 * w, h)) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(both.row(y) + 3 * x, pixel_at(slot.surface, x, y), 3);
  ImageSlot mask;
  load_image(e, mask, mask_name);
  if (mask.has_bitmap()) {
    // A mask smaller than the picture covers only its own part; the rest
    // stays opaque.
    const int mw = std::min(w, mask.surface.width), mh = std::min(h, mask.surface.height);
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x) std::memcpy(both.row(y) + 3 * (w + x), pixel_at(mask.surface, x, y), 3);
  }
  // The slot keeps its tag (the games' engine emptied it, so a masked
  // picture was reloaded every time and looked empty to saves and plug-ins).
  std::string tag = std::move(slot.tag);
  reset_image(slot);
  slot.tag = std::move(tag);
  slot.surface = std::move(both);
  slot.trans_mode = kAlpha;
}

void adjust_colours(Engine& e, ImageSlot& slot, const ParsedTag& t) {
  if (!t.has_brightness && !t.has_factors) return;
  if (!slot.has_bitmap()) return;
  DibSurface& s = slot.surface;
  if (t.has_factors && s.colour_count() > 0)
    core::report_error(e, "エラー", "フルカラー画像以外ではフィルタはかけられません");
  if (s.bit_count != 24) return;  // paletted pictures are never touched
  const int w = std::min(cell_width(slot), s.width);
  auto scale = [](std::uint8_t v, int f) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<long long>(v) * f / 255, 0LL, 255LL));
  };
  for (int y = 0; y < s.height; ++y) {
    std::uint8_t* p = s.row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      if (t.has_brightness)
        for (int k = 0; k < 3; ++k) p[k] = scale(p[k], t.brightness);
      if (t.has_factors) {
        p[0] = scale(p[0], t.factor_b);
        p[1] = scale(p[1], t.factor_g);
        p[2] = scale(p[2], t.factor_r);
      }
    }
  }
}

}  // namespace zephel::graphics
