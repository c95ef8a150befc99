// Row kernels of ZPDBlt and ZPDSp. The vector forms keep four bytes a pixel
// in registers (the target's three bytes widened, the fourth ignored), so
// the source alpha lines up with its colour bytes; each target byte is read
// and written once. They give the scalar forms' bytes exactly: the signed
// division is done as a division of |source - target| * a, which fits 16
// bits, with the sign put back after.
#include "direct/row_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEPHEL_DIRECT_X86 1
#endif

namespace zephel::direct::rows {

namespace {

Level g_cap = Level::kAvx2;

// ---- scalar forms (the tails of the vector rows, and CPUs without them)

// trunc(d / 255) for |d| <= 255 * 255, without a division or a branch.
inline int div255(int d) {
  const int m = d >> 31;
  const int ad = (d ^ m) - m;
  const int q = (ad + 1 + (ad >> 8)) >> 8;
  return (q ^ m) - m;
}

void copy_scalar(std::uint8_t* p, const std::uint32_t* s, int w) {
  if (w <= 0) return;
  // Four bytes a pixel, each store's fourth byte overwritten by the next
  // pixel: one unaligned store instead of three; the last pixel by bytes.
  for (int x = 0; x < w - 1; ++x, p += 3) std::memcpy(p, &s[x], 4);
  const std::uint32_t v = s[w - 1];
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
}

// Specialised so that the pixel loop holds no test of the mode. A pixel of
// alpha 0 leaves the target as it is by the formula itself.
template <bool Add, bool Full>
void blend_scalar(std::uint8_t* __restrict p, const std::uint32_t* __restrict s, int w, int alpha) {
  for (int x = 0; x < w; ++x, p += 3) {
    const std::uint32_t v = s[x];
    const int a = Full ? static_cast<int>(v >> 24) : div255(static_cast<int>(v >> 24) * alpha);
    const int c[3] = {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
    for (int k = 0; k < 3; ++k) {
      const int d = p[k];
      p[k] = static_cast<std::uint8_t>(Add ? std::min(255, d + div255(c[k] * a)) : d + div255((c[k] - d) * a));
    }
  }
}

#if ZEPHEL_DIRECT_X86

bool cpu_has(Level l) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (l > g_cap) return false;
  return l == Level::kSsse3 ? ssse3 : l == Level::kAvx2 ? avx2 : true;
}

// Four texture pixels to twelve target bytes (the last four bytes zero).
#define ZEPHEL_PACK_MASK 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1

// ---- copy

// Each 16-byte store holds 12 wanted bytes; its last 4 land on the next
// pixels, which the next store writes again, so it stops short of the end.
[[gnu::target("ssse3")]] int copy_ssse3(std::uint8_t* p, const std::uint32_t* s, int w, int i) {
  const __m128i pack = _mm_setr_epi8(ZEPHEL_PACK_MASK);
  for (; i + 6 <= w; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 3 * i), _mm_shuffle_epi8(v, pack));
  }
  return i;
}

[[gnu::target("avx2")]] inline __m256i load8(const std::uint32_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Eight pixels a step: packed in each half, then the halves' 12 bytes
// joined; 24 wanted bytes of a 32-byte store.
[[gnu::target("avx2")]] int copy8_avx2(std::uint8_t* p, const std::uint32_t* s, int w, int i) {
  const __m256i pack = _mm256_setr_epi8(ZEPHEL_PACK_MASK, ZEPHEL_PACK_MASK);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  for (; i + 11 <= w; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 3 * i),
                        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(load8(s + i), pack), join));
  return i;
}

[[gnu::target("avx2")]] int copy_avx2(std::uint8_t* p, const std::uint32_t* s, int w) {
  const __m256i pack = _mm256_setr_epi8(ZEPHEL_PACK_MASK, ZEPHEL_PACK_MASK);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  int i = 0;
  // The pixels before the first 32-byte boundary of the row by eight-pixel
  // steps (what they write past it the whole stores write again), so that
  // no whole store splits a cache line. 11 is 1 / 3 modulo 32.
  const int head = static_cast<int>(((0 - reinterpret_cast<std::uintptr_t>(p)) & 31) * 11 & 31);
  if (w < head + 32) return copy8_avx2(p, s, w, 0);
  for (; i < head; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 3 * i),
                        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(load8(s + i), pack), join));
  i = head;
  // Thirty-two pixels in three whole stores: the packed halves' dwords
  // (0, 1, 2 and 4, 5, 6 of each register) moved into place and merged.
  const __m256i r0_0 = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0), r1_0 = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 1);
  const __m256i r1_1 = _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 0), r2_1 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 4);
  const __m256i r2_2 = _mm256_setr_epi32(5, 6, 0, 0, 0, 0, 0, 0), r3_2 = _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6);
  for (; i + 32 <= w; i += 32) {
    const __m256i r0 = _mm256_shuffle_epi8(load8(s + i), pack), r1 = _mm256_shuffle_epi8(load8(s + i + 8), pack);
    const __m256i r2 = _mm256_shuffle_epi8(load8(s + i + 16), pack), r3 = _mm256_shuffle_epi8(load8(s + i + 24), pack);
    __m256i* d = reinterpret_cast<__m256i*>(p + 3 * i);
    _mm256_store_si256(d, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(r0, r0_0),
                                              _mm256_permutevar8x32_epi32(r1, r1_0), 0xC0));
    _mm256_store_si256(d + 1, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(r1, r1_1),
                                                  _mm256_permutevar8x32_epi32(r2, r2_1), 0xF0));
    _mm256_store_si256(d + 2, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(r2, r2_2),
                                                  _mm256_permutevar8x32_epi32(r3, r3_2), 0xFC));
  }
  return copy8_avx2(p, s, w, i);
}

// ---- blend

// floor(x / 255) per 16-bit lane, for x <= 255 * 255.
inline __m128i div255_lanes(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

// Four pixels: t is the widened target, s the texture pixels. The bytes
// are worked on in 16-bit lanes, the even bytes masked and the odd ones
// shifted down, so that nothing but the widening and packing needs the
// shuffle unit.
template <bool Add, bool Full>
[[gnu::target("ssse3")]] inline __m128i blend4(__m128i t, __m128i s, __m128i alpha32) {
  const __m128i even = _mm_set1_epi16(0x00FF);
  __m128i a = _mm_srli_epi32(s, 24);  // each pixel's a in both 16-bit lanes
  if constexpr (!Full) a = div255_lanes(_mm_mullo_epi16(a, alpha32));
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  const __m128i x = Add ? s : _mm_or_si128(_mm_subs_epu8(s, t), _mm_subs_epu8(t, s));
  const __m128i lo = div255_lanes(_mm_mullo_epi16(_mm_and_si128(x, even), a));
  const __m128i hi = div255_lanes(_mm_mullo_epi16(_mm_srli_epi16(x, 8), a));
  const __m128i q = _mm_or_si128(lo, _mm_slli_epi16(hi, 8));  // floor(x * a / 255) per byte
  if constexpr (Add) {
    return _mm_adds_epu8(t, q);
  } else {
    // t + q or t - q: (q ^ below) - below is -q where below is all ones.
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(s, t), s);  // source <= target: step down
    return _mm_add_epi8(t, _mm_sub_epi8(_mm_xor_si128(q, below), below));
  }
}

// Sixteen pixels a step: 48 target bytes in three loads, widened to four
// registers of four pixels, blended and packed back into three stores.
inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

template <bool Add, bool Full>
[[gnu::target("ssse3")]] int blend_ssse3(std::uint8_t* p, const std::uint32_t* s, int w, int alpha) {
  const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i pack = _mm_setr_epi8(ZEPHEL_PACK_MASK);
  const __m128i alpha32 = _mm_set1_epi32(alpha);
  int i = 0;
  for (; i + 16 <= w; i += 16) {
    std::uint8_t* d = p + 3 * i;
    const __m128i d0 = load(d), d1 = load(d + 16), d2 = load(d + 32);
    const __m128i t0 = _mm_shuffle_epi8(d0, widen), t1 = _mm_shuffle_epi8(_mm_alignr_epi8(d1, d0, 12), widen);
    const __m128i t2 = _mm_shuffle_epi8(_mm_alignr_epi8(d2, d1, 8), widen), t3 = _mm_shuffle_epi8(_mm_srli_si128(d2, 4), widen);
    const __m128i q0 = _mm_shuffle_epi8(blend4<Add, Full>(t0, load(s + i), alpha32), pack);
    const __m128i q1 = _mm_shuffle_epi8(blend4<Add, Full>(t1, load(s + i + 4), alpha32), pack);
    const __m128i q2 = _mm_shuffle_epi8(blend4<Add, Full>(t2, load(s + i + 8), alpha32), pack);
    const __m128i q3 = _mm_shuffle_epi8(blend4<Add, Full>(t3, load(s + i + 12), alpha32), pack);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(q0, _mm_slli_si128(q1, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_or_si128(_mm_srli_si128(q1, 4), _mm_slli_si128(q2, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_or_si128(_mm_srli_si128(q2, 8), _mm_slli_si128(q3, 4)));
  }
  return i;
}

// blend4 on eight pixels: the same steps in both 128-bit halves.
[[gnu::target("avx2")]] inline __m256i div255_lanes(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_set1_epi16(257));
}

template <bool Add, bool Full>
[[gnu::target("avx2")]] inline __m256i blend8(__m256i t, __m256i s, __m256i alpha32) {
  const __m256i even = _mm256_set1_epi16(0x00FF);
  __m256i a = _mm256_srli_epi32(s, 24);
  if constexpr (!Full) a = div255_lanes(_mm256_mullo_epi16(a, alpha32));
  a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
  const __m256i x = Add ? s : _mm256_or_si256(_mm256_subs_epu8(s, t), _mm256_subs_epu8(t, s));
  const __m256i lo = div255_lanes(_mm256_mullo_epi16(_mm256_and_si256(x, even), a));
  const __m256i hi = div255_lanes(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), a));
  const __m256i q = _mm256_or_si256(lo, _mm256_slli_epi16(hi, 8));
  if constexpr (Add) {
    return _mm256_adds_epu8(t, q);
  } else {
    const __m256i below = _mm256_cmpeq_epi8(_mm256_min_epu8(s, t), s);
    return _mm256_add_epi8(t, _mm256_sub_epi8(_mm256_xor_si256(q, below), below));
  }
}

// blend_ssse3's step with the blending done eight pixels at a time.
template <bool Add, bool Full>
[[gnu::target("avx2")]] int blend_avx2(std::uint8_t* p, const std::uint32_t* s, int w, int alpha) {
  const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i pack = _mm256_setr_epi8(ZEPHEL_PACK_MASK, ZEPHEL_PACK_MASK);
  const __m256i alpha32 = _mm256_set1_epi32(alpha);
  int i = 0;
  for (; i + 16 <= w; i += 16) {
    std::uint8_t* d = p + 3 * i;
    const __m128i d0 = load(d), d1 = load(d + 16), d2 = load(d + 32);
    const __m128i t0 = _mm_shuffle_epi8(d0, widen), t1 = _mm_shuffle_epi8(_mm_alignr_epi8(d1, d0, 12), widen);
    const __m128i t2 = _mm_shuffle_epi8(_mm_alignr_epi8(d2, d1, 8), widen), t3 = _mm_shuffle_epi8(_mm_srli_si128(d2, 4), widen);
    const __m256i r01 = _mm256_shuffle_epi8(blend8<Add, Full>(_mm256_set_m128i(t1, t0), load8(s + i), alpha32), pack);
    const __m256i r23 = _mm256_shuffle_epi8(blend8<Add, Full>(_mm256_set_m128i(t3, t2), load8(s + i + 8), alpha32), pack);
    const __m128i q0 = _mm256_castsi256_si128(r01), q1 = _mm256_extracti128_si256(r01, 1);
    const __m128i q2 = _mm256_castsi256_si128(r23), q3 = _mm256_extracti128_si256(r23, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(q0, _mm_slli_si128(q1, 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_or_si128(_mm_srli_si128(q1, 4), _mm_slli_si128(q2, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_or_si128(_mm_srli_si128(q2, 8), _mm_slli_si128(q3, 4)));
  }
  return i;
}

#endif  // ZEPHEL_DIRECT_X86

template <bool Add, bool Full>
void blend_mode(std::uint8_t* p, const std::uint32_t* s, int w, int alpha) {
  int i = 0;
#if ZEPHEL_DIRECT_X86
  if (cpu_has(Level::kAvx2)) i = blend_avx2<Add, Full>(p, s, w, alpha);
  else if (cpu_has(Level::kSsse3)) i = blend_ssse3<Add, Full>(p, s, w, alpha);
#endif
  blend_scalar<Add, Full>(p + 3 * i, s + i, w - i, alpha);
}

}  // namespace

void copy(std::uint8_t* p, const std::uint32_t* s, int w) {
  int i = 0;
#if ZEPHEL_DIRECT_X86
  if (cpu_has(Level::kAvx2)) i = copy_avx2(p, s, w);
  if (cpu_has(Level::kSsse3)) i = copy_ssse3(p, s, w, i);
#endif
  copy_scalar(p + 3 * i, s + i, w - i);
}

void blend(std::uint8_t* p, const std::uint32_t* s, int w, int alpha, bool add) {
  if (alpha == 255) (add ? blend_mode<true, true> : blend_mode<false, true>)(p, s, w, alpha);
  else (add ? blend_mode<true, false> : blend_mode<false, false>)(p, s, w, alpha);
}

Level level() {
#if ZEPHEL_DIRECT_X86
  if (cpu_has(Level::kAvx2)) return Level::kAvx2;
  if (cpu_has(Level::kSsse3)) return Level::kSsse3;
#endif
  return Level::kScalar;
}

void cap_level(Level most) { g_cap = most; }

}  // namespace zephel::direct::rows
