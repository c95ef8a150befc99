// LZSS as the archives pack bitmaps: bits most significant first; a 1 bit
// and 8 bits give a literal; a 0 bit, 8 bits of window position and 4 bits
// of length code give a copy of 2..17 bytes from a 256-byte ring window
// whose write position starts at 239. The ring is never kept: its byte at
// a position is the output byte that was last written there, so copies read
// straight from the output, and positions not yet written hold the fresh
// window (spaces in 0..238, zeros in 239..255). Each decode starts fresh, so
// an entry decodes the same whatever was decoded before it.
#include <algorithm>
#include <cstring>

#include "archive/formats.h"
#include "core/bytes.h"

namespace zephel::archive {

namespace {

constexpr int kStart = 239;

std::uint8_t fresh_window(std::int64_t q) {
  // q < 0 is a position before the first output byte.
  return ((q + kStart) & 255) < kStart ? 0x20 : 0x00;
}

}  // namespace

std::size_t lzss_decode(std::string_view stored, std::uint8_t* out, std::size_t capacity) {
  core::BitReader br(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
  std::size_t o = 0;
  std::uint32_t v = 0;
  while (o < capacity) {
    if (!br.bits(1, v)) break;
    if (v) {
      if (!br.bits(8, v)) break;
      out[o++] = static_cast<std::uint8_t>(v);
      continue;
    }
    if (!br.bits(12, v)) break;
    const std::uint32_t p = v >> 4;
    const std::size_t len = std::min<std::size_t>((v & 15) + 2, capacity - o);
    // Distance back to the output byte that sits at window position p.
    std::size_t d = (o + kStart - p) & 255;
    if (d == 0) d = 256;
    std::size_t k = 0;
    for (; k < len && o < d; ++k, ++o) out[o] = fresh_window(static_cast<std::int64_t>(o) - static_cast<std::int64_t>(d));
    for (; k < len; ++k, ++o) out[o] = out[o - d];  // may overlap what it writes
  }
  return o;
}

std::uint64_t lzss_max_output(std::uint64_t stored_size) {
  // References pay best: 13 bits for 17 bytes; the bits left over can
  // hold one 9-bit literal at most.
  const std::uint64_t bits = stored_size * 8, refs = bits / 13;
  return refs * 17 + (bits - refs * 13 >= 9 ? 1 : 0);
}

std::string lzss_decode_sized(std::string_view stored, std::uint32_t unpacked_size) {
  // A claim beyond what the stream can yield is no reason to reserve it:
  // such an entry is decoded to what its stream holds.
  const std::uint64_t bound = lzss_max_output(stored.size());
  std::string out(static_cast<std::size_t>(std::min<std::uint64_t>(unpacked_size, bound)), '\0');
  const std::size_t got = lzss_decode(stored, reinterpret_cast<std::uint8_t*>(out.data()), out.size());
  if (unpacked_size > bound) out.resize(got);
  return out;
}

std::string lzss_decode_all(std::string_view stored) {
  std::string out(static_cast<std::size_t>(lzss_max_output(stored.size())), '\0');
  out.resize(lzss_decode(stored, reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
  return out;
}

std::string lzss_encode(std::string_view data) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(data.data());
  const std::size_t n = data.size();
  auto at = [&](std::int64_t q) { return q >= 0 ? in[q] : fresh_window(q); };
  core::BitWriter w;
  std::size_t o = 0;
  while (o < n) {
    std::size_t best_len = 0, best_d = 0;
    const std::size_t max_len = std::min<std::size_t>(17, n - o);
    for (std::size_t d = 1; d <= 256 && max_len >= 2; ++d) {
      const std::int64_t from = static_cast<std::int64_t>(o) - static_cast<std::int64_t>(d);
      if (at(from) != in[o]) continue;
      std::size_t len = 1;
      // A copy that reaches into its own output reads bytes it has just
      // produced, which equal the input bytes it matched.
      while (len < max_len && at(from + static_cast<std::int64_t>(len)) == in[o + len]) ++len;
      if (len > best_len) {
        best_len = len;
        best_d = d;
        if (len == max_len) break;
      }
    }
    if (best_len >= 2) {
      const std::uint32_t p = static_cast<std::uint32_t>((o + kStart - best_d) & 255);
      w.put(0, 1);
      w.put(p, 8);
      w.put(static_cast<std::uint32_t>(best_len - 2), 4);
      o += best_len;
    } else {
      w.put(1, 1);
      w.put(in[o], 8);
      ++o;
    }
  }
  return w.finish();
}

}  // namespace zephel::archive
