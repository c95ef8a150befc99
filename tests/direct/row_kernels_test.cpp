// ZPDBlt and ZPDSp against the plain per-pixel rule, at every instruction
// set the CPU has: all source, target and alpha values, and rectangles of
// every width, edge alignment and clipping. The whole target is compared,
// so a vector store past the rectangle shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "direct/direct.h"
#include "direct/row_kernels.h"

namespace zephel::direct {
namespace {

using graphics::DibSurface;

constexpr int kCopy = -1;  // the reference's alpha for ZPDBlt

// The rule written plainly: each pixel of the area that lies on both the
// target and the texture, with C++ division (truncating toward zero).
void reference(DibSurface& target, const Texture& t, int dx, int dy, int w, int h, int sx, int sy, int alpha,
               bool add) {
  if (alpha != kCopy) alpha = std::clamp(alpha, 0, 255);
  auto range = [](long long d, long long s, long long len, long long dmax, long long smax, long long& lo,
                  long long& hi) {
    lo = std::max({0LL, -d, -s});
    hi = std::min({len, dmax - d, smax - s});
  };
  long long ilo, ihi, jlo, jhi;
  range(dx, sx, w, target.width, t.width, ilo, ihi);
  range(dy, sy, h, target.height, t.height, jlo, jhi);
  for (long long j = jlo; j < jhi; ++j)
    for (long long i = ilo; i < ihi; ++i) {
      const std::uint32_t v = t.pixels[static_cast<std::size_t>((sy + j) * t.width + sx + i)];
      std::uint8_t* p = target.row(static_cast<int>(dy + j)) + 3 * (dx + i);
      const int a = alpha == kCopy ? 0 : static_cast<int>(v >> 24) * alpha / 255;
      for (int k = 0; k < 3; ++k) {
        const int c = static_cast<int>((v >> (8 * k)) & 0xFF), d = p[k];
        const int out = alpha == kCopy ? c : add ? std::min(255, d + c * a / 255) : d + (c - d) * a / 255;
        p[k] = static_cast<std::uint8_t>(out);
      }
    }
}

// "" when the surfaces match, else where they first differ.
std::string difference(const DibSurface& fast, const DibSurface& plain) {
  for (std::size_t i = 0; i < fast.bits.size(); ++i)
    if (fast.bits[i] != plain.bits[i])
      return "row " + std::to_string(fast.height - 1 - static_cast<int>(i) / fast.stride) + " byte " +
             std::to_string(i % static_cast<std::size_t>(fast.stride)) + ": " + std::to_string(fast.bits[i]) +
             " for " + std::to_string(plain.bits[i]);
  return "";
}

void draw(DibSurface& target, const Texture& t, int dx, int dy, int w, int h, int sx, int sy, int alpha, bool add) {
  if (alpha == kCopy) blt(target, t, dx, dy, w, h, sx, sy);
  else sp(target, t, dx, dy, w, h, sx, sy, alpha, add);
}

Texture random_texture(int w, int h, std::mt19937& rng) {
  Texture t;
  make_filled(t, w, h, 0);
  for (std::uint32_t& p : t.pixels) p = rng();
  return t;
}

DibSurface random_surface(int w, int h, std::mt19937& rng) {
  DibSurface s;
  s.create(w, h);
  for (std::uint8_t& b : s.bits) b = static_cast<std::uint8_t>(rng());
  return s;
}

// Each level the CPU has, from the plain one up; the cap is lifted after.
struct Levels {
  std::vector<rows::Level> have;
  Levels() {
    for (rows::Level l : {rows::Level::kScalar, rows::Level::kSsse3, rows::Level::kAvx2}) {
      rows::cap_level(l);
      if (rows::level() == l) have.push_back(l);
    }
    rows::cap_level(rows::Level::kAvx2);
  }
};

struct ModeCase {
  const char* name;
  int alpha;
  bool add;
};
const ModeCase kModes[] = {
    {"blt", kCopy, false}, {"sp full", 255, false}, {"spadd full", 255, true},
    {"sp 77", 77, false},  {"spadd 200", 200, true},
};

// Every source byte against every target byte at every source alpha: the
// texture has alpha y and colour bytes from x; the target is one value.
TEST(DirectRows, EveryValueAtFullAlpha) {
  Texture t;
  make_filled(t, 256, 256, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      t.pixels[static_cast<std::size_t>(y) * 256 + x] =
          static_cast<std::uint32_t>(y) << 24 | static_cast<std::uint32_t>(x ^ 0x5A) << 16 |
          static_cast<std::uint32_t>(255 - x) << 8 | static_cast<std::uint32_t>(x);
  for (rows::Level l : Levels().have) {
    rows::cap_level(l);
    for (bool add : {false, true})
      for (int value = 0; value < 256; ++value) {
        DibSurface fast, plain;
        fast.create(256, 256);
        std::fill(fast.bits.begin(), fast.bits.end(), static_cast<std::uint8_t>(value));
        plain = fast;
        sp(fast, t, 0, 0, 256, 256, 0, 0, 255, add);
        reference(plain, t, 0, 0, 256, 256, 0, 0, 255, add);
        ASSERT_EQ(difference(fast, plain), "") << "level " << static_cast<int>(l) << " add " << add << " target " << value;
      }
  }
  rows::cap_level(rows::Level::kAvx2);
}

// Every alpha argument with every source alpha, on random colours.
TEST(DirectRows, EveryAlphaArgument) {
  std::mt19937 rng(7);
  Texture t = random_texture(256, 256, rng);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint32_t& p = t.pixels[static_cast<std::size_t>(y) * 256 + x];
      p = (p & 0xFFFFFF) | static_cast<std::uint32_t>(y) << 24;
    }
  const DibSurface start = random_surface(256, 256, rng);
  for (rows::Level l : Levels().have) {
    rows::cap_level(l);
    for (bool add : {false, true})
      for (int alpha = 1; alpha < 255; ++alpha) {
        DibSurface fast = start, plain = start;
        sp(fast, t, 0, 0, 256, 256, 0, 0, alpha, add);
        reference(plain, t, 0, 0, 256, 256, 0, 0, alpha, add);
        ASSERT_EQ(difference(fast, plain), "") << "level " << static_cast<int>(l) << " add " << add << " alpha " << alpha;
      }
  }
  rows::cap_level(rows::Level::kAvx2);
}

struct RectCase {
  const char* name;
  int dx, dy, w, h, sx, sy;
};

// Target 50 x 40 (its rows padded to 152 bytes), texture 37 x 23.
const RectCase kRects[] = {
    {"inside", 3, 4, 30, 10, 2, 1},
    {"whole texture", 0, 0, 37, 23, 0, 0},
    {"target's right edge", 20, 5, 37, 9, 0, 0},
    {"texture's right edge", 0, 0, 40, 9, 5, 0},
    {"negative dx", -7, 2, 30, 9, 0, 0},
    {"negative sx", 4, 2, 30, 9, -5, 0},
    {"negative dy and sy", 1, -3, 20, 30, 0, -2},
    {"both negative", -3, -4, 30, 30, -6, -1},
    {"bottom edges", 2, 30, 20, 30, 1, 10},
    {"dx at the width", 50, 0, 10, 10, 0, 0},
    {"sy at the height", 0, 0, 10, 10, 0, 23},
    {"zero width", 0, 0, 0, 10, 0, 0},
    {"negative height", 0, 0, 10, -1, 0, 0},
    {"cut to nothing", -40, 0, 30, 10, 0, 0},
    {"huge area", -5, -5, 2147483647, 2147483647, 0, 0},
    {"huge negative corner", -2147483647, 0, 10, 10, 0, 0},
    {"one pixel", 49, 39, 1, 1, 36, 22},
};

TEST(DirectRows, ClippingCases) {
  std::mt19937 rng(11);
  const Texture t = random_texture(37, 23, rng);
  const DibSurface start = random_surface(50, 40, rng);
  for (rows::Level l : Levels().have) {
    rows::cap_level(l);
    for (const ModeCase& m : kModes)
      for (const RectCase& c : kRects) {
        DibSurface fast = start, plain = start;
        draw(fast, t, c.dx, c.dy, c.w, c.h, c.sx, c.sy, m.alpha, m.add);
        reference(plain, t, c.dx, c.dy, c.w, c.h, c.sx, c.sy, m.alpha, m.add);
        ASSERT_EQ(difference(fast, plain), "") << static_cast<int>(l) << " " << m.name << ": " << c.name;
      }
  }
  rows::cap_level(rows::Level::kAvx2);
}

// Every width up to past two vector steps, and some of several whole
// steps, at every start pixel of a 32-byte span and beyond, so each split
// into a head, vector steps and a tail is met at either edge.
TEST(DirectRows, EveryWidthAndAlignment) {
  std::mt19937 rng(13);
  const Texture t = random_texture(140, 3, rng);
  const DibSurface start = random_surface(150, 3, rng);
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  for (int w : {63, 64, 65, 75, 96, 100, 118}) widths.push_back(w);
  for (rows::Level l : Levels().have) {
    rows::cap_level(l);
    for (const ModeCase& m : kModes)
      for (int w : widths)
        for (int dx = 0; dx + w <= 150; dx += 1 + (dx > 32) * 6) {
          DibSurface fast = start, plain = start;
          const int sx = (dx * 5) % (140 - w + 1);
          draw(fast, t, dx, 1, w, 1, sx, 1, m.alpha, m.add);
          reference(plain, t, dx, 1, w, 1, sx, 1, m.alpha, m.add);
          ASSERT_EQ(difference(fast, plain), "") << static_cast<int>(l) << " " << m.name << " w " << w << " dx " << dx;
        }
  }
  rows::cap_level(rows::Level::kAvx2);
}

// ZPDSp2 written plainly: every pixel of the scanned square tested and
// blended on its own.
void reference_sp2(DibSurface& target, const Texture& t, int dcx, int dcy, int sx, int sy, int w, int h, double xs,
                   double ys, double rot, int alpha, bool add) {
  const double th = rot * M_PI / 180.0, c = std::cos(th), s = std::sin(th);
  const double bw = std::fabs(w * xs * c) + std::fabs(h * ys * s), bh = std::fabs(w * xs * s) + std::fabs(h * ys * c);
  const long long side = static_cast<long long>(std::sqrt(bw * bw + bh * bh) + 2);
  const double k = 65536.0;
  const auto du = static_cast<long long>(c / xs * k), dv = static_cast<long long>(s / ys * k);
  for (long long py = std::max<long long>(dcy - side / 2, 0); py < std::min<long long>(dcy - side / 2 + side, target.height); ++py) {
    const long long x0 = std::max<long long>(dcx - side / 2, 0);
    const double oy = static_cast<double>(py - dcy), ox0 = static_cast<double>(x0 - dcx);
    long long u = static_cast<long long>(((ox0 * c - oy * s) / xs + w / 2.0) * k);
    long long v = static_cast<long long>(((ox0 * s + oy * c) / ys + h / 2.0) * k);
    for (long long px = x0; px < std::min<long long>(dcx - side / 2 + side, target.width); ++px, u += du, v += dv) {
      if (u < 0 || v < 0 || u >= static_cast<long long>(w) << 16 || v >= static_cast<long long>(h) << 16) continue;
      const long long tx = sx + (u >> 16), ty = sy + (v >> 16);
      if (tx < 0 || ty < 0 || tx >= t.width || ty >= t.height) continue;
      const std::uint32_t pixel = t.pixels[static_cast<std::size_t>(ty * t.width + tx)];
      const int a = static_cast<int>(pixel >> 24) * alpha / 255;
      std::uint8_t* p = target.row(static_cast<int>(py)) + 3 * px;
      for (int ch = 0; ch < 3; ++ch) {
        const int cv = static_cast<int>((pixel >> (8 * ch)) & 0xFF), d = p[ch];
        p[ch] = static_cast<std::uint8_t>(add ? std::min(255, d + cv * a / 255) : d + (cv - d) * a / 255);
      }
    }
  }
}

struct TurnCase {
  const char* name;
  int dcx, dcy, sx, sy, w, h;
  double xs, ys, rot;
  int alpha;
  bool add;
};

// Target 90 x 70, texture 37 x 23.
const TurnCase kTurns[] = {
    {"unturned", 45, 35, 0, 0, 37, 23, 1, 1, 0, 255, false},
    {"turned 30, scaled", 45, 35, 0, 0, 37, 23, 1.7, 1.3, 30, 255, false},
    {"turned -115, mirrored", 40, 30, 2, 3, 30, 18, -1.2, 0.8, -115, 160, true},
    {"shrunk, part area", 20, 20, 5, 4, 20, 12, 0.4, 0.6, 200, 99, false},
    {"area past the texture", 45, 35, -4, -3, 50, 40, 1.5, 1.5, 10, 255, true},
    {"off the left and top", 2, 3, 0, 0, 37, 23, 2.5, 2.5, 45, 255, false},
    {"off the right and bottom", 85, 66, 0, 0, 37, 23, 2, 3, 300, 255, false},
    {"quarter turn", 45, 35, 0, 0, 37, 23, 1, 1, 90, 255, false},
    // Even sides and scales of powers of two put u and v exactly on the
    // area's and the texture's edges.
    {"on the edges", 45, 35, 0, 0, 36, 22, 1, 1, 0, 255, false},
    {"on the edges, doubled", 45, 35, 2, 2, 36, 22, 2, 2, 0, 255, false},
    {"on the edges, halved, past the texture", 45, 35, -4, -6, 44, 30, 0.5, 0.5, 0, 255, true},
    {"on the edges, mirrored", 45, 35, 1, 1, 36, 22, -1, -2, 0, 255, false},
    {"on the edges, half turn", 45, 35, 0, 0, 36, 22, 1, 1, 180, 255, false},
};

TEST(DirectRows, TurnedAgainstThePlainScan) {
  std::mt19937 rng(17);
  const Texture t = random_texture(37, 23, rng);
  const DibSurface start = random_surface(90, 70, rng);
  for (rows::Level l : Levels().have) {
    rows::cap_level(l);
    for (const TurnCase& c : kTurns) {
      DibSurface fast = start, plain = start;
      sp2(fast, t, c.dcx, c.dcy, c.sx, c.sy, c.w, c.h, c.xs, c.ys, c.rot, c.alpha, c.add);
      reference_sp2(plain, t, c.dcx, c.dcy, c.sx, c.sy, c.w, c.h, c.xs, c.ys, c.rot, c.alpha, c.add);
      ASSERT_EQ(difference(fast, plain), "") << static_cast<int>(l) << " " << c.name;
      ASSERT_NE(difference(plain, start), "") << c.name << " draws nothing";
    }
  }
  rows::cap_level(rows::Level::kAvx2);
}

// Fault: a scale near nothing made steps past 2^63 in 16.16; now held
// far past any texture, so the sums stay in range and the run ends.
TEST(DirectRows, TurnedByExtremeScales) {
  std::mt19937 rng(19);
  const Texture t = random_texture(37, 23, rng);
  DibSurface target = random_surface(90, 70, rng);
  for (double scale : {1e-30, -1e-300, 1e300})
    sp2(target, t, 45, 35, 0, 0, 2147483647, 2147483647, scale, scale, 33, 255, false);
  SUCCEED();
}

}  // namespace
}  // namespace zephel::direct
