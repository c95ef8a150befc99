// The multiply table, slots and the three drawing routines, against pixels
// computed by hand on tiny pictures.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "graphics/draw.h"
#include "graphics/draw_internal.h"
#include "graphics/surface.h"

namespace zephel {
namespace {

using graphics::Blend;
using graphics::DibSurface;
using graphics::ImageSlot;

// 0xRRGGBB of a pixel.
std::uint32_t px(const DibSurface& s, int x, int y) {
  // Pixels are three bytes stored blue, green, red, so p[2] goes to the top of the result. On an
  // 8-bit surface these offsets would read neighbouring pixels, so this is for 24-bit surfaces.
  const std::uint8_t* p = s.row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// Does no bounds checking: an x past the width lands in the row's padding or in another row. The
// casts keep the low eight bits of each shifted value.
void set(DibSurface& s, int x, int y, std::uint32_t rgb) {
  std::uint8_t* p = s.row(y) + 3 * x;
  p[0] = static_cast<std::uint8_t>(rgb);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb >> 16);
}

// A picture from rows of 0xRRGGBB.
ImageSlot picture(std::initializer_list<std::initializer_list<std::uint32_t>> rows, int mode = graphics::kCopy) {
  ImageSlot s;
  // The first row fixes the width, so the list needs at least one row and later rows must not be
  // longer, since the fill below goes by each row's own length.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.begin()->size());
  s.surface.create(w, h);
  int y = 0;
  for (const auto& r : rows) {
    int x = 0;
    for (std::uint32_t c : r) set(s.surface, x++, y, c);
    ++y;
  }
  s.trans_mode = mode;
  return s;
}

DibSurface canvas(int w, int h, std::uint32_t rgb) {
  DibSurface d;
  d.create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) set(d, x, y, rgb);
  return d;
}

// Returns the visible pixels and leaves out the padding bytes, which a test has to check through
// row() itself.
std::vector<std::uint32_t> row_of(const DibSurface& d, int y) {
  std::vector<std::uint32_t> out;
  for (int x = 0; x < d.width; ++x) out.push_back(px(d, x, y));
  return out;
}

// The expected values round down at every product, as the drawing code does, so a blend can lose
// one: t(128, 100) + t(127, 100) is 50 + 49 = 99, not 100. Writing it as a single division would
// give different numbers.
int t(int a, int b) { return a * b / 255; }
// Multiplying by 0x010101 copies v into all three channels, which holds for v from 0 to 255; a
// larger v would carry into the next channel.
std::uint32_t grey(int v) { return static_cast<std::uint32_t>(v * 0x010101); }

TEST(MultiplyTable, TheArithmeticFormEqualsTheTableForEveryPair) {
  const auto& table = graphics::multiply_table();
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(graphics::mul255(a, b), table[a * 256 + b]) << a << "," << b;
  // Row 255 is the identity, and the next check reads the same property with the operands swapped.
  // These fixed numbers catch an error that the table and the arithmetic form might share.
  EXPECT_EQ(table[255 * 256 + 77], 77);
  EXPECT_EQ(table[128 * 256 + 255], 128);
}

TEST(MultiplyTable, TheVectorAlphaRowsEqualThePlainLoop) {
  // The fixed seed makes a failure repeatable. The lengths below sit on and beside multiples of
  // 16, so full blocks, leftovers and rows shorter than a block are all run.
  std::mt19937 rng(11);
  for (auto kind : {graphics::AlphaKind::Picture, graphics::AlphaKind::PictureOpacity, graphics::AlphaKind::String,
                    graphics::AlphaKind::StringOpacity})
    for (int n : {1, 15, 16, 17, 31, 32, 33, 95, 200}) {
      std::vector<std::uint8_t> d(3 * n), s(3 * n), m(3 * n);
      for (auto* v : {&d, &s, &m})
        for (auto& b : *v) b = static_cast<std::uint8_t>(rng());
      // Both copies start from the same destination bytes, because the row functions blend into
      // what is already there.
      std::vector<std::uint8_t> fast = d, plain = d;
      const auto a = static_cast<std::uint16_t>(rng() % 256);
      graphics::alpha_row(fast.data(), s.data(), m.data(), n, kind, a);
      graphics::alpha_row_reference(plain.data(), s.data(), m.data(), n, kind, a);
      ASSERT_EQ(fast, plain) << static_cast<int>(kind) << " " << n;
    }
}

TEST(Surface, RowsAreBottomUpAndPaddedToFourBytes) {
  DibSurface s;
  // Five pixels take 15 bytes, rounded up to a stride of 16, and three rows make 48 bytes. Row 0
  // therefore starts at 2 * 16 = 32.
  ASSERT_TRUE(s.create(5, 3));
  EXPECT_EQ(s.stride, 16);
  EXPECT_EQ(s.bits.size(), 48u);
  EXPECT_EQ(s.row(0), s.bits.data() + 32);  // the top row is the last in memory
  // Creating again on a surface in use replaces its geometry: three one-byte pixels round up to a
  // stride of 4.
  EXPECT_TRUE(s.create(3, 2, 8));
  EXPECT_EQ(s.stride, 4);
  EXPECT_EQ(s.colour_count(), 256);
  EXPECT_FALSE(s.create(0, 5));
  // At three bytes a pixel this would need 4.8 billion bytes, more than 32 bits can count. The
  // refusal also leaves the surface invalid instead of keeping the earlier 8-bit picture.
  EXPECT_FALSE(s.create(40000, 40000));
  EXPECT_FALSE(s.valid());
}

TEST(Slot, CellGeometryAndLifeCycle) {
  ImageSlot s;
  ASSERT_TRUE(graphics::create_blank_image(s, 300, 10));
  // 300 pixels over three cells give a pitch of 100. In alpha mode the other half of each cell
  // holds the mask, hence the visible width of 50.
  s.cell_count = 3;
  s.trans_mode = graphics::kAlpha;
  EXPECT_EQ(graphics::cell_width(s), 50);  // pitch 100, half of it visible
  EXPECT_EQ(graphics::cell_pitch(s), 100);
  s.trans_mode = graphics::kCopy;
  EXPECT_EQ(graphics::cell_width(s), 100);
  s.tag = "x.bmp";
  // The last two coordinates are an exclusive right and bottom edge, not a size: columns 1 and 2
  // of row 1 turn red and column 3 stays black. Painting also clears the tag, as the picture no
  // longer matches what it named.
  graphics::fill_image_rect(s, 1, 1, 3, 2, 0x0000FF);  // red + green * 256 + blue * 65536: red
  EXPECT_TRUE(s.tag.empty());
  EXPECT_EQ(px(s.surface, 1, 1), 0xFF0000u);
  EXPECT_EQ(px(s.surface, 3, 1), 0u);
  s.opacity = 7;
  // Releasing drops the bitmap but keeps the drawing settings, so opacity 7 survives; the reset
  // that follows is what restores the defaults.
  graphics::release_image(s);
  EXPECT_FALSE(s.has_bitmap());
  EXPECT_EQ(s.opacity, 7);
  graphics::reset_image(s);
  EXPECT_EQ(s.opacity, -1);
  EXPECT_EQ(s.cell_count, 1);
  EXPECT_EQ(s.trans_mode, graphics::kCopy);
  EXPECT_FALSE(graphics::create_blank_image(s, -2, 2));
  EXPECT_FALSE(s.has_bitmap());
}

TEST(DrawImage, ModesKeysAndOpacity) {
  // K is the corner colour that the key modes drop, and D is the background showing through. At
  // opacity 128 the weights are 128 and 127: the red of A becomes t(16, 128) + t(64, 127) = 8 + 31
  // = 39.
  const std::uint32_t K = 0x00FF00, A = 0x102030, B = 0xC0D0E0, D = 0x404040;
  struct Case {
    int mode, opacity;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {graphics::kCopy, -1, {K, A, B, K}},
      {graphics::kLeftUp, -1, {D, A, B, D}},   // the top-left pixel is the key
      {graphics::kRightUp, -1, {D, A, B, D}},  // so is the top-right one here
      {graphics::kCopy, 0, {D, D, D, D}},      // opacity 0 leaves the destination
      {graphics::kLeftUp, 128,
       {D,
        static_cast<std::uint32_t>((t(0x10, 128) + t(0x40, 127)) << 16 | (t(0x20, 128) + t(0x40, 127)) << 8 |
                                   (t(0x30, 128) + t(0x40, 127))),
        static_cast<std::uint32_t>((t(0xC0, 128) + t(0x40, 127)) << 16 | (t(0xD0, 128) + t(0x40, 127)) << 8 |
                                   (t(0xE0, 128) + t(0x40, 127))),
        D}},
  };
  for (const Case& c : cases) {
    ImageSlot s = picture({{K, A, B, K}}, c.mode);
    // Set after the picture is built, since picture() takes just the mode; -1 means no opacity is
    // applied.
    s.opacity = c.opacity;
    DibSurface d = canvas(4, 1, D);
    graphics::draw_image(s, d, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(row_of(d, 0), c.expected) << c.mode << " " << c.opacity;
  }
  ImageSlot sel = picture({{K, A, B, 0xFF00FF}}, graphics::kSelect);
  // With green left at its default of 0 the key is 0xFF00FF. The corner pixel K is drawn here,
  // because this mode takes its key from the slot and not from the picture.
  sel.key_red = 0xFF, sel.key_blue = 0xFF;
  DibSurface d = canvas(4, 1, D);
  graphics::draw_image(sel, d, nullptr, 0, 0, 640, 480);
  EXPECT_EQ(row_of(d, 0), (std::vector<std::uint32_t>{K, A, B, D}));
}

// For pictures the mask is inverted coverage: mask 100 gives t(100, 155) + t(50, 100) = 60 + 19 =
// 79. For string images the mask scales the background alone and the colour is added on top,
// capped at 255: 19 + 100 = 119. Opacity 100 scales the picture's coverage, from 155 to 60, but
// scales the string's colour itself, from 100 to 39.
TEST(DrawImage, AlphaMasksOnPicturesAndStringImages) {
  // Colour half: 200, 100, 100; mask half: 0 (opaque), 255, 100.
  ImageSlot s = picture({{grey(200), grey(100), grey(100), grey(0), grey(255), grey(100)}}, graphics::kAlpha);
  struct Case {
    bool string_image;
    int opacity;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {false, -1, {grey(200), grey(50), grey(t(100, 155) + t(50, 100))}},
      {false, 100, {grey(t(200, t(255, 100)) + t(50, 255 - t(255, 100))), grey(50),
                    grey(t(100, t(155, 100)) + t(50, 255 - t(155, 100)))}},
      {true, -1, {grey(200), grey(std::min(255, 50 + 100)), grey(std::min(255, t(50, 100) + 100))}},
      {true, 100, {grey(t(100, 200)), grey(50 + t(100, 100)), grey(t(50, 100) + t(100, 100))}},
  };
  for (const Case& c : cases) {
    // Works on a copy, so the flags of one case do not carry over to the next.
    ImageSlot slot = s;
    slot.string_image = c.string_image;
    slot.opacity = c.opacity;
    DibSurface d = canvas(3, 1, grey(50));
    graphics::draw_image(slot, d, nullptr, 0, 0, 640, 480);
    EXPECT_EQ(row_of(d, 0), c.expected) << c.string_image << " " << c.opacity;
  }
  ImageSlot paletted;
  // The third argument is the bit depth. Alpha mode needs colour and mask in 24-bit pixels, so the
  // canvas has to keep its colour.
  paletted.surface.create(2, 1, 8);
  paletted.trans_mode = graphics::kAlpha;
  DibSurface d = canvas(2, 1, 0x123456);
  graphics::draw_image(paletted, d, nullptr, 0, 0, 640, 480);  // 8-bit alpha draws nothing
  EXPECT_EQ(px(d, 0, 0), 0x123456u);
}

TEST(DrawImage, CellsKeysAndClamping) {
  const std::uint32_t K = 0x00FF00, B = 0x0000AA, D = 0x777777;
  // Two cells; the picture's top-left pixel K is the key of both.
  ImageSlot s = picture({{K, B, B, K}}, graphics::kLeftUp);
  s.cell_count = 2;
  // Two cells allow the indexes 0 and 1, so 5 becomes 1 and the cell [B K] is drawn. The draw
  // writes the corrected index back into the slot, which is why the slot is passed non-const and
  // checked afterwards.
  s.current_cell = 5;  // beyond the count: clamped, and it stays so
  DibSurface d = canvas(2, 1, D);
  graphics::draw_image(s, d, nullptr, 0, 0, 640, 480);
  EXPECT_EQ(row_of(d, 0), (std::vector<std::uint32_t>{B, D}));
  EXPECT_EQ(s.current_cell, 1);
  s.current_cell = -3;
  graphics::draw_image(s, d, nullptr, 0, 0, 640, 480);
  EXPECT_EQ(s.current_cell, 0);

  // 8-bit: the key is a colour-table index.
  ImageSlot p;
  p.surface.create(3, 1, 8);
  p.surface.row(0)[0] = 0, p.surface.row(0)[1] = 1, p.surface.row(0)[2] = 2;
  // Palette entries are four bytes with red at offset 2, so the indexes 0, 1 and 2 become the reds
  // 0x10, 0x20 and 0x30. Index 1 is the key, and the middle pixel keeps the background.
  for (int i = 0; i < 3; ++i) p.surface.palette[4 * i + 2] = static_cast<std::uint8_t>(0x10 * (i + 1));
  p.trans_mode = graphics::kSelect;
  p.key_index = 1;
  DibSurface e8 = canvas(3, 1, D);
  graphics::draw_image(p, e8, nullptr, 0, 0, 640, 480);
  EXPECT_EQ(row_of(e8, 0), (std::vector<std::uint32_t>{0x100000, D, 0x300000}));
}

TEST(DrawImage, ClipsToTheClipTheScreenAndTheDestination) {
  // Two rows of twelve numbered pixels onto a 5 x 3 destination, whose rows
  // of 15 bytes carry one byte of padding: a pixel written past the right
  // edge lands there, one written past the clip shows in the rows.
  ImageSlot s = picture({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                         {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}});
  using Rows = std::vector<std::vector<std::uint32_t>>;
  // A row the draw must leave black; the picture's numbers start at 1, so no drawn pixel can be
  // mistaken for background.
  const std::vector<std::uint32_t> none(5, 0);
  struct Case {
    const char* what;
    int x, y, screen_w, screen_h;
    const graphics::ClipRect* clip;
    Rows expected;
  };
  // The corners are inclusive, so equal corners still cover one pixel, here (1, 1), which receives
  // the number 102. The second clip reaches outside the surface on all sides, so the destination's
  // own bounds have to limit the draw.
  const graphics::ClipRect one_pixel{1, 1, 1, 1}, past_everything{-5, -5, 99, 99};
  const Case cases[] = {
      {"left edge: from the 11th column at x 0", -10, 0, 640, 480, nullptr,
       {{11, 12, 0, 0, 0}, {111, 112, 0, 0, 0}, none}},
      {"top edge: from the second row at y 0", 0, -1, 640, 480, nullptr, {{101, 102, 103, 104, 105}, none, none}},
      {"right edge of the destination", 3, 0, 640, 480, nullptr, {{0, 0, 0, 1, 2}, {0, 0, 0, 101, 102}, none}},
      {"bottom edge of the destination", 0, 2, 640, 480, nullptr, {none, none, {1, 2, 3, 4, 5}}},
      {"right and bottom edges of the screen", 0, 0, 3, 1, nullptr, {{1, 2, 3, 0, 0}, none, none}},
      {"an inclusive clip of one pixel", 0, 0, 640, 480, &one_pixel, {none, {0, 102, 0, 0, 0}, none}},
      {"a clip larger than the destination, right and bottom", 3, 2, 640, 480, &past_everything,
       {none, none, {0, 0, 0, 1, 2}}},
      {"a clip larger than the destination, left and top", -10, -1, 640, 480, &past_everything,
       {{111, 112, 0, 0, 0}, none, none}},
  };
  for (const Case& c : cases) {
    DibSurface d = canvas(5, 3, 0);
    // The padding checks use byte 15 of a row, which is the single byte after 5 * 3 = 15 bytes of
    // pixels as long as the stride is 16.
    ASSERT_EQ(d.stride, 16);
    // The marker differs from the black canvas and from the picture's small numbers, so a stray
    // write of either shows up.
    for (int y = 0; y < 3; ++y) d.row(y)[15] = 0xEE;
    graphics::draw_image(s, d, c.clip, c.x, c.y, c.screen_w, c.screen_h);
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(row_of(d, y), c.expected[y]) << c.what << ", row " << y;
      EXPECT_EQ(d.row(y)[15], 0xEE) << c.what << ": the padding of row " << y << " is never written";
    }
  }
}

// ---------------------------------------------------------------- rotated

TEST(DrawImageRotated, QuarterTurnAndTheSameAngleWrittenTwoWays) {
  const std::uint32_t A = 0xAA0000, B = 0x0000BB;
  ImageSlot s = picture({{A, B}});
  DibSurface d = canvas(11, 11, 0);
  // The given point is the centre and the scales are percentages. Unturned, A would lie at x 4 and
  // B at x 5; after 90 degrees A is below B, so positive angles turn counter-clockwise on the
  // screen.
  graphics::draw_image_rotated(s, d, 5, 5, 100, 100, 90, Blend::Normal);
  EXPECT_EQ(px(d, 5, 5), B);
  EXPECT_EQ(px(d, 5, 6), A);
  EXPECT_EQ(px(d, 5, 4), 0u);
  EXPECT_EQ(px(d, 6, 5), 0u);

  ImageSlot big;
  big.surface.create(37, 23);
  // Fills the raw bytes, padding included, with a pattern that wraps at 256. Neighbouring pixels
  // differ, so a sampling position that is off by one changes the output.
  for (std::size_t i = 0; i < big.surface.bits.size(); ++i) big.surface.bits[i] = static_cast<std::uint8_t>(i * 7);
  // The angles of each pair differ by a whole number of turns. Comparing the complete buffers
  // demands that both be reduced to exactly the same angle, with no rounding difference.
  for (const auto& [a, b] : {std::pair{-90, 270}, std::pair{-45, 315}, std::pair{0, 720}, std::pair{30, -330}}) {
    DibSurface da = canvas(90, 90, 0), db = canvas(90, 90, 0);
    graphics::draw_image_rotated(big, da, 45, 45, 130, 70, a, Blend::Normal);
    graphics::draw_image_rotated(big, db, 45, 45, 130, 70, b, Blend::Normal);
    EXPECT_EQ(da.bits, db.bits) << a << " " << b;
  }
}

TEST(DrawImageRotated, NoTurnAtFullScaleIsAPlainCopy) {
  ImageSlot s = picture({{1, 2, 3, 4}, {5, 6, 7, 8}});
  DibSurface a = canvas(10, 10, 0x333333), b = a;
  graphics::draw_image_rotated(s, a, 5, 5, 100, 100, 0, Blend::Normal);
  // The rotated draw takes a centre and the plain one a top-left corner, so half the 4 x 2 size is
  // subtracted, giving (3, 4).
  graphics::draw_image(s, b, nullptr, 5 - 2, 5 - 1, 640, 480);
  EXPECT_EQ(a.bits, b.bits);
  // Both no-op draws go to this one canvas, which is compared once at the end, so a change made by
  // either fails the test.
  DibSurface c = canvas(10, 10, 0x333333);
  graphics::draw_image_rotated(s, c, 5, 5, 0, 100, 0, Blend::Normal);  // scale 0: nothing
  s.opacity = 0;
  graphics::draw_image_rotated(s, c, 5, 5, 100, 100, 33, Blend::Normal);  // opacity 0: nothing changes
  EXPECT_EQ(c.bits, canvas(10, 10, 0x333333).bits);
}

// Source and background are both 100. At opacity 128 the normal blend gives 50 + 49 = 99, adding
// gives 150 and subtracting 50; at 255 the results are 200 and 0.
TEST(DrawImageRotated, BlendsAndTheCellsOwnKey) {
  struct Case {
    int opacity;
    Blend blend;
    int expected;
  } cases[] = {
      {-1, Blend::Normal, 100}, {255, Blend::Add, 200}, {255, Blend::Subtract, 0},
      {128, Blend::Normal, t(128, 100) + t(127, 100)}, {128, Blend::Add, 100 + t(128, 100)},
      {128, Blend::Subtract, 100 - t(128, 100)}, {255, Blend::Add, 200},
  };
  for (const Case& c : cases) {
    ImageSlot s = picture({{grey(100)}});
    s.opacity = c.opacity;
    DibSurface d = canvas(3, 3, grey(100));
    graphics::draw_image_rotated(s, d, 1, 1, 100, 100, 0, c.blend);
    EXPECT_EQ(px(d, 1, 1), grey(c.expected)) << c.opacity << " " << static_cast<int>(c.blend);
  }
  // In the rotated form each cell keys out its own top-left pixel.
  const std::uint32_t K = 0x00FF00, B = 0x0000AA;
  ImageSlot s = picture({{K, B, B, K}}, graphics::kLeftUp);
  s.cell_count = 2;
  s.current_cell = 1;
  DibSurface d = canvas(4, 1, 0);
  // The cell's corner is B, so B is keyed out and K, the key in the unrotated draw of the same
  // picture, is painted at x 1. The centre 1 less half the cell width puts the cell at x 0.
  graphics::draw_image_rotated(s, d, 1, 0, 100, 100, 0, Blend::Normal);  // the cell [B K] from x 0
  EXPECT_EQ(row_of(d, 0), (std::vector<std::uint32_t>{0, K, 0, 0}));
}

TEST(DrawImageRotated, APixelThatRepeatsItsSourceGetsTheColourWrittenBefore) {
  // One alpha pixel at half coverage, scaled to 2 x 2 over four backgrounds:
  // only the first is blended, the other three receive its result.
  ImageSlot s = picture({{grey(200), grey(128)}}, graphics::kAlpha);
  DibSurface d = canvas(4, 4, 0);
  set(d, 2, 2, grey(0)), set(d, 3, 2, grey(60)), set(d, 2, 3, grey(90)), set(d, 3, 3, grey(250));
  // Mask 128 means a coverage of 127, so the first pixel becomes t(200, 127) + 0 = 99. Blending
  // (3, 2) on its own would add t(60, 128) = 30 and give 129; the checks require 99 there instead.
  graphics::draw_image_rotated(s, d, 2, 2, 200, 200, 0, Blend::Normal);
  const std::uint32_t first = grey(t(200, 127) + t(0, 128));
  EXPECT_EQ(px(d, 2, 2), first);
  EXPECT_EQ(px(d, 3, 2), first);
  EXPECT_EQ(px(d, 2, 3), first);
  EXPECT_EQ(px(d, 3, 3), first);
  EXPECT_EQ(px(d, 1, 2), 0u);
}

// ---------------------------------------------------------------- affine

TEST(DrawImageAffine, TheIdentityIsAnAlphaDrawAndASingularMatrixDrawsNothing) {
  ImageSlot s = picture({{grey(10), grey(20), grey(30), grey(0), grey(100), grey(255)},
                         {grey(40), grey(50), grey(60), grey(200), grey(0), grey(50)}});
  s.trans_mode = graphics::kCopy;
  DibSurface a = canvas(9, 9, grey(77));
  // Copied before anything is drawn, so the singular case has its own untouched canvas.
  DibSurface singular = a;
  // The matrix entries are thousandths, 1000 standing for 1. Here the determinant is 1000 * 1000 -
  // 1000 * 1000 = 0, so there is no inverse to map destination pixels back; the refused call must
  // leave the slot's mode alone too.
  graphics::draw_image_affine(s, singular, 4, 4, 1000, 1000, 1000, 1000);
  EXPECT_EQ(singular.bits, canvas(9, 9, grey(77)).bits);
  EXPECT_EQ(s.trans_mode, graphics::kCopy);
  graphics::draw_image_affine(s, a, 4, 4, 1000, 0, 0, 1000);
  EXPECT_EQ(s.trans_mode, graphics::kAlpha);  // for good
  DibSurface b = canvas(9, 9, grey(77));
  // Relies on the alpha mode that the affine draw left in the slot; in copy mode all six columns
  // would be drawn. The visible cell is 3 x 2, and half of it rounded down is 1 each way, which
  // puts the corner at (3, 3).
  graphics::draw_image(s, b, nullptr, 4 - 1, 4 - 1, 640, 480);
  EXPECT_EQ(a.bits, b.bits);
}

}  // namespace
}  // namespace zephel
