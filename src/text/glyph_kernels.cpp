// Pixel kernels of story text. Every product of two bytes divided by 255 is
// floor(a * b / 255), the multiply table's value; no floating point.
#include "text/glyph_kernels.h"

#include <algorithm>
#include <cstring>

namespace zephel::text {

namespace {

// Both products are rounded down before they are added, so the result can be one below the exact
// value: screen 200 and colour 200 at a = 128 give 99 + 100 = 199.
inline std::uint8_t blend_channel(std::uint32_t screen, std::uint32_t colour, std::uint32_t a) {
  std::uint32_t v = mul255(screen, 255 - a) + mul255(colour, a);
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// colour * a / 255 for every a, per channel: one colour's products, made
// again only when the colour changes.
struct ColourRamp {
  // The colour the tables were made for. It means nothing until `made` is set: without that flag a
  // first request for black would match the initial value and return unfilled tables.
  Rgb colour{0, 0, 0};
  bool made = false;
  std::uint8_t r[256], g[256], b[256];
};

// The ramp is kept per thread, and the next call with another colour on that thread overwrites it,
// so the returned reference must not be held across such a call.
const ColourRamp& ramp_of(Rgb c) {
  static thread_local ColourRamp ramp;
  if (ramp.made && ramp.colour.r == c.r && ramp.colour.g == c.g && ramp.colour.b == c.b) return ramp;
  for (std::uint32_t a = 0; a < 256; ++a) {
    ramp.r[a] = static_cast<std::uint8_t>(mul255(c.r, a));
    ramp.g[a] = static_cast<std::uint8_t>(mul255(c.g, a));
    ramp.b[a] = static_cast<std::uint8_t>(mul255(c.b, a));
  }
  ramp.colour = c;
  ramp.made = true;
  return ramp;
}

// Like blend_channel, but `colour_part` is the finished product from the ramp, so it must have
// been looked up with the same a.
inline std::uint8_t blend_ramp(std::uint32_t screen, std::uint32_t colour_part, std::uint32_t a) {
  std::uint32_t v = mul255(screen, 255 - a) + colour_part;
  return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// Scales a pixel towards black by the shadow's coverage: 0 leaves it as it is, 255 makes it black,
// and 128 turns 200 into 99.
inline void darken(std::uint8_t* p, std::uint32_t a) {
  p[0] = static_cast<std::uint8_t>(mul255(p[0], 255 - a));
  p[1] = static_cast<std::uint8_t>(mul255(p[1], 255 - a));
  p[2] = static_cast<std::uint8_t>(mul255(p[2], 255 - a));
}

// Row pointers of the text layer for screen row y, or null outside it.
struct LayerRow {
  // Three bytes per pixel in the order blue, green, red, already multiplied by the coverage in
  // `mask`.
  std::uint8_t* colour = nullptr;
  std::uint8_t* mask = nullptr;
  int width = 0;
};

// The empty result has a null mask, which callers test before writing. A colour surface whose
// width differs from the layer's also gives it, since the two rows would not match.
LayerRow layer_row(TextLayer* layer, int y) {
  if (!layer || y < 0 || y >= layer->height || layer->colour.width != layer->width) return {};
  return {layer->colour.row(y), layer->mask.data() + layer->mask_index(0, y), layer->width};
}

// A coverage of 0 is written as well: it clears what an earlier glyph left at this pixel of the
// layer.
inline void write_layer(const LayerRow& lr, int px, std::uint32_t a, Rgb c) {
  if (!lr.mask || px < 0 || px >= lr.width) return;
  lr.mask[px] = static_cast<std::uint8_t>(a);
  std::uint8_t* q = lr.colour + 3 * px;
  q[0] = static_cast<std::uint8_t>(mul255(c.b, a));
  q[1] = static_cast<std::uint8_t>(mul255(c.g, a));
  q[2] = static_cast<std::uint8_t>(mul255(c.r, a));
}

// The shadow of a whole cell at an offset, before the cell itself.
void shadow_pass(graphics::DibSurface& screen, int x, int y, const std::uint8_t* cov, int w, int h) {
  // The part of the cell that lies on the screen. With a 26 wide cell on an 800 wide screen, x =
  // -3 starts at column 3 and x = 790 stops before column 10. A cell wholly outside gives an empty
  // range.
  int i0 = std::max(0, -x), i1 = std::min(w, screen.width - x);
  for (int j = 0; j < h; ++j) {
    int sy = y + j;
    if (sy < 0 || sy >= screen.height) continue;
    std::uint8_t* row = screen.row(sy);
    const std::uint8_t* c = cov + static_cast<std::size_t>(j) * w;
    for (int i = i0; i < i1; ++i)
      if (c[i]) darken(row + 3 * (x + i), c[i]);
  }
}

}  // namespace

// Each output pixel reads its own 3x3 block, so neighbouring pixels share no samples. The weights
// add up to 16: a block full of 255 gives exactly 255, and one with just its middle row set gives
// 2040 / 16 = 127.
void filter_3x3(const std::uint8_t* work, int stride, int glyph_w, int glyph_h, std::uint8_t* coverage) {
  for (int j = 0; j < glyph_h; ++j) {
    const std::uint8_t* r0 = work + static_cast<std::size_t>(3 * j) * stride;
    const std::uint8_t* r1 = r0 + stride;
    const std::uint8_t* r2 = r1 + stride;
    std::uint8_t* out = coverage + static_cast<std::size_t>(j) * glyph_w;
    for (int i = 0; i < glyph_w; ++i) {
      int k = 3 * i;
      unsigned sum = r0[k] + 2u * r0[k + 1] + r0[k + 2] + 2u * r1[k] + 4u * r1[k + 1] + 2u * r1[k + 2] +
                     r2[k] + 2u * r2[k + 1] + r2[k + 2];
      out[i] = static_cast<std::uint8_t>(sum / 16);
    }
  }
}

void blend_glyph(graphics::DibSurface& screen, TextLayer* layer, int x, int y, const std::uint8_t* cov,
                 int glyph_w, int glyph_h, Rgb colour, ShadowRule shadow) {
  // The whole shadow comes before any glyph pixel; darkening afterwards would also dim the parts
  // of the glyph that lie over its own shadow.
  if (shadow.kind == ShadowRule::Distance) shadow_pass(screen, x + shadow.dx, y + shadow.dy, cov, glyph_w, glyph_h);
  // The shadow goes to the screen alone. The layer keeps just coverage and colour, from which
  // blend_text_layer makes the shadow again.
  const bool next = shadow.kind == ShadowRule::NextPixel;
  const int i0 = std::max(0, -x), i1 = std::min(glyph_w, screen.width - x);
  const ColourRamp& ramp = ramp_of(colour);
  for (int j = 0; j < glyph_h; ++j) {
    int sy = y + j;
    if (sy < 0 || sy >= screen.height) continue;
    const std::uint8_t* c = cov + static_cast<std::size_t>(j) * glyph_w;
    std::uint8_t* row = screen.row(sy);
    LayerRow lr = layer_row(layer, sy);
    if (lr.mask) {
      // The layer's part of the row in one go: the mask is the coverage
      // itself, the colour a look-up per channel.
      int l0 = std::max(i0, -x), l1 = std::min(i1, lr.width - x);
      // An empty range must not reach memcpy, where a negative length would turn into a huge
      // unsigned one. Zero coverage is copied too, so the cell replaces what the layer held there.
      if (l1 > l0) {
        std::memcpy(lr.mask + x + l0, c + l0, static_cast<std::size_t>(l1 - l0));
        std::uint8_t* q = lr.colour + 3 * (x + l0);
        for (int i = l0; i < l1; ++i, q += 3) {
          q[0] = ramp.b[c[i]];
          q[1] = ramp.g[c[i]];
          q[2] = ramp.r[c[i]];
        }
      }
    }
    // Left to right matters for the next-pixel shadow: a pixel is darkened by its left neighbour
    // first and then blended with its own coverage, which keeps the shadow under the glyph.
    for (int i = i0; i < i1; ++i) {
      std::uint32_t a = c[i];
      if (a == 0) continue;
      int px = x + i;
      std::uint8_t* p = row + 3 * px;
      // Full coverage gives the same values as the blend below, without the arithmetic: the
      // screen's share is 0 and the next pixel turns black.
      if (a == 255) {
        p[0] = colour.b;
        p[1] = colour.g;
        p[2] = colour.r;
        // The last column of the cell can darken one pixel to the right of it, so a caller that
        // shows the area must count that column in.
        if (next && px + 1 < screen.width) p[3] = p[4] = p[5] = 0;
        continue;
      }
      p[0] = blend_ramp(p[0], ramp.b[a], a);
      p[1] = blend_ramp(p[1], ramp.g[a], a);
      p[2] = blend_ramp(p[2], ramp.r[a], a);
      if (next && px + 1 < screen.width) darken(p + 3, a);
    }
  }
}

// Writes the layer pixel by pixel, before the test for zero coverage, so that empty parts of the
// cell clear the layer as they do in blend_glyph.
void blend_ruby(graphics::DibSurface& screen, TextLayer* layer, int x, int y, const std::uint8_t* cov, int w,
                int h, Rgb colour, bool shadow) {
  const int i0 = std::max(0, -x), i1 = std::min(w, screen.width - x);
  for (int j = 0; j < h; ++j) {
    int sy = y + j;
    if (sy < 0 || sy >= screen.height) continue;
    const std::uint8_t* c = cov + static_cast<std::size_t>(j) * w;
    std::uint8_t* row = screen.row(sy);
    LayerRow lr = layer_row(layer, sy);
    for (int i = i0; i < i1; ++i) {
      std::uint32_t a = c[i];
      int px = x + i;
      write_layer(lr, px, a, colour);
      if (a == 0) continue;
      std::uint8_t* p = row + 3 * px;
      p[0] = blend_channel(p[0], colour.b, a);
      p[1] = blend_channel(p[1], colour.g, a);
      p[2] = blend_channel(p[2], colour.r, a);
      // The threshold keeps faint edge pixels from casting a shadow. The shift gives a quarter
      // whatever the coverage: 200 becomes 50.
      if (shadow && a > 64 && px + 1 < screen.width) {
        p[3] = static_cast<std::uint8_t>(p[3] >> 2);
        p[4] = static_cast<std::uint8_t>(p[4] >> 2);
        p[5] = static_cast<std::uint8_t>(p[5] >> 2);
      }
    }
  }
}

void blend_text_layer(graphics::DibSurface& screen, const TextLayer& layer, int left, int top, int right,
                      int bottom, ShadowRule shadow) {
  // The rectangle is cut to what screen and layer have in common, so the row pointers below stay
  // inside both.
  int w = std::min(screen.width, layer.width), h = std::min(screen.height, layer.height);
  if (layer.colour.width != layer.width || layer.colour.height != layer.height) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, w - 1);
  bottom = std::min(bottom, h - 1);
  if (left > right || top > bottom) return;
  auto mask_at = [&](int x, int y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= layer.width || y >= layer.height) return 0;
    return layer.mask[layer.mask_index(x, y)];
  };
  // Shadows are made for the pixels of the rectangle only, so a pixel
  // outside it, which was not composed afresh, is never darkened twice.
  if (shadow.kind == ShadowRule::Distance) {
    // Works backwards from the screen pixel to the mask pixel whose shadow falls on it. A glyph
    // outside the rectangle can thus still cast its shadow into it.
    for (int y = top; y <= bottom; ++y) {
      std::uint8_t* row = screen.row(y);
      for (int x = left; x <= right; ++x)
        if (std::uint32_t a = mask_at(x - shadow.dx, y - shadow.dy)) darken(row + 3 * x, a);
    }
  }
  const bool next = shadow.kind == ShadowRule::NextPixel;
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* row = screen.row(y);
    const std::uint8_t* mask = layer.mask.data() + layer.mask_index(0, y);
    const std::uint8_t* col = layer.colour.row(y);
    // The pixel left of the rectangle may cast its shadow on the first column; starting from 0
    // would leave a gap there when a part of the text is redrawn.
    std::uint32_t before = left > 0 ? mask[left - 1] : 0;
    for (int x = left; x <= right; ++x) {
      std::uint8_t* p = row + 3 * x;
      if (next && before) darken(p, before);
      std::uint32_t a = mask[x];
      before = a;
      if (a == 0) continue;
      const std::uint8_t* q = col + 3 * x;
      for (int k = 0; k < 3; ++k) {
        // The layer's colour was multiplied by its coverage when it was written; multiplying it
        // here again would make the edges too dark.
        std::uint32_t v = mul255(p[k], 255 - a) + q[k];
        p[k] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
      }
    }
  }
}

// `stride` is the distance between coverage rows and may exceed `w`. Neither the text layer nor a
// shadow is touched.
void blend_coverage(graphics::DibSurface& screen, int x, int y, const std::uint8_t* coverage, int w, int h,
                    int stride, Rgb colour) {
  const int i0 = std::max(0, -x), i1 = std::min(w, screen.width - x);
  for (int j = 0; j < h; ++j) {
    int sy = y + j;
    if (sy < 0 || sy >= screen.height) continue;
    const std::uint8_t* c = coverage + static_cast<std::size_t>(j) * stride;
    std::uint8_t* row = screen.row(sy);
    for (int i = i0; i < i1; ++i) {
      std::uint32_t a = c[i];
      if (a == 0) continue;
      std::uint8_t* p = row + 3 * (x + i);
      p[0] = blend_channel(p[0], colour.b, a);
      p[1] = blend_channel(p[1], colour.g, a);
      p[2] = blend_channel(p[2], colour.r, a);
    }
  }
}

}  // namespace zephel::text
