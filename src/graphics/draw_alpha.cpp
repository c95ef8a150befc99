// The row kernel of `alpha` pictures, the hot path of every composed
// screen: each byte blends with the mask value of its pixel (the blue byte
// of the mask half). The mask is spread over the three bytes of a pixel by
// byte shuffles, sixteen pixels at a time, and the two products are formed
// in 16-bit lanes, where (x + 1 + (x >> 8)) >> 8 equals the multiply table
// for every pair of bytes. The vector forms are chosen once by what the
// processor offers; the plain loop serves the rest and the row tails, and
// all of them give the same bytes.
#include <cstdint>
#include <cstring>

#include "graphics/draw_internal.h"
#include "graphics/surface.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEPHEL_X86 1
#endif

namespace zephel::graphics {

namespace {

using u8 = std::uint8_t;

__attribute__((always_inline)) inline std::uint16_t mul16(std::uint16_t a, std::uint16_t b) {
  const std::uint16_t x = static_cast<std::uint16_t>(a * b);
  return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8);
}

// One pixel byte: the four forms of the alpha formulas.
__attribute__((always_inline)) inline u8 blend_byte(u8 d, u8 s, u8 m, AlphaKind kind, std::uint16_t a) {
  switch (kind) {
    case AlphaKind::Picture: return static_cast<u8>(mul16(s, 255 - m) + mul16(d, m));
    case AlphaKind::PictureOpacity: {
      const std::uint16_t c = mul16(static_cast<std::uint16_t>(255 - m), a);
      return static_cast<u8>(mul16(s, c) + mul16(d, static_cast<std::uint16_t>(255 - c)));
    }
    case AlphaKind::String: {
      const int v = mul16(d, m) + s;
      return static_cast<u8>(v > 255 ? 255 : v);
    }
    default: {
      const int v = mul16(d, m) + mul16(a, s);
      return static_cast<u8>(v > 255 ? 255 : v);
    }
  }
}

// Inlined into each vector form for its row tail, so that the tail runs in
// the same instruction set (no switch between vector encodings).
__attribute__((always_inline)) inline void plain_loop(u8* d, const u8* s, const u8* m, int n, AlphaKind kind,
                                                      std::uint16_t a) {
  for (int i = 0; i < n; ++i, d += 3, s += 3, m += 3)
    for (int k = 0; k < 3; ++k) d[k] = blend_byte(d[k], s[k], m[0], kind, a);
}

void alpha_row_plain(u8* d, const u8* s, const u8* m, int n, AlphaKind kind, std::uint16_t a) {
  plain_loop(d, s, m, n, kind, a);
}

#ifdef ZEPHEL_X86

// Shuffles that spread the mask bytes 0, 3, 6 ... of a 16-byte load over
// the three bytes of each pixel. Output block k of a run of 16 pixels (48
// bytes) loads the mask from byte {0, 15, 30}[k] and uses pattern k.
alignas(16) const u8 kSpread[3][16] = {
    {0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15},
    {0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15},
    {0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15},
};
constexpr int kSpreadFrom[3] = {0, 15, 30};

// ---- 128-bit lanes (SSSE3)

__attribute__((target("ssse3"))) inline __m128i mul_lanes(__m128i x, __m128i y) {
  __m128i p = _mm_mullo_epi16(x, y);
  p = _mm_add_epi16(p, _mm_add_epi16(_mm_set1_epi16(1), _mm_srli_epi16(p, 8)));
  return _mm_srli_epi16(p, 8);
}

// 8 bytes in 16-bit lanes of each operand.
template <AlphaKind kind>
__attribute__((target("ssse3"))) inline __m128i blend_lanes(__m128i d, __m128i s, __m128i m, __m128i a) {
  const __m128i full = _mm_set1_epi16(255);
  switch (kind) {
    case AlphaKind::Picture: return _mm_add_epi16(mul_lanes(s, _mm_sub_epi16(full, m)), mul_lanes(d, m));
    case AlphaKind::PictureOpacity: {
      const __m128i c = mul_lanes(_mm_sub_epi16(full, m), a);
      return _mm_add_epi16(mul_lanes(s, c), mul_lanes(d, _mm_sub_epi16(full, c)));
    }
    case AlphaKind::String: return _mm_add_epi16(mul_lanes(d, m), s);
    default: return _mm_add_epi16(mul_lanes(d, m), mul_lanes(a, s));
  }
}

template <AlphaKind kind>
__attribute__((target("ssse3"))) int alpha_rows_ssse3(u8* d, const u8* s, const u8* m, int n, std::uint16_t a16) {
  const __m128i zero = _mm_setzero_si128(), a = _mm_set1_epi16(static_cast<short>(a16));
  const __m128i spread[3] = {_mm_load_si128(reinterpret_cast<const __m128i*>(kSpread[0])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread[1])),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread[2]))};
  int i = 0;
  for (; i + 16 <= n; i += 16, d += 48, s += 48, m += 48) {
    for (int k = 0; k < 3; ++k) {
      const __m128i mk = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + kSpreadFrom[k])), spread[k]);
      const __m128i sk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
      __m128i* dp = reinterpret_cast<__m128i*>(d + 16 * k);
      const __m128i dk = _mm_loadu_si128(dp);
      const __m128i lo = blend_lanes<kind>(_mm_unpacklo_epi8(dk, zero), _mm_unpacklo_epi8(sk, zero),
                                           _mm_unpacklo_epi8(mk, zero), a);
      const __m128i hi = blend_lanes<kind>(_mm_unpackhi_epi8(dk, zero), _mm_unpackhi_epi8(sk, zero),
                                           _mm_unpackhi_epi8(mk, zero), a);
      _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));  // saturates the string sums at 255
    }
  }
  return i;
}

__attribute__((target("ssse3"))) void alpha_row_ssse3(u8* d, const u8* s, const u8* m, int n, AlphaKind kind,
                                                       std::uint16_t a) {
  int done = 0;
  switch (kind) {
    case AlphaKind::Picture: done = alpha_rows_ssse3<AlphaKind::Picture>(d, s, m, n, a); break;
    case AlphaKind::PictureOpacity: done = alpha_rows_ssse3<AlphaKind::PictureOpacity>(d, s, m, n, a); break;
    case AlphaKind::String: done = alpha_rows_ssse3<AlphaKind::String>(d, s, m, n, a); break;
    case AlphaKind::StringOpacity: done = alpha_rows_ssse3<AlphaKind::StringOpacity>(d, s, m, n, a); break;
  }
  plain_loop(d + 3 * done, s + 3 * done, m + 3 * done, n - done, kind, a);
}

// ---- 256-bit (AVX2): two blocks of 16 bytes a vector, 32 pixels a step

__attribute__((target("avx2"))) inline __m256i mul_lanes256(__m256i x, __m256i y) {
  __m256i p = _mm256_mullo_epi16(x, y);
  p = _mm256_add_epi16(p, _mm256_add_epi16(_mm256_set1_epi16(1), _mm256_srli_epi16(p, 8)));
  return _mm256_srli_epi16(p, 8);
}

template <AlphaKind kind>
__attribute__((target("avx2"))) inline __m256i blend_lanes256(__m256i d, __m256i s, __m256i m, __m256i a) {
  const __m256i full = _mm256_set1_epi16(255);
  switch (kind) {
    case AlphaKind::Picture: return _mm256_add_epi16(mul_lanes256(s, _mm256_sub_epi16(full, m)), mul_lanes256(d, m));
    case AlphaKind::PictureOpacity: {
      const __m256i c = mul_lanes256(_mm256_sub_epi16(full, m), a);
      return _mm256_add_epi16(mul_lanes256(s, c), mul_lanes256(d, _mm256_sub_epi16(full, c)));
    }
    case AlphaKind::String: return _mm256_add_epi16(mul_lanes256(d, m), s);
    default: return _mm256_add_epi16(mul_lanes256(d, m), mul_lanes256(a, s));
  }
}

__attribute__((target("avx2"))) inline __m256i load_pair(const u8* lo, const u8* hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

// One vector of 32 bytes: blocks 2v and 2v + 1 of a run of 32 pixels.
template <AlphaKind kind, int v>
__attribute__((target("avx2"))) inline void blend_vector(u8* d, const u8* s, const u8* m, __m256i spread, __m256i a) {
  constexpr int b0 = 2 * v, b1 = 2 * v + 1;
  constexpr int m0 = 48 * (b0 / 3) + kSpreadFrom[b0 % 3], m1 = 48 * (b1 / 3) + kSpreadFrom[b1 % 3];
  const __m256i zero = _mm256_setzero_si256();
  const __m256i mv = _mm256_shuffle_epi8(load_pair(m + m0, m + m1), spread);
  const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * v));
  __m256i* dp = reinterpret_cast<__m256i*>(d + 32 * v);
  const __m256i dv = _mm256_loadu_si256(dp);
  const __m256i lo = blend_lanes256<kind>(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero),
                                          _mm256_unpacklo_epi8(mv, zero), a);
  const __m256i hi = blend_lanes256<kind>(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero),
                                          _mm256_unpackhi_epi8(mv, zero), a);
  _mm256_storeu_si256(dp, _mm256_packus_epi16(lo, hi));
}

template <AlphaKind kind>
__attribute__((target("avx2"))) int alpha_rows_avx2(u8* d, const u8* s, const u8* m, int n, std::uint16_t a16) {
  const __m256i a = _mm256_set1_epi16(static_cast<short>(a16));
  const __m256i p0 = load_pair(kSpread[0], kSpread[1]), p1 = load_pair(kSpread[2], kSpread[0]),
                p2 = load_pair(kSpread[1], kSpread[2]);
  int i = 0;
  for (; i + 32 <= n; i += 32, d += 96, s += 96, m += 96) {
    blend_vector<kind, 0>(d, s, m, p0, a);
    blend_vector<kind, 1>(d, s, m, p1, a);
    blend_vector<kind, 2>(d, s, m, p2, a);
  }
  return i;
}

__attribute__((target("avx2"))) void alpha_row_avx2(u8* d, const u8* s, const u8* m, int n, AlphaKind kind,
                                                     std::uint16_t a) {
  int done = 0;
  switch (kind) {
    case AlphaKind::Picture: done = alpha_rows_avx2<AlphaKind::Picture>(d, s, m, n, a); break;
    case AlphaKind::PictureOpacity: done = alpha_rows_avx2<AlphaKind::PictureOpacity>(d, s, m, n, a); break;
    case AlphaKind::String: done = alpha_rows_avx2<AlphaKind::String>(d, s, m, n, a); break;
    case AlphaKind::StringOpacity: done = alpha_rows_avx2<AlphaKind::StringOpacity>(d, s, m, n, a); break;
  }
  plain_loop(d + 3 * done, s + 3 * done, m + 3 * done, n - done, kind, a);
}

using RowKernel = void (*)(u8*, const u8*, const u8*, int, AlphaKind, std::uint16_t);

RowKernel pick_kernel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return alpha_row_avx2;
  if (__builtin_cpu_supports("ssse3")) return alpha_row_ssse3;
  return alpha_row_plain;
}

#endif

}  // namespace

void alpha_row(u8* d, const u8* s, const u8* m, int n, AlphaKind kind, std::uint16_t a) {
#ifdef ZEPHEL_X86
  static const RowKernel kernel = pick_kernel();
  kernel(d, s, m, n, kind, a);
#else
  alpha_row_plain(d, s, m, n, kind, a);
#endif
}

void alpha_row_reference(u8* d, const u8* s, const u8* m, int n, AlphaKind kind, std::uint16_t a) {
  alpha_row_plain(d, s, m, n, kind, a);
}

}  // namespace zephel::graphics
