// DrawImageRotated and DrawImageAffine: inverse mapping, nearest neighbour,
// 16.16 fixed point stepped in 64 bits. A destination pixel that maps to the
// same source pixel as the one computed just before it (row order, across
// rows too) gets exactly the colour written there: the blend is not
// recomputed against its own background.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/draw.h"

namespace zephel::graphics {

namespace {

using u8 = std::uint8_t;

// How one source pixel lands on the destination.
struct PixelRule {
  const DibSurface* s = nullptr;
  int cell_x = 0, w = 0;
  bool alpha = false;       // mask in the right half
  bool keyed = false;
  u8 key[3] = {};           // 24-bit key
  int key_index = -1;       // 8-bit key
  int a = 255;              // opacity, 0..255
  Blend blend = Blend::Normal;
  const std::uint8_t* t = nullptr;  // the multiply table

  int mul(int x, int y) const { return t[x * 256 + y]; }

  // The source colour of (px, py) of the cell; false for a key pixel.
  bool colour(int px, int py, u8 out[3], int& mask) const {
    const u8* row = s->row(py);
    if (s->bit_count == 8) {
      int idx = row[cell_x + px];
      if (keyed && idx == key_index) return false;
      std::memcpy(out, s->palette.data() + 4 * idx, 3);
      if (alpha) mask = s->palette[4 * static_cast<std::size_t>(row[cell_x + w + px])];
      return true;
    }
    const u8* p = row + static_cast<std::ptrdiff_t>(cell_x + px) * 3;
    if (keyed && p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) return false;
    std::memcpy(out, p, 3);
    if (alpha) mask = p[static_cast<std::ptrdiff_t>(w) * 3];
    return true;
  }

  // Blends the source colour into d; false when nothing is drawn.
  bool apply(int px, int py, u8* d) const {
    u8 c[3];
    int m = 0;
    if (!colour(px, py, c, m)) return false;
    int cov = a;
    if (alpha) cov = a >= 255 ? 255 - m : mul(255 - m, a);
    for (int k = 0; k < 3; ++k) {
      int v;
      switch (blend) {
        case Blend::Add: v = std::min(255, d[k] + mul(cov, c[k])); break;
        case Blend::Subtract: v = std::max(0, d[k] - mul(cov, c[k])); break;
        default:
          if (!alpha && cov >= 255) v = c[k];
          else v = mul(255 - cov, d[k]) + mul(cov, c[k]);
      }
      d[k] = static_cast<u8>(v);
    }
    return true;
  }
};

// Steps the source coordinate over the destination box; start = source
// coordinate of (x0, y0), then +row_step per pixel and +col_step per row.
struct Mapping {
  int x0, y0, x1, y1;              // inclusive box, already cut
  std::int64_t sx, sy;             // 16.16
  std::int64_t row_dx, row_dy;     // per destination pixel
  std::int64_t col_dx, col_dy;     // per destination row
};

void map_pixels(const PixelRule& rule, DibSurface& dst, const Mapping& m, int h) {
  const std::int64_t lim_x = static_cast<std::int64_t>(rule.w) << 16, lim_y = static_cast<std::int64_t>(h) << 16;
  std::int64_t last_px = -1, last_py = -1;
  bool last_drawn = false;
  u8 last[3] = {};
  std::int64_t row_sx = m.sx, row_sy = m.sy;
  for (int y = m.y0; y <= m.y1; ++y, row_sx += m.col_dx, row_sy += m.col_dy) {
    u8* d = dst.row(y) + static_cast<std::ptrdiff_t>(m.x0) * 3;
    std::int64_t sx = row_sx, sy = row_sy;
    for (int x = m.x0; x <= m.x1; ++x, d += 3, sx += m.row_dx, sy += m.row_dy) {
      if (sx < 0 || sy < 0 || sx >= lim_x || sy >= lim_y) continue;
      const std::int64_t px = sx >> 16, py = sy >> 16;
      if (px == last_px && py == last_py) {
        if (last_drawn) std::memcpy(d, last, 3);
        continue;
      }
      last_px = px;
      last_py = py;
      last_drawn = rule.apply(static_cast<int>(px), static_cast<int>(py), d);
      if (last_drawn) std::memcpy(last, d, 3);
    }
  }
}

// Shared checks; false when nothing can be drawn.
bool prepare(ImageSlot& src, const DibSurface& dst, PixelRule& rule) {
  if (!src.has_bitmap() || !dst.valid() || dst.bit_count != 24) return false;
  const DibSurface& s = src.surface;
  if (s.bit_count != 24 && s.bit_count != 8) return false;
  if (s.colour_count() != 0 && s.colour_count() != 256) return false;
  if (src.cell_count < 1) src.cell_count = 1;
  if (src.current_cell >= src.cell_count) src.current_cell = src.cell_count - 1;
  if (src.current_cell < 0) src.current_cell = 0;
  rule.s = &s;
  rule.w = cell_width(src);
  rule.cell_x = src.current_cell * cell_pitch(src);
  rule.alpha = src.trans_mode == kAlpha;
  rule.a = src.opacity < 0 ? 255 : std::min(src.opacity, 255);
  rule.t = multiply_table().data();
  return rule.w > 0;
}

void cut_box(Mapping& m, std::int64_t cx, std::int64_t cy, std::int64_t ex, std::int64_t ey, const DibSurface& dst) {
  m.x0 = static_cast<int>(std::max<std::int64_t>(cx - ex, 0));
  m.y0 = static_cast<int>(std::max<std::int64_t>(cy - ey, 0));
  m.x1 = static_cast<int>(std::min<std::int64_t>(cx + ex, dst.width - 1));
  m.y1 = static_cast<int>(std::min<std::int64_t>(cy + ey, dst.height - 1));
}

std::int64_t fixed(double v) { return static_cast<std::int64_t>(v * 65536.0); }

}  // namespace

void draw_image_rotated(ImageSlot& src, DibSurface& dst, int cx, int cy, int xscale, int yscale, int rotation,
                        Blend blend) {
  if (xscale == 0 || yscale == 0) return;
  PixelRule rule;
  if (!prepare(src, dst, rule)) return;
  const DibSurface& s = src.surface;
  const int w = rule.w, h = s.height;
  rule.blend = blend;
  if (src.trans_mode == kLeftUp || src.trans_mode == kRightUp || src.trans_mode == kSelect) {
    // The key comes from the current cell's own corner here.
    rule.keyed = true;
    const int kx = src.trans_mode == kRightUp ? rule.cell_x + w - 1 : rule.cell_x;
    if (s.bit_count == 8) {
      rule.key_index = src.trans_mode == kSelect ? src.key_index : s.row(0)[kx];
    } else if (src.trans_mode == kSelect) {
      rule.key[0] = static_cast<u8>(src.key_blue);
      rule.key[1] = static_cast<u8>(src.key_green);
      rule.key[2] = static_cast<u8>(src.key_red);
    } else {
      std::memcpy(rule.key, s.row(0) + static_cast<std::ptrdiff_t>(kx) * 3, 3);
    }
  }

  // The angle is taken in 0..359 and the quarter turns exactly, so -90 and
  // 270 (and every whole turn) give the same pixels.
  int deg = rotation % 360;
  if (deg < 0) deg += 360;
  const double theta = -deg * 0.017453292519943278;
  double cs = std::cos(theta), sn = std::sin(theta);
  if (deg % 90 == 0) {
    static const double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, -1, 0, 1};  // of -deg
    cs = kCos[deg / 90];
    sn = kSin[deg / 90];
  }
  const double kx = xscale == 100 ? 1.0 : 100.0 / xscale, ky = yscale == 100 ? 1.0 : 100.0 / yscale;

  // Products in doubles: scales run to the integer limit.
  const double hh = static_cast<double>(h) * yscale * 0.01, ww = static_cast<double>(w) * xscale * 0.01;
  const std::int64_t r = static_cast<std::int64_t>(0.5 * std::sqrt(hh * hh + ww * ww));
  Mapping m;
  cut_box(m, cx, cy, r, r, dst);
  if (m.x0 > m.x1 || m.y0 > m.y1) return;
  const double ox = static_cast<double>(m.x0) - cx, oy = static_cast<double>(m.y0) - cy;
  m.sx = fixed(ox * cs * kx + oy * sn * kx + w / 2);
  m.sy = fixed(-ox * sn * ky + oy * cs * ky + h / 2);
  m.row_dx = fixed(cs * kx);
  m.row_dy = fixed(-sn * ky);
  m.col_dx = fixed(sn * kx);
  m.col_dy = fixed(cs * ky);
  map_pixels(rule, dst, m, h);
}

void draw_image_affine(ImageSlot& src, DibSurface& dst, int cx, int cy, int m11, int m12, int m21, int m22) {
  const double det = (static_cast<double>(m11) * m22 - static_cast<double>(m12) * m21) * 1e-6;
  if (std::fabs(det) < 0.001) return;
  if (!src.has_bitmap()) return;
  src.trans_mode = kAlpha;
  PixelRule rule;
  if (!prepare(src, dst, rule)) return;
  const int w = rule.w, h = src.surface.height;

  const std::int64_t ex = std::llabs(std::int64_t{w} * m11 / 2000) + 2 + std::llabs(std::int64_t{h} * m12 / 2000);
  const std::int64_t ey = std::llabs(std::int64_t{w} * m21 / 2000) + 2 + std::llabs(std::int64_t{h} * m22 / 2000);
  Mapping m;
  cut_box(m, cx, cy, ex, ey, dst);
  if (m.x0 > m.x1 || m.y0 > m.y1) return;
  // Inverse of (m11 m12; m21 m22) / 1000.
  const double i11 = m22 / 1000.0 / det, i12 = -m12 / 1000.0 / det;
  const double i21 = -m21 / 1000.0 / det, i22 = m11 / 1000.0 / det;
  const double ox = static_cast<double>(m.x0) - cx, oy = static_cast<double>(m.y0) - cy;
  m.sx = fixed(i11 * ox + i12 * oy + w / 2);
  m.sy = fixed(i21 * ox + i22 * oy + h / 2);
  m.row_dx = fixed(i11);
  m.row_dy = fixed(i21);
  m.col_dx = fixed(i12);
  m.col_dy = fixed(i22);
  map_pixels(rule, dst, m, h);
}

}  // namespace zephel::graphics
