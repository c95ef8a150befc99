// The software drawing kernels of the textures. Textures are 32-bit
// top-down; targets are the engine's 24-bit bottom-up surfaces. Every
// rectangle is cut to both before a pixel is touched.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "direct/direct.h"
#include "direct/row_kernels.h"

namespace zephel::direct {

namespace {

using graphics::DibSurface;

// A copy rectangle cut to the target and the texture: dx, dy, w, h, sx, sy
// after clipping; false when nothing is left.
bool clip_copy(const DibSurface& target, const Texture& t, int& dx, int& dy, int& w, int& h, int& sx, int& sy) {
  if (dx >= target.width || dy >= target.height || sx >= t.width || sy >= t.height) return false;
  // Negative corners on either side shorten the area and move the other.
  auto cut = [](int& d, int& s, int& len) {
    long long over = std::max<long long>({0LL, -static_cast<long long>(d), -static_cast<long long>(s)});
    if (over > len) over = len;
    d = static_cast<int>(d + over);
    s = static_cast<int>(s + over);
    len = static_cast<int>(len - over);
  };
  cut(dx, sx, w);
  cut(dy, sy, h);
  // A corner far to the left or top is still negative here: its distance
  // to the right edge may pass the int range.
  auto to_edge = [](int len, int d, int d_end, int s, int s_end) {
    return static_cast<int>(std::min<long long>({len, static_cast<long long>(d_end) - d, static_cast<long long>(s_end) - s}));
  };
  w = to_edge(w, dx, target.width, sx, t.width);
  h = to_edge(h, dy, target.height, sy, t.height);
  return w > 0 && h > 0;
}

// trunc(d / 255) for |d| <= 255 * 255, without a division or a branch (the
// pixel loops run it three times a pixel).
inline int div255(int d) {
  const int m = d >> 31;
  const int ad = (d ^ m) - m;
  const int q = (ad + 1 + (ad >> 8)) >> 8;
  return (q ^ m) - m;
}

inline int blend_channel(int target, int source, int a, bool add) {
  if (add) return std::min(255, target + div255(source * a));
  return target + div255((source - target) * a);
}

// A pixel of alpha 0 leaves the target as it is by the formula itself, so
// no test is made: random alpha would make it a branch the CPU mispredicts.
inline void blend_pixel(std::uint8_t* p, std::uint32_t s, int alpha, bool add) {
  const int a = alpha == 255 ? static_cast<int>(s >> 24) : div255(static_cast<int>(s >> 24) * alpha);
  p[0] = static_cast<std::uint8_t>(blend_channel(p[0], static_cast<int>(s & 0xFF), a, add));
  p[1] = static_cast<std::uint8_t>(blend_channel(p[1], static_cast<int>((s >> 8) & 0xFF), a, add));
  p[2] = static_cast<std::uint8_t>(blend_channel(p[2], static_cast<int>((s >> 16) & 0xFF), a, add));
}

}  // namespace

void fill(DibSurface& target, int lx, int ly, int rx, int ry, int red, int green, int blue) {
  lx = std::max(lx, 0);
  ly = std::max(ly, 0);
  rx = std::min(rx, target.width);
  ry = std::min(ry, target.height);
  if (lx >= rx || ly >= ry) return;
  const std::uint8_t px[3] = {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                              static_cast<std::uint8_t>(red)};
  for (int y = ly; y < ry; ++y) {
    std::uint8_t* p = target.row(y) + 3 * lx;
    for (int x = lx; x < rx; ++x, p += 3) std::memcpy(p, px, 3);
  }
}

void blt(DibSurface& target, const Texture& t, int dx, int dy, int w, int h, int sx, int sy) {
  if (!clip_copy(target, t, dx, dy, w, h, sx, sy)) return;
  for (int y = 0; y < h; ++y)
    rows::copy(target.row(dy + y) + 3 * dx, t.pixels.data() + static_cast<std::size_t>(sy + y) * t.width + sx, w);
}

void sp(DibSurface& target, const Texture& t, int dx, int dy, int w, int h, int sx, int sy, int alpha, bool add) {
  alpha = std::clamp(alpha, 0, 255);
  if (alpha == 0 || !clip_copy(target, t, dx, dy, w, h, sx, sy)) return;
  for (int y = 0; y < h; ++y)
    rows::blend(target.row(dy + y) + 3 * dx, t.pixels.data() + static_cast<std::size_t>(sy + y) * t.width + sx, w,
                alpha, add);
}

namespace {

long long floor_div(long long a, long long b) {  // b > 0
  return a / b - (a % b < 0);
}

// Narrows [first, end) to the k with lo <= a + k d < hi.
void run_within(long long a, long long d, long long lo, long long hi, long long& first, long long& end) {
  if (d == 0) {
    if (a < lo || a >= hi) end = first;
    return;
  }
  // lo <= a + k d <= hi - 1, divided by d (the bounds swap when it is negative).
  long long from, to;
  if (d > 0) from = -floor_div(a - lo, d), to = floor_div(hi - 1 - a, d);
  else from = -floor_div(hi - 1 - a, -d), to = floor_div(a - lo, -d);
  first = std::max(first, from);
  end = std::min(end, to + 1);
  if (end < first) end = first;
}

}  // namespace

void sp2(DibSurface& target, const Texture& t, int dcx, int dcy, int sx, int sy, int w, int h, double xs, double ys,
         double rot, int alpha, bool add) {
  alpha = std::clamp(alpha, 0, 255);
  if (xs == 0 || ys == 0 || w <= 0 || h <= 0 || alpha == 0 || !std::isfinite(xs) || !std::isfinite(ys) ||
      !std::isfinite(rot))
    return;
  const double th = rot * M_PI / 180.0, c = std::cos(th), s = std::sin(th);
  const double bw = std::fabs(w * xs * c) + std::fabs(h * ys * s), bh = std::fabs(w * xs * s) + std::fabs(h * ys * c);
  const double side_d = std::sqrt(bw * bw + bh * bh) + 2;
  // A square larger than any screen could show is cut to the screen below.
  const long long side = static_cast<long long>(side_d < 1e6 ? side_d : 1e6);  // NaN too
  const long long x0 = std::max<long long>(dcx - side / 2, 0), y0 = std::max<long long>(dcy - side / 2, 0);
  const long long x1 = std::min<long long>(dcx - side / 2 + side, target.width);
  const long long y1 = std::min<long long>(dcy - side / 2 + side, target.height);
  // Inverse mapping in 16.16: a screen offset (ox, oy) from the centre
  // comes from u = (ox c - oy s) / xs + w / 2, v = (ox s + oy c) / ys + h / 2.
  const double k = 65536.0;
  // A step of 2^24 source pixels a pixel is past any texture already; held
  // there (and the row starts likewise), no sum below can overflow.
  auto fixed = [](double v, double most) { return static_cast<long long>(std::clamp(v, -most, most)); };
  const long long du_dx = fixed(c / xs * k, 0x1p40), dv_dx = fixed(s / ys * k, 0x1p40);
  const long long uw = static_cast<long long>(w) << 16, vh = static_cast<long long>(h) << 16;
  // The pixels of a row that map into the area and the texture are one
  // run: u and v move linearly, and each bound cuts off one end, found by
  // division; the run is gathered and blended as a whole row.
  const long long ulo = std::max(0LL, -65536LL * sx), uhi = std::min(uw, 65536LL * (t.width - static_cast<long long>(sx)));
  const long long vlo = std::max(0LL, -65536LL * sy), vhi = std::min(vh, 65536LL * (t.height - static_cast<long long>(sy)));
  constexpr int kChunk = 256;
  std::uint32_t gathered[kChunk];
  for (long long py = y0; py < y1; ++py) {
    const double oy = static_cast<double>(py - dcy), ox0 = static_cast<double>(x0 - dcx);
    const long long u0 = fixed(((ox0 * c - oy * s) / xs + w / 2.0) * k, 0x1p61);
    const long long v0 = fixed(((ox0 * s + oy * c) / ys + h / 2.0) * k, 0x1p61);
    long long first = 0, end = x1 - x0;
    run_within(u0, du_dx, ulo, uhi, first, end);
    run_within(v0, dv_dx, vlo, vhi, first, end);
    std::uint8_t* row = target.row(static_cast<int>(py)) + 3 * x0;
    long long u = u0 + first * du_dx, v = v0 + first * dv_dx;
    for (long long i = first; i < end;) {
      const int n = static_cast<int>(std::min<long long>(kChunk, end - i));
      for (int j = 0; j < n; ++j, u += du_dx, v += dv_dx)
        gathered[j] = t.pixels[static_cast<std::size_t>(sy + (v >> 16)) * t.width + static_cast<std::size_t>(sx + (u >> 16))];
      rows::blend(row + 3 * i, gathered, n, alpha, add);
      i += n;
    }
  }
}

void sp3(DibSurface& target, const Texture& t, const Quad& q, int sx, int sy, int w, int h, int alpha, bool add) {
  alpha = std::clamp(alpha, 0, 255);
  if (w <= 0 || h <= 0 || alpha == 0) return;
  const double dy = std::max(std::abs(static_cast<double>(q.d01y) - q.d00y), std::abs(static_cast<double>(q.d11y) - q.d10y));
  // A flat quadrilateral is one row; a row of no width one point.
  const double t_step = dy > 0 ? 1.0 / (1.5 * dy) : 1.0;
  long long last_x = -1, last_y = -1;
  bool have_last = false;
  for (double tt = 0; tt < 1; tt += t_step) {
    const double lx = q.d00x + tt * (q.d01x - q.d00x), ly = q.d00y + tt * (q.d01y - q.d00y);
    const double rx = q.d10x + tt * (q.d11x - q.d10x), ry = q.d10y + tt * (q.d11y - q.d10y);
    const double span = std::abs(rx - lx);
    const double s_step = span > 0 ? 1.0 / (1.5 * span) : 1.0;
    const long long ty = sy + static_cast<long long>((h - 1) * tt);
    for (double ss = 0; ss < 1; ss += s_step) {
      const auto px = static_cast<long long>(lx + ss * (rx - lx)), py = static_cast<long long>(ly + ss * (ry - ly));
      if (have_last && px == last_x && py == last_y) continue;
      have_last = true;
      last_x = px;
      last_y = py;
      if (px < 0 || py < 0 || px >= target.width || py >= target.height) continue;
      const long long tx = sx + static_cast<long long>((w - 1) * ss);
      if (tx < 0 || ty < 0 || tx >= t.width || ty >= t.height) continue;
      blend_pixel(target.row(static_cast<int>(py)) + 3 * px, t.pixels[static_cast<std::size_t>(ty) * t.width + tx],
                  alpha, add);
    }
  }
}

}  // namespace zephel::direct
