// The filter and the blends of story text, bit for bit against plain
// reference arithmetic, with glyphs made up by the test.
#include <gtest/gtest.h>

#include <random>

#include "text/glyph_kernels.h"
#include "text/glyphs.h"

namespace zephel::text {
namespace {

// floor(a * b / 255) the slow way.
int t(int a, int b) { return a * b / 255; }

graphics::DibSurface surface(int w, int h, std::uint32_t seed) {
  graphics::DibSurface s;
  s.create(w, h);
  std::mt19937 rng(seed);
  for (auto& b : s.bits) b = static_cast<std::uint8_t>(rng());
  return s;
}

std::vector<std::uint8_t> coverage(int w, int h, std::uint32_t seed) {
  std::vector<std::uint8_t> c(static_cast<std::size_t>(w) * h);
  std::mt19937 rng(seed);
  // Mostly empty and full pixels, as glyphs are, with edges in between.
  for (auto& v : c) {
    unsigned r = rng() % 4;
    v = r == 0 ? 0 : r == 1 ? 255 : static_cast<std::uint8_t>(rng());
  }
  return c;
}

TextLayer layer(int w, int h) {
  TextLayer l;
  l.width = w;
  l.height = h;
  l.colour.create(w, h);
  l.mask.assign(static_cast<std::size_t>(w) * h, 0);
  return l;
}

std::uint8_t* px(graphics::DibSurface& s, int x, int y) { return s.row(y) + 3 * x; }

// The rules as written, one pixel at a time.
void reference_glyph(graphics::DibSurface& s, TextLayer* l, int x, int y, const std::vector<std::uint8_t>& c,
                     int w, int h, Rgb col, ShadowRule sh) {
  auto on = [&](int X, int Y) { return X >= 0 && Y >= 0 && X < s.width && Y < s.height; };
  if (sh.kind == ShadowRule::Distance)
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        int X = x + i + sh.dx, Y = y + j + sh.dy;
        if (!on(X, Y)) continue;
        int a = c[j * w + i];
        for (int k = 0; k < 3; ++k) px(s, X, Y)[k] = static_cast<std::uint8_t>(t(px(s, X, Y)[k], 255 - a));
      }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int X = x + i, Y = y + j;
      int a = c[j * w + i];
      if (!on(X, Y)) continue;
      if (l) {
        l->mask[l->mask_index(X, Y)] = static_cast<std::uint8_t>(a);
        std::uint8_t* q = l->colour.row(Y) + 3 * X;
        q[0] = static_cast<std::uint8_t>(t(col.b, a));
        q[1] = static_cast<std::uint8_t>(t(col.g, a));
        q[2] = static_cast<std::uint8_t>(t(col.r, a));
      }
      int cc[3] = {col.b, col.g, col.r};
      for (int k = 0; k < 3; ++k)
        px(s, X, Y)[k] = static_cast<std::uint8_t>(std::min(255, t(px(s, X, Y)[k], 255 - a) + t(cc[k], a)));
      if (sh.kind == ShadowRule::NextPixel && on(X + 1, Y))
        for (int k = 0; k < 3; ++k) px(s, X + 1, Y)[k] = static_cast<std::uint8_t>(t(px(s, X + 1, Y)[k], 255 - a));
    }
}

TEST(GlyphFilter, WeightsTheThreeByThreeBlock) {
  // A 2 x 1 cell: the first block holds 1..9, the second is all 255.
  std::vector<std::uint8_t> work(6 * 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      work[r * 6 + c] = static_cast<std::uint8_t>(r * 3 + c + 1);
      work[r * 6 + 3 + c] = 255;
    }
  std::uint8_t out[2];
  filter_3x3(work.data(), 6, 2, 1, out);
  EXPECT_EQ(out[0], (1 + 2 * 2 + 3 + 2 * 4 + 4 * 5 + 2 * 6 + 7 + 2 * 8 + 9) / 16);
  EXPECT_EQ(out[1], 255);
  // One lit work pixel at the centre, or in a corner.
  std::vector<std::uint8_t> one(9, 0);
  one[4] = 255;
  filter_3x3(one.data(), 3, 1, 1, out);
  EXPECT_EQ(out[0], 255 * 4 / 16);
  one[4] = 0;
  one[8] = 255;
  filter_3x3(one.data(), 3, 1, 1, out);
  EXPECT_EQ(out[0], 255 / 16);
}

TEST(GlyphBlend, FullCoverageGivesTheColourAndNoneLeavesTheScene) {
  graphics::DibSurface s = surface(4, 1, 7);
  graphics::DibSurface before = s;
  std::vector<std::uint8_t> c = {255, 0, 255, 0};
  blend_glyph(s, nullptr, 0, 0, c.data(), 4, 1, Rgb{10, 200, 30}, {});
  EXPECT_EQ(px(s, 0, 0)[0], 30);
  EXPECT_EQ(px(s, 0, 0)[1], 200);
  EXPECT_EQ(px(s, 0, 0)[2], 10);
  EXPECT_EQ(std::vector<std::uint8_t>(px(s, 1, 0), px(s, 1, 0) + 3),
            std::vector<std::uint8_t>(px(before, 1, 0), px(before, 1, 0) + 3));
}

TEST(GlyphBlend, MatchesTheRulesBitForBit) {
  struct Case { int x, y; ShadowRule shadow; };
  const Case cases[] = {
      {3, 2, {}},
      {3, 2, {ShadowRule::NextPixel, 0, 0}},
      {3, 2, {ShadowRule::Distance, 2, 3}},
      {3, 2, {ShadowRule::Distance, -1, -2}},
      {-4, -3, {ShadowRule::NextPixel, 0, 0}},  // cut at the top left
      {25, 17, {ShadowRule::NextPixel, 0, 0}},  // cut at the bottom right
      {25, 17, {ShadowRule::Distance, 4, 4}},
  };
  for (const Case& k : cases) {
    graphics::DibSurface a = surface(32, 24, 11), b = a;
    TextLayer la = layer(32, 24), lb = layer(32, 24);
    std::vector<std::uint8_t> c = coverage(9, 10, 5);
    blend_glyph(a, &la, k.x, k.y, c.data(), 9, 10, Rgb{250, 128, 3}, k.shadow);
    reference_glyph(b, &lb, k.x, k.y, c, 9, 10, Rgb{250, 128, 3}, k.shadow);
    EXPECT_EQ(a.bits, b.bits) << k.x << "," << k.y << " shadow " << int(k.shadow.kind);
    EXPECT_EQ(la.mask, lb.mask);
    EXPECT_EQ(la.colour.bits, lb.colour.bits);
  }
}

TEST(GlyphBlend, ShadowWithoutDistanceDarkensOnlyRightOfStrokes) {
  graphics::DibSurface s;
  s.create(5, 1);
  std::fill(s.bits.begin(), s.bits.end(), 200);
  std::vector<std::uint8_t> c = {0, 255, 0};
  blend_glyph(s, nullptr, 1, 0, c.data(), 3, 1, Rgb{255, 255, 255}, {ShadowRule::NextPixel, 0, 0});
  EXPECT_EQ(px(s, 1, 0)[0], 200);  // left of the stroke: untouched
  EXPECT_EQ(px(s, 2, 0)[0], 255);  // the stroke
  EXPECT_EQ(px(s, 3, 0)[0], 0);    // the fringe
  EXPECT_EQ(px(s, 4, 0)[0], 200);
}

// The text layer laid over the same scene gives what drawing gave.
TEST(TextLayerBlend, RecreatesTheDrawnPage) {
  const ShadowRule rules[] = {{}, {ShadowRule::NextPixel, 0, 0}, {ShadowRule::Distance, 2, 1}};
  for (ShadowRule rule : rules) {
    graphics::DibSurface scene = surface(40, 20, 3), drawn = scene;
    TextLayer l = layer(40, 20);
    // Two cells side by side, as a line of text lays them.
    std::vector<std::uint8_t> c1 = coverage(8, 9, 1), c2 = coverage(8, 9, 2);
    blend_glyph(drawn, &l, 4, 5, c1.data(), 8, 9, Rgb{255, 255, 0}, rule);
    blend_glyph(drawn, &l, 12, 5, c2.data(), 8, 9, Rgb{0, 255, 255}, rule);
    if (rule.kind == ShadowRule::Distance) continue;  // a shadow pass per cell is not one per page
    graphics::DibSurface again = scene;
    blend_text_layer(again, l, 0, 0, 39, 19, rule);
    EXPECT_EQ(again.bits, drawn.bits) << int(rule.kind);
  }
}

TEST(TextLayerBlend, ARectangleDarkensNothingOutsideIt) {
  graphics::DibSurface scene = surface(20, 10, 9);
  TextLayer l = layer(20, 10);
  std::vector<std::uint8_t> c(6 * 6, 255);
  graphics::DibSurface drawn = scene;
  blend_glyph(drawn, &l, 2, 2, c.data(), 6, 6, Rgb{}, {ShadowRule::Distance, 3, 3});
  graphics::DibSurface part = scene;
  blend_text_layer(part, l, 0, 0, 4, 9, {ShadowRule::Distance, 3, 3});
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 20; ++x)
      ASSERT_EQ(px(part, x, y)[0], px(scene, x, y)[0]) << x << "," << y;
}

TEST(RubyLayout, SpreadsOverTheBase) {
  // 4 bytes over a 2-cell base, pitch 26: H = 5 * 26 / 2 = 65, step 26.
  RubyLayout l = ruby_layout(false, 4, 65, 13, 13);
  EXPECT_EQ(l.step, 26);
  EXPECT_EQ(l.first, 6);
  l = ruby_layout(false, 8, 26, 13, 13);  // wider than the base: no offset
  EXPECT_EQ(l.step, 5);
  EXPECT_EQ(l.first, 0);
  l = ruby_layout(true, 4, 104, 13, 13);
  EXPECT_EQ(l.step, 26);
  EXPECT_EQ(l.first, 6);
  l = ruby_layout(true, 1, 104, 13, 13);  // one byte: no division by zero
  EXPECT_EQ(l.step, 52);
}

TEST(RubyBlend, ShadowQuartersTheNextPixelAboveSixtyFour) {
  graphics::DibSurface s;
  s.create(4, 1);
  std::fill(s.bits.begin(), s.bits.end(), 200);
  std::vector<std::uint8_t> c = {64, 0, 65, 0};
  blend_ruby(s, nullptr, 0, 0, c.data(), 4, 1, Rgb{0, 0, 0}, true);
  EXPECT_EQ(px(s, 1, 0)[0], 200);
  EXPECT_EQ(px(s, 2, 0)[0], t(200, 255 - 65));
  EXPECT_EQ(px(s, 3, 0)[0], 50);
}

}  // namespace
}  // namespace zephel::text
