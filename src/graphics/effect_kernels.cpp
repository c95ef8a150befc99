// Pixel loops of the effects and filters. Blending uses the arithmetic form
// of the multiply table (mul255 is equal to it for every pair of bytes) in
// 16-bit lanes, so that the row loops vectorise.
#include "graphics/effect_kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zephel::graphics::kernels {

namespace {

// floor(a * b / 255) for bytes; every intermediate fits 16 bits.
inline std::uint16_t mul(std::uint16_t a, std::uint16_t b) {
  auto x = static_cast<std::uint16_t>(a * b);
  return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8);
}

std::size_t span_bytes(const ClipRect& r) { return static_cast<std::size_t>(r.right - r.left + 1) * 3; }

// One cross-fade row: the bytes of one parity of the span (counted from its
// start) are blended with level `a`, the others keep the work surface's
// bytes, and the whole span goes to both the work surface and the window
// in the same pass, so each byte is read and written once. In the vector
// loops each 16-bit lane holds one wanted byte (low for phase 0, high for
// phase 1), so only those are multiplied.
inline void blend_row_tail(std::uint8_t* __restrict w, std::uint8_t* __restrict win,
                           const std::uint8_t* __restrict now, const std::uint8_t* __restrict old,
                           std::size_t i, std::size_t n, std::uint16_t a, std::size_t phase) {
  const auto b = static_cast<std::uint16_t>(255 - a);
  for (; i < n; ++i) {
    if ((i & 1) == phase) w[i] = static_cast<std::uint8_t>(mul(now[i], a) + mul(old[i], b));
    win[i] = w[i];
  }
}

#if defined(__SSE2__)
std::size_t blend_row_sse2(std::uint8_t* __restrict w, std::uint8_t* __restrict win,
                           const std::uint8_t* __restrict now, const std::uint8_t* __restrict old,
                           std::size_t n, std::uint16_t a, std::size_t phase) {
  const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(255 - a));
  const __m128i one = _mm_set1_epi16(1), low = _mm_set1_epi16(0x00FF);
  const __m128i k257 = _mm_set1_epi16(257);
  auto mul_lanes = [&](__m128i x, __m128i k) {  // floor(x * k / 255) per lane (mul_lanes_avx2)
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, k), one), k257);
  };
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {  // i stays even: lane parity is byte parity
    __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + i));
    __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
    __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    __m128i out;
    if (phase == 0) {
      __m128i v = _mm_add_epi16(mul_lanes(_mm_and_si128(nv, low), va), mul_lanes(_mm_and_si128(ov, low), vb));
      out = _mm_or_si128(v, _mm_andnot_si128(low, wv));
    } else {
      __m128i v = _mm_add_epi16(mul_lanes(_mm_srli_epi16(nv, 8), va), mul_lanes(_mm_srli_epi16(ov, 8), vb));
      out = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_and_si128(low, wv));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i), out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(win + i), out);
  }
  return i;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// floor(x * k / 255) per 16-bit lane.
// floor(p / 255) = ((p + 1) * 257) >> 16 for every product p of two bytes.
[[gnu::target("avx2")]] inline __m256i mul_lanes_avx2(__m256i x, __m256i k) {
  __m256i p = _mm256_add_epi16(_mm256_mullo_epi16(x, k), _mm256_set1_epi16(1));
  return _mm256_mulhi_epu16(p, _mm256_set1_epi16(257));
}

// 32 bytes of one parity blended (Phase is the parity of the lanes' low byte
// being wanted, 0, or the high byte, 1); the others kept from `wv`.
template <int Phase>
[[gnu::target("avx2")]] inline __m256i blend_lanes_avx2(__m256i nv, __m256i ov, __m256i wv, __m256i va, __m256i vb) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  if constexpr (Phase == 0) {
    __m256i v = _mm256_add_epi16(mul_lanes_avx2(_mm256_and_si256(nv, low), va),
                                 mul_lanes_avx2(_mm256_and_si256(ov, low), vb));
    return _mm256_or_si256(v, _mm256_andnot_si256(low, wv));
  } else {
    __m256i v = _mm256_add_epi16(mul_lanes_avx2(_mm256_srli_epi16(nv, 8), va),
                                 mul_lanes_avx2(_mm256_srli_epi16(ov, 8), vb));
    return _mm256_or_si256(_mm256_slli_epi16(v, 8), _mm256_and_si256(low, wv));
  }
}

[[gnu::target("avx2")]] inline __m256i load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2")]] inline void store(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Eight cache lines ahead; past a row's end it is only a hint (the address
// is never read), so it is made as a number.
inline void prefetch_ahead(const std::uint8_t* p) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + 512), _MM_HINT_T0);
}

// 64 bytes a pass, two independent chains, while a whole pass fits.
template <int Phase>
[[gnu::target("avx2")]] std::size_t blend_span_avx2(std::uint8_t* __restrict w, std::uint8_t* __restrict win,
                                                     const std::uint8_t* __restrict now,
                                                     const std::uint8_t* __restrict old, std::size_t n,
                                                     __m256i va, __m256i vb) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    // Three streams are read: the processor's own prefetching alone leaves
    // the loop waiting on them.
    prefetch_ahead(now + i);
    prefetch_ahead(old + i);
    prefetch_ahead(w + i);
    __m256i x = blend_lanes_avx2<Phase>(load(now + i), load(old + i), load(w + i), va, vb);
    __m256i y = blend_lanes_avx2<Phase>(load(now + i + 32), load(old + i + 32), load(w + i + 32), va, vb);
    store(w + i, x);
    store(w + i + 32, y);
    store(win + i, x);
    store(win + i + 32, y);
  }
  for (; i + 32 <= n; i += 32) {
    __m256i x = blend_lanes_avx2<Phase>(load(now + i), load(old + i), load(w + i), va, vb);
    store(w + i, x);
    store(win + i, x);
  }
  return i;
}

// The same with 32 bytes a step, for processors that have AVX2 (chosen when
// the engine starts; the build itself targets plain x86-64).
[[gnu::target("avx2")]] std::size_t blend_row_avx2(std::uint8_t* __restrict w, std::uint8_t* __restrict win,
                                                    const std::uint8_t* __restrict now,
                                                    const std::uint8_t* __restrict old, std::size_t n,
                                                    std::uint16_t a, std::size_t phase) {
  const __m256i va = _mm256_set1_epi16(static_cast<short>(a)), vb = _mm256_set1_epi16(static_cast<short>(255 - a));
  return phase == 0 ? blend_span_avx2<0>(w, win, now, old, n, va, vb) : blend_span_avx2<1>(w, win, now, old, n, va, vb);
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

void blend_row(std::uint8_t* __restrict w, std::uint8_t* __restrict win, const std::uint8_t* __restrict now,
               const std::uint8_t* __restrict old, std::size_t n, std::uint16_t a, std::size_t phase) {
  std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  std::size_t head = (0 - reinterpret_cast<std::uintptr_t>(win)) & 31;
  if (has_avx2() && n >= head + 32) {
    blend_row_tail(w, win, now, old, 0, head, a, phase);
    // Aligned stores; parity is counted from the span's start, lanes from `head`.
    i = head + blend_row_avx2(w + head, win + head, now + head, old + head, n - head, a, phase ^ (head & 1));
    phase ^= i & 1;  // the rest is counted from `i` below
    w += i, win += i, now += i, old += i, n -= i, i = 0;
  }
#endif
#if defined(__SSE2__)
  i += blend_row_sse2(w + i, win + i, now + i, old + i, n - i, a, phase);
#endif
  blend_row_tail(w, win, now, old, i, n, a, phase);
}

}  // namespace

void copy_rect(DibSurface& dst, const DibSurface& src, const ClipRect& r) {
  std::size_t n = span_bytes(r);
  std::size_t x0 = static_cast<std::size_t>(r.left) * 3;
  for (int y = r.top; y <= r.bottom; ++y) std::memcpy(dst.row(y) + x0, src.row(y) + x0, n);
}

void copy_column(DibSurface& dst, const DibSurface& src, int x, int top, int bottom) {
  std::size_t x0 = static_cast<std::size_t>(x) * 3;
  for (int y = top; y <= bottom; ++y) std::memcpy(dst.row(y) + x0, src.row(y) + x0, 3);
}

void copy_row(DibSurface& dst, const DibSurface& src, int y, int left, int right) {
  std::size_t x0 = static_cast<std::size_t>(left) * 3;
  std::memcpy(dst.row(y) + x0, src.row(y) + x0, static_cast<std::size_t>(right - left + 1) * 3);
}

void copy_block(DibSurface& dst, int dx, int dy, const DibSurface& src, int sx, int sy, int w, int h) {
  // Cut against both pictures, moving both origins together.
  int cut = std::max({0, -dx, -sx});
  dx += cut, sx += cut, w -= cut;
  cut = std::max({0, -dy, -sy});
  dy += cut, sy += cut, h -= cut;
  w = std::min({w, dst.width - dx, src.width - sx});
  h = std::min({h, dst.height - dy, src.height - sy});
  if (w <= 0 || h <= 0) return;
  for (int k = 0; k < h; ++k)
    std::memcpy(dst.row(dy + k) + dx * 3, src.row(sy + k) + sx * 3, static_cast<std::size_t>(w) * 3);
}

void cross_fade_step(DibSurface& work, const DibSurface& now, const DibSurface& old, DibSurface& window,
                     const ClipRect& r, int a, int phase) {
  std::size_t n = span_bytes(r);
  std::size_t x0 = static_cast<std::size_t>(r.left) * 3;
  for (int y = r.top; y <= r.bottom; ++y)
    blend_row(work.row(y) + x0, window.row(y) + x0, now.row(y) + x0, old.row(y) + x0, n,
              static_cast<std::uint16_t>(a), static_cast<std::size_t>(phase));
}

void scroll_columns(DibSurface& s, int dx) {
  if (dx == 0 || std::abs(dx) >= s.width) return;
  std::size_t keep = static_cast<std::size_t>(s.width - std::abs(dx)) * 3;
  std::size_t shift = static_cast<std::size_t>(std::abs(dx)) * 3;
  for (int y = 0; y < s.height; ++y) {
    std::uint8_t* row = s.row(y);
    if (dx > 0) {
      std::memmove(row + shift, row, keep);
    } else {
      std::memmove(row, row + shift, keep);
    }
  }
}

void scroll_rows(DibSurface& s, int dy) {
  if (dy == 0 || std::abs(dy) >= s.height) return;
  std::size_t n = static_cast<std::size_t>(s.width) * 3;
  if (dy > 0) {
    for (int y = s.height - 1; y >= dy; --y) std::memcpy(s.row(y), s.row(y - dy), n);
  } else {
    for (int y = 0; y < s.height + dy; ++y) std::memcpy(s.row(y), s.row(y - dy), n);
  }
}

void rule_hard_step(DibSurface& display, const DibSurface& now, DibSurface& rule, const ClipRect& r, int t) {
  for (int y = r.top; y <= r.bottom; ++y) {
    std::uint8_t* d = display.row(y);
    const std::uint8_t* n = now.row(y);
    std::uint8_t* q = rule.row(y);
    for (int x = r.left; x <= r.right; ++x) {
      std::size_t i = static_cast<std::size_t>(x) * 3;
      if (q[i] > t) continue;
      std::memcpy(d + i, n + i, 3);
      q[i] = 255;  // copied once: never looked at again
    }
  }
}

void rule_soft_step(DibSurface& display, const DibSurface& now, const DibSurface& old, const DibSurface& rule,
                    std::uint8_t* done, const ClipRect& r, int t) {
  const std::size_t done_stride = static_cast<std::size_t>(display.width);
  for (int y = r.top; y <= r.bottom; ++y) {
    std::uint8_t* d = display.row(y);
    const std::uint8_t* n = now.row(y);
    const std::uint8_t* o = old.row(y);
    const std::uint8_t* q = rule.row(y);
    std::uint8_t* flag = done + static_cast<std::size_t>(y) * done_stride;
    for (int x = r.left; x <= r.right; ++x) {
      if (flag[x]) continue;
      std::size_t i = static_cast<std::size_t>(x) * 3;
      int level = t - q[i];
      if (level < 0) continue;
      if (level > 254) {
        std::memcpy(d + i, n + i, 3);
        flag[x] = 1;
        continue;
      }
      auto a = static_cast<std::uint16_t>(level), b = static_cast<std::uint16_t>(255 - level);
      for (int c = 0; c < 3; ++c) d[i + c] = static_cast<std::uint8_t>(mul(n[i + c], a) + mul(o[i + c], b));
    }
  }
}

void pixelate(DibSurface& dst, const DibSurface& src, int block) {
  if (block < 1) block = 1;
  const int w = std::min(dst.width, src.width), h = std::min(dst.height, src.height);
  for (int my = 0; my < h; my += block) {  // memory rows, bottom-up
    int rows = std::min(block, h - my);
    for (int mx = 0; mx < w; mx += block) {
      int cols = std::min(block, w - mx);
      const std::uint8_t* c = src.bits.data() + static_cast<std::size_t>(my) * src.stride + mx * 3;
      std::uint8_t px[3] = {c[0], c[1], c[2]};
      for (int k = 0; k < rows; ++k) {
        std::uint8_t* d = dst.bits.data() + static_cast<std::size_t>(my + k) * dst.stride + mx * 3;
        for (int j = 0; j < cols; ++j, d += 3) std::memcpy(d, px, 3);
      }
    }
  }
}

void negate(DibSurface& s, const ClipRect& r) {
  std::size_t n = span_bytes(r);
  for (int y = r.top; y <= r.bottom; ++y) {
    std::uint8_t* p = s.row(y) + r.left * 3;
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
  }
}

void monochrome(DibSurface& s, const ClipRect& r, int tone_red, int tone_green, int tone_blue) {
  const auto tb = static_cast<std::uint16_t>(tone_blue), tg = static_cast<std::uint16_t>(tone_green),
             tr = static_cast<std::uint16_t>(tone_red);
  for (int y = r.top; y <= r.bottom; ++y) {
    std::uint8_t* p = s.row(y) + r.left * 3;
    for (int x = r.left; x <= r.right; ++x, p += 3) {
      auto g = static_cast<std::uint16_t>((p[0] + p[1] + p[2]) / 3);
      p[0] = static_cast<std::uint8_t>(mul(g, tb));
      p[1] = static_cast<std::uint8_t>(mul(g, tg));
      p[2] = static_cast<std::uint8_t>(mul(g, tr));
    }
  }
}

}  // namespace zephel::graphics::kernels
