// SPB, the engine's bitmap codec: a big-endian u16 width and height, then
// three colour planes (blue, green, red) each walked in a serpentine (the
// top row left to right, the next right to left, ...) as one 8-bit start
// value and groups of four differences. A group begins with 3 bits n: 0
// repeats the value, 7 and one more bit give 1 or 2 bits per difference,
// others n + 2 bits (8 bits are an absolute value). With b bits an odd k
// adds (k + 1) / 2 and an even k subtracts k / 2, modulo 256.
#include <algorithm>
#include <vector>

#include "core/bytes.h"
#include "graphics/decode/decode.h"

namespace zephel::graphics::decode {

namespace {

// The serpentine walk over one plane.
struct Cursor {
  int x = 0, y = 0, dir = 1, width = 0;
  void advance() {
    x += dir;
    if (x < 0) {
      ++y;
      x = 0;
      dir = 1;
    } else if (x >= width) {
      ++y;
      x = width - 1;
      dir = -1;
    }
  }
};

// Bits per difference from the 3-bit group code; -1 when the bits ran out.
int group_bits(core::BitReader& br) {
  std::uint32_t n = 0, extra = 0;
  if (!br.bits(3, n)) return -1;
  if (n == 0) return 0;
  if (n == 7) return br.bits(1, extra) ? static_cast<int>(extra) + 1 : -1;
  return static_cast<int>(n) + 2;
}

// One plane; false when the data ran out (the rest of the plane stays 0).
// The walk keeps a pointer to the current row and steps it one row down
// (a stride back in the bottom-up memory) at each turn.
bool decode_plane(core::BitReader& br, DibSurface& s, int plane) {
  const int w = s.width, h = s.height;
  const std::ptrdiff_t stride = s.stride;
  std::uint8_t* row = s.row(0) + plane;
  int x = 0, y = 0, dir = 1;
  auto advance = [&] {
    x += dir;
    if (x >= 0 && x < w) return;
    ++y;
    row -= stride;
    x = x < 0 ? 0 : w - 1;
    dir = -dir;
  };
  std::uint32_t v = 0, k = 0;
  if (!br.bits(8, v)) return false;
  row[0] = static_cast<std::uint8_t>(v);
  advance();  // x = 1 on a row of two or more; a one-pixel row steps down
  while (y < h) {
    const int b = group_bits(br);
    if (b < 0) return false;
    for (int i = 0; i < 4; ++i) {
      if (b == 8) {
        if (!br.bits(8, v)) return false;
      } else if (b > 0) {
        if (!br.bits(b, k)) return false;
        // Odd k adds (k + 1) / 2, even k subtracts k / 2; without a branch,
        // since the parity follows the picture and cannot be predicted.
        const std::uint32_t odd = k & 1, keep = odd - 1;
        v += (((k >> 1) + odd) ^ keep) - keep;
      }
      if (y < h) row[3 * x] = static_cast<std::uint8_t>(v);  // the last group may run past the end
      advance();
    }
  }
  return true;
}

// Whether a stream of this many bytes after the header can reach the last
// of `pixels`, even spent all on the first plane at its cheapest: a start
// value, then 3 bits for each group of four. A header that claims more is
// damaged; refusing it keeps a file of a few bytes from making a picture of
// hundreds of megabytes. A stream that ends inside the picture it can reach
// still decodes what it holds.
bool stream_reaches(std::size_t data_bytes, std::uint64_t pixels) {
  const std::uint64_t groups = (pixels - 1 + 3) / 4;
  return 8 + 3 * groups <= std::uint64_t{8} * data_bytes;
}

// The smallest bit count whose codes reach difference d (mod 256).
int bits_for(int d) {
  if (d == 0) return 0;
  for (int b = 1; b <= 7; ++b)
    if (d >= -((1 << (b - 1)) - 1) && d <= (1 << (b - 1))) return b;
  return 8;
}

}  // namespace

bool decode_spb(std::string_view bytes, DibSurface& out, std::size_t max_bytes) {
  out.clear();
  core::BitReader br(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::uint32_t w = 0, h = 0;
  if (!br.bits(16, w) || !br.bits(16, h) || w == 0 || h == 0) return false;
  if (static_cast<std::size_t>(dib_stride(static_cast<int>(w), 24)) * h > max_bytes) return false;
  if (!stream_reaches(bytes.size() - 4, static_cast<std::uint64_t>(w) * h)) return false;
  if (!out.create(static_cast<int>(w), static_cast<int>(h), 24)) return false;
  for (int plane = 0; plane < 3; ++plane)
    if (!decode_plane(br, out, plane)) break;  // reads stop at the end of the data
  return true;
}

std::string encode_spb(const DibSurface& s) {
  if (!s.valid() || s.bit_count != 24 || s.width > 65535 || s.height > 65535) return {};
  core::BitWriter bw;
  bw.put(static_cast<std::uint32_t>(s.width), 16);
  bw.put(static_cast<std::uint32_t>(s.height), 16);
  std::vector<std::uint8_t> seq;
  for (int plane = 0; plane < 3; ++plane) {
    seq.clear();
    Cursor c{0, 0, 1, s.width};
    while (c.y < s.height) {
      seq.push_back(s.row(c.y)[c.x * 3 + plane]);
      c.advance();
    }
    bw.put(seq[0], 8);
    std::uint8_t v = seq[0];
    for (std::size_t i = 1; i < seq.size(); i += 4) {
      // The last group repeats the final value past the end.
      std::uint8_t g[4];
      int b = 0;
      std::uint8_t prev = v;
      for (int j = 0; j < 4; ++j) {
        g[j] = i + j < seq.size() ? seq[i + j] : (j ? g[j - 1] : v);
        int d = static_cast<std::int8_t>(static_cast<std::uint8_t>(g[j] - prev));
        if (d == -128) d = 128;
        b = std::max(b, bits_for(d));
        prev = g[j];
      }
      if (b == 0) bw.put(0, 3);
      else if (b <= 2) bw.put(7, 3), bw.put(static_cast<std::uint32_t>(b - 1), 1);
      else bw.put(static_cast<std::uint32_t>(b - 2), 3);
      for (int j = 0; j < 4; ++j) {
        if (b == 8) {
          bw.put(g[j], 8);
        } else if (b > 0) {
          int d = static_cast<std::int8_t>(static_cast<std::uint8_t>(g[j] - v));
          if (d == -128) d = 128;
          bw.put(static_cast<std::uint32_t>(d > 0 ? 2 * d - 1 : -2 * d), b);
        }
        v = g[j];
      }
    }
  }
  return bw.finish();
}

}  // namespace zephel::graphics::decode
