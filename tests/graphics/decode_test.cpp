// The picture decoders on files built by the test: BMP of every depth and
// header form, SPB streams written bit by bit, and JPEG, PNG and GIF made
// with their own libraries.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/bytes.h"
#include "graphics/decode/decode.h"
#include "pictures.h"

namespace zephel {
namespace {

using graphics::DibSurface;
namespace decode = graphics::decode;
using picture_test::make_jpeg;
using picture_test::make_png;
using picture_test::near;
using picture_test::px;

// ---------------------------------------------------------------- BMP

struct Bmp {
  int width = 1, height = 1, bits = 24;
  std::uint32_t compression = 0, info_size = 40, colours_used = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint32_t> masks;    // behind a 40-byte header
  std::string rows;                    // the pixel bytes as stored
  std::uint32_t gap = 0;               // bytes between the table and the rows
  std::uint32_t file_size = 0;         // in the file header; 0: the real size
};

Bmp bmp(int width, int height, int bits, std::uint32_t compression = 0) {
  Bmp b;
  b.width = width, b.height = height, b.bits = bits, b.compression = compression;
  return b;
}

std::string build(const Bmp& b) {
  std::string info;
  core::put_u32le(info, b.info_size);
  core::put_u32le(info, static_cast<std::uint32_t>(b.width));
  core::put_u32le(info, static_cast<std::uint32_t>(b.height));
  core::put_u16le(info, 1);
  core::put_u16le(info, static_cast<std::uint32_t>(b.bits));
  core::put_u32le(info, b.compression);
  for (int i = 0; i < 3; ++i) core::put_u32le(info, 0);
  core::put_u32le(info, b.colours_used);
  core::put_u32le(info, 0);
  info.resize(b.info_size, '\0');
  for (std::uint32_t m : b.masks) core::put_u32le(info, m);
  for (std::uint32_t c : b.palette) core::put_u32le(info, c);
  info.append(b.gap, '\x7F');
  std::string out = "BM";
  core::put_u32le(out, b.file_size ? b.file_size : static_cast<std::uint32_t>(14 + info.size() + b.rows.size()));
  core::put_u32le(out, 0);
  core::put_u32le(out, static_cast<std::uint32_t>(14 + info.size()));
  return out + info + b.rows;
}

std::string bytes_of(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Bmp, EveryDepthBecomesTheSamePixels) {
  // A 2 x 2 picture: top row red, green; bottom row blue, white.
  const std::uint32_t kTop[2] = {0xFF0000, 0x00FF00}, kBottom[2] = {0x0000FF, 0xFFFFFF};
  const std::vector<std::uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  Bmp one = bmp(2, 2, 1), four = bmp(2, 2, 4), sixteen = bmp(2, 2, 16), bitfields = bmp(2, 2, 16, 3),
      thirty_two = bmp(2, 2, 32), top_down = bmp(2, -2, 24);
  one.palette = {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}, one.colours_used = 2;  // only blue, white
  one.rows = bytes_of({0x40, 0, 0, 0, 0x00, 0, 0, 0});  // bottom: 0 1; top: 0 0 -> see below
  four.palette = pal, four.colours_used = 4;
  four.rows = bytes_of({0x23, 0, 0, 0, 0x01, 0, 0, 0});
  sixteen.rows = bytes_of({0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03});  // 5-5-5
  bitfields.masks = {0xF800, 0x07E0, 0x001F};
  bitfields.rows = bytes_of({0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07});  // 5-6-5
  thirty_two.rows = bytes_of({255, 0, 0, 9, 255, 255, 255, 9, 0, 0, 255, 9, 0, 255, 0, 9});
  top_down.rows = bytes_of({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
  for (const Bmp* b : {&four, &sixteen, &bitfields, &thirty_two, &top_down}) {
    DibSurface s;
    ASSERT_TRUE(decode::decode_bmp(build(*b), s)) << b->bits;
    EXPECT_EQ(s.bit_count, 24);
    EXPECT_EQ(px(s, 0, 0), kTop[0]) << b->bits;
    EXPECT_EQ(px(s, 1, 0), kTop[1]) << b->bits;
    EXPECT_EQ(px(s, 0, 1), kBottom[0]) << b->bits;
    EXPECT_EQ(px(s, 1, 1), kBottom[1]) << b->bits;
  }
  DibSurface s;
  ASSERT_TRUE(decode::decode_bmp(build(one), s));
  EXPECT_EQ(px(s, 1, 1), 0xFFFFFFu);  // bottom row, bit 1: the second colour
  EXPECT_EQ(px(s, 0, 0), 0x0000FFu);
}

TEST(Bmp, PalettedPicturesKeepTheirTableAndWriteItBack) {
  Bmp b = bmp(3, 1, 8);
  b.palette = {0x112233, 0x445566};
  b.colours_used = 2;
  b.rows = bytes_of({1, 0, 1, 0});
  DibSurface s;
  ASSERT_TRUE(decode::decode_bmp(build(b), s));
  EXPECT_EQ(s.bit_count, 8);
  EXPECT_EQ(s.colour_count(), 256);
  EXPECT_EQ(s.row(0)[0], 1);
  EXPECT_EQ(s.palette[4], 0x66);  // blue of entry 1
  const std::string file = decode::encode_bmp(s);
  EXPECT_EQ(file.size(), 54u + 1024 + 4);
  core::ByteReader r(file);
  std::uint32_t size = 0, offset = 0, skip = 0;
  r.skip(2), r.u32le(size), r.u32le(skip), r.u32le(offset);
  EXPECT_EQ(size, file.size());
  EXPECT_EQ(offset, 54u + 1024);
  DibSurface back;
  ASSERT_TRUE(decode::decode_bmp(file, back));
  EXPECT_EQ(back.bits, s.bits);
  EXPECT_EQ(back.palette, s.palette);
}

TEST(Bmp, TwentyFourBitFilesAreWrittenWithTheFixedHeader) {
  DibSurface s;
  s.create(3, 2);
  s.bits[0] = 7;
  const std::string file = decode::encode_bmp(s);
  ASSERT_EQ(file.size(), 54u + 24);
  core::ByteReader r(file);
  std::uint32_t v[13] = {};
  r.skip(2);
  for (std::uint32_t& x : v) r.u32le(x);
  EXPECT_EQ(v[0], 78u);  // file size
  EXPECT_EQ(v[2], 54u);  // pixel offset
  EXPECT_EQ(v[3], 40u);  // info size
  EXPECT_EQ(v[6], 1u | 24u << 16);  // planes, bit count
  EXPECT_EQ(v[7], 0u);   // compression
  EXPECT_EQ(v[8], 0u);   // image size
  EXPECT_EQ(v[11], 0u);  // colours used
  EXPECT_EQ(static_cast<std::uint8_t>(file[54]), 7);
}

TEST(Bmp, HeaderFormsTruncationAndCompression) {
  const std::string rows = bytes_of({1, 2, 3, 0, 4, 5, 6, 0});  // 1 x 2, bottom row first
  Bmp v5 = bmp(1, 2, 24);
  v5.info_size = 124;
  v5.rows = rows;
  Bmp gap = v5;
  gap.info_size = 40;
  gap.gap = 10;  // rows at the pixel offset, past the table
  for (const Bmp& b : {v5, gap}) {
    DibSurface s;
    ASSERT_TRUE(decode::decode_bmp(build(b), s)) << b.info_size;
    EXPECT_EQ(px(s, 0, 1), 0x030201u);
    EXPECT_EQ(px(s, 0, 0), 0x060504u);
  }
  Bmp cut = bmp(1, 2, 24);
  cut.rows = rows.substr(0, 5);  // the top row is partly missing
  DibSurface s;
  ASSERT_TRUE(decode::decode_bmp(build(cut), s));
  EXPECT_EQ(px(s, 0, 1), 0x030201u);
  EXPECT_EQ(px(s, 0, 0), 0x000004u);
  Bmp rle = bmp(4, 3, 8, 1);
  rle.rows = bytes_of({4, 9, 0, 1});
  ASSERT_TRUE(decode::decode_bmp(build(rle), s));
  EXPECT_EQ(s.width, 4);
  EXPECT_EQ(s.height, 3);
  EXPECT_EQ(s.row(2)[0], 0);  // the right size, blank

  Bmp huge = bmp(30000, 30000, 24), zero = bmp(0, 5, 24), depth = bmp(2, 2, 7);
  std::string not_bmp = build(v5);
  not_bmp[0] = 'X';
  for (const std::string& bad : {build(huge), build(zero), build(depth), not_bmp, std::string("BM"), std::string()})
    EXPECT_FALSE(decode::decode_bmp(bad, s));
  EXPECT_FALSE(s.valid());
  // fuzz: a 54-byte header asking for 200 MB is refused under a smaller cap.
  EXPECT_FALSE(decode::decode_bmp(build(bmp(8205, 8461, 24)), s, std::size_t{16} << 20));
}

// fuzz: a header of a few bytes claiming a huge picture made it whole and
// blank. Uncompressed rows take their full size, so rows that not even the
// header's file size has room for were never in the file: the picture is
// the rows there are. A file cut short after its header keeps its size.
TEST(Bmp, RowsThatCannotBeInTheFileAreNotMade) {
  struct Case {
    int width, height, bits;
    std::size_t row_bytes;    // pixel bytes in the file
    std::uint32_t file_size;  // in the header; 0: the real size
    int rows;                 // height of the picture, 0: refused
  };
  const Case cases[] = {
      {2000, 2000, 24, 6, 0, 1},          // claims 12 MB, holds part of one row
      {2000, -2000, 24, 6, 0, 1},         // the same, top row first
      {4000, 1000, 1, 1000, 0, 2},        // 500 bytes a row: two rows, the second complete
      {3, 4, 24, 48, 0, 4},               // the whole file
      {3, 4, 24, 47, 0, 4},               // the top row nearly all there
      {3, 4, 24, 48, 20, 4},              // a whole file with a wrong file size
      {2000, 2000, 24, 0, 0, 0},          // no pixel bytes at all
      {3, 4, 8, 0, 0, 0},
      {3, 4, 24, 12, 54 + 48, 4},         // cut short: the header has room for every row
      {2000, 2000, 24, 6, 54 + 11999999, 1},  // ...but not for the last byte
  };
  for (const Case& c : cases) {
    Bmp b = bmp(c.width, c.height, c.bits);
    b.rows = std::string(c.row_bytes, '\x11');
    b.file_size = c.file_size;
    DibSurface s;
    EXPECT_EQ(decode::decode_bmp(build(b), s), c.rows > 0) << c.width << "x" << c.height << " " << c.row_bytes;
    if (c.rows == 0) continue;
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.rows);
  }
  // A top-down file keeps its first row on top.
  Bmp top = bmp(1, -3, 24);
  top.rows = bytes_of({1, 2, 3, 0, 4, 5, 6, 0});
  DibSurface s;
  ASSERT_TRUE(decode::decode_bmp(build(top), s));
  ASSERT_EQ(s.height, 2);
  EXPECT_EQ(px(s, 0, 0), 0x030201u);
  EXPECT_EQ(px(s, 0, 1), 0x060504u);
}

// ---------------------------------------------------------------- SPB

// An SPB stream: header, then per plane a start value and groups, each
// group given as (code bits..., values...).
struct SpbWriter {
  core::BitWriter w;
  SpbWriter(int width, int height) { w.put(static_cast<std::uint32_t>(width), 16), w.put(static_cast<std::uint32_t>(height), 16); }
  void bits(std::uint32_t v, int n) { w.put(v, n); }
  // A plane that stays 0: the start value, then groups of bit count 0.
  void zero_plane(int groups) {
    w.put(0, 8);
    for (int i = 0; i < groups; ++i) w.put(0, 3);
  }
};

TEST(Spb, TheSerpentineOfATwoByTwoPicture) {
  SpbWriter s(2, 2);
  s.bits(10, 8);                     // (0, 0)
  s.bits(1, 3);                      // 3 bits per difference
  s.bits(1, 3), s.bits(3, 3), s.bits(2, 3), s.bits(0, 3);  // +1 (1,0), +2 (1,1), -1 (0,1), dropped
  s.zero_plane(1), s.zero_plane(1);
  DibSurface p;
  ASSERT_TRUE(decode::decode_spb(s.w.finish(), p));
  EXPECT_EQ(px(p, 0, 0), 10u);
  EXPECT_EQ(px(p, 1, 0), 11u);
  EXPECT_EQ(px(p, 1, 1), 13u);
  EXPECT_EQ(px(p, 0, 1), 12u);
}

TEST(Spb, BitCountsZeroShortAndAbsolute) {
  // One row of 9: start 100, a group of count 0 (repeats), a group of
  // 1-bit differences (code 7, then 0), a group of absolute values.
  SpbWriter s(9, 1);
  s.bits(100, 8);
  s.bits(0, 3);                                             // 100 x 4
  s.bits(7, 3), s.bits(0, 1);                               // 1 bit each: k=1 -> +1, k=0 -> 0
  s.bits(1, 1), s.bits(0, 1), s.bits(1, 1), s.bits(1, 1);   // 101 101 102 103
  s.zero_plane(2), s.zero_plane(2);
  DibSurface p;
  ASSERT_TRUE(decode::decode_spb(s.w.finish(), p));
  const std::uint32_t expected[9] = {100, 100, 100, 100, 100, 101, 101, 102, 103};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(px(p, x, 0), expected[x]) << x;
  SpbWriter abs(5, 1);
  abs.bits(1, 8);
  abs.bits(6, 3);  // 8 bits: absolute
  for (int v : {250, 3, 128, 77}) abs.bits(static_cast<std::uint32_t>(v), 8);
  abs.zero_plane(1), abs.zero_plane(1);
  ASSERT_TRUE(decode::decode_spb(abs.w.finish(), p));
  EXPECT_EQ(px(p, 1, 0), 250u);
  EXPECT_EQ(px(p, 4, 0), 77u);
}

TEST(Spb, OnePixelWideZeroSizedAndCutStreams) {
  SpbWriter narrow(1, 3);
  narrow.bits(50, 8);
  narrow.bits(1, 3), narrow.bits(1, 3), narrow.bits(3, 3), narrow.bits(0, 3), narrow.bits(0, 3);  // +1, +2
  narrow.zero_plane(1), narrow.zero_plane(1);
  DibSurface p;
  ASSERT_TRUE(decode::decode_spb(narrow.w.finish(), p));
  EXPECT_EQ(px(p, 0, 0), 50u);  // a one-pixel row steps straight down
  EXPECT_EQ(px(p, 0, 1), 51u);
  EXPECT_EQ(px(p, 0, 2), 53u);

  EXPECT_FALSE(decode::decode_spb(SpbWriter(0, 4).w.finish(), p));
  EXPECT_FALSE(decode::decode_spb(SpbWriter(4, 0).w.finish(), p));
  EXPECT_FALSE(decode::decode_spb(std::string("\x00\x02", 2), p));

  SpbWriter cut(3, 1);
  cut.bits(9, 8);
  cut.bits(6, 3), cut.bits(40, 8);  // the group ends after its first value
  ASSERT_TRUE(decode::decode_spb(cut.w.finish(), p));
  EXPECT_EQ(px(p, 0, 0), 9u);
  EXPECT_EQ(px(p, 1, 0), 40u);
  EXPECT_EQ(px(p, 2, 0), 0u);  // the rest stays black
}

TEST(Spb, AHeaderLargerThanItsStreamCanReachIsRefused) {
  // The cheapest stream reaches 1 + 4 pixels per 3 bits; 9 x 1 needs 14
  // bits after the header, 10 x 1 needs 17.
  SpbWriter nine(9, 1), ten(10, 1);
  nine.zero_plane(2), ten.zero_plane(2);  // both end in the byte after 14 bits
  std::string huge = SpbWriter(8000, 8000).w.finish() + std::string(6, '\0');  // fuzz: 192 MB from 10 bytes
  struct Case {
    const char* what;
    std::string bytes;
    bool decoded;
  } cases[] = {
      {"reaches its last pixel", nine.w.finish(), true},
      {"one pixel too many", ten.w.finish(), false},
      {"a picture of 192 MB from 10 bytes", huge, false},
  };
  for (const Case& c : cases) {
    DibSurface p;
    EXPECT_EQ(decode::decode_spb(c.bytes, p), c.decoded) << c.what;
    EXPECT_EQ(p.valid(), c.decoded) << c.what;
  }
}

TEST(Spb, EncodedPicturesDecodeUnchanged) {
  std::mt19937 rng(3);
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{13, 5}, std::pair{64, 48}}) {
    DibSurface s;
    s.create(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3 * w; ++x)  // smooth with jumps, so every bit count is used
        s.row(y)[x] = static_cast<std::uint8_t>((rng() % 9 == 0) ? rng() : x * 3 + y + rng() % 5);
    DibSurface back;
    ASSERT_TRUE(decode::decode_spb(decode::encode_spb(s), back));
    EXPECT_EQ(back.bits, s.bits) << w << "x" << h;
  }
}

// ---------------------------------------------------------------- JPEG, PNG, GIF

TEST(Jpeg, DecodesColourAndGreyAndSurvivesBrokenStreams) {
  DibSurface s;
  ASSERT_TRUE(decode::decode_jpeg(make_jpeg(17, 9, false, 200, 40, 90), s));
  EXPECT_EQ(s.width, 17);
  EXPECT_EQ(s.height, 9);
  EXPECT_TRUE(near(px(s, 16, 8), 0xC8285A)) << std::hex << px(s, 16, 8);
  ASSERT_TRUE(decode::decode_picture(make_jpeg(8, 8, true, 120, 0, 0), s));
  EXPECT_TRUE(near(px(s, 3, 3), 0x787878)) << std::hex << px(s, 3, 3);
  const std::string good = make_jpeg(32, 32, false, 1, 2, 3);
  std::string garbage = good;
  for (std::size_t i = 20; i < garbage.size(); i += 3) garbage[i] = static_cast<char>(0xFF);
  decode::decode_jpeg(good.substr(0, good.size() / 2), s);  // whatever it gives, it returns
  decode::decode_jpeg(garbage, s);
  EXPECT_FALSE(decode::decode_jpeg("\xFF\xD8\xFF\xE0 not really", s));
  EXPECT_FALSE(decode::decode_picture("plain text", s));
}

TEST(Png, TheAlphaLayoutPutsEachCellsMaskBesideIt) {
  // 4 x 1, two cells: (10,20,30 alpha 255) (40,50,60 alpha 0) | (70,80,90 alpha 128) (1,2,3 alpha 255)
  const std::string file = make_png(4, 1, {10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 128, 1, 2, 3, 255});
  DibSurface s;
  ASSERT_TRUE(decode::decode_png(file, s, true, 2));
  ASSERT_EQ(s.width, 8);
  const std::uint32_t expected[8] = {0x0A141E, 0x28323C, 0x000000, 0xFFFFFF, 0x46505A, 0x010203, 0x7F7F7F, 0x000000};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px(s, x, 0), expected[x]) << x;
  ASSERT_TRUE(decode::decode_png(file, s, false, 2));
  EXPECT_EQ(s.width, 4);
  EXPECT_EQ(px(s, 2, 0), 0x46505Au);
  EXPECT_FALSE(decode::decode_png(file.substr(0, 30), s, false, 1));
}

TEST(Png, EveryColourTypeDepthAndInterlaceGivesTheSamePixels) {
  // Each file holds the same kind of picture: colour and alpha from the
  // position, so a row or column out of place shows.
  constexpr int kW = 9, kH = 10;
  struct Pixel {
    std::uint32_t rgb;
    int alpha;
  };
  const std::vector<std::uint32_t> palette = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
  const auto index = [](int x, int y) { return (x + 2 * y) % 4; };
  const auto grey = [](int x, int y) { return (x * 28 + y * 3) & 255; };
  const auto red = [](int x, int) { return x * 25; };
  const auto green = [](int, int y) { return y * 21; };
  const auto alpha = [](int x, int y) { return (x * y * 13 + 5) & 255; };
  struct Case {
    const char* name;
    int type, depth;
    bool interlace;
    std::function<std::vector<int>(int, int)> sample;
    std::function<Pixel(int, int)> expect;
    std::vector<std::uint8_t> trns = {};
  };
  const auto pal = [&](int x, int y) { return Pixel{palette[static_cast<std::size_t>(index(x, y))], 255}; };
  const auto rgba = [&](int x, int y) { return Pixel{std::uint32_t(red(x, y) << 16 | green(x, y) << 8 | 7), alpha(x, y)}; };
  const auto grey_alpha = [&](int x, int y) { return Pixel{0x010101u * grey(x, y), alpha(x, y)}; };
  const Case cases[] = {
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, [&](int x, int y) { return std::vector{index(x, y)}; }, pal},
      {"palette 2 with tRNS", PNG_COLOR_TYPE_PALETTE, 2, false, [&](int x, int y) { return std::vector{index(x, y)}; },
       [&](int x, int y) {
         const int a[4] = {255, 0, 128, 255};
         return Pixel{palette[static_cast<std::size_t>(index(x, y))], a[index(x, y)]};
       },
       {255, 0, 128}},
      {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, [&](int x, int y) { return std::vector{index(x, y)}; },
       pal},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, [&](int x, int y) { return std::vector{grey(x, y)}; },
       [&](int x, int y) { return Pixel{0x010101u * grey(x, y), 255}; }},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, [](int x, int y) { return std::vector{(x + y) % 16}; },
       [](int x, int y) { return Pixel{0x111111u * ((x + y) % 16), 255}; }},
      {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, [](int x, int y) { return std::vector{(x ^ y) & 1}; },
       [](int x, int y) { return Pixel{(x ^ y) & 1 ? 0xFFFFFFu : 0u, 255}; }},
      {"grey 8 with a key", PNG_COLOR_TYPE_GRAY, 8, false, [](int x, int) { return std::vector{x * 10}; },
       [](int x, int) { return Pixel{0x010101u * (x * 10), x == 3 ? 0 : 255}; }, {0, 30}},
      {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
       [&](int x, int y) { return std::vector{grey(x, y), alpha(x, y)}; }, grey_alpha},
      {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false,
       [&](int x, int y) { return std::vector{grey(x, y) * 257, alpha(x, y) * 257}; }, grey_alpha},
      {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, [&](int x, int y) { return std::vector{red(x, y), green(x, y), 7}; },
       [&](int x, int y) { return Pixel{rgba(x, y).rgb, 255}; }},
      {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false,
       [&](int x, int y) { return std::vector{red(x, y) * 257, green(x, y) * 257, 7 * 257}; },
       [&](int x, int y) { return Pixel{rgba(x, y).rgb, 255}; }},
      {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8, false,
       [&](int x, int y) { return std::vector{red(x, y), green(x, y), 7, alpha(x, y)}; }, rgba},
      {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16, false,
       [&](int x, int y) { return std::vector{red(x, y) * 257, green(x, y) * 257, 7 * 257, alpha(x, y) * 257}; }, rgba},
      {"RGBA interlaced", PNG_COLOR_TYPE_RGBA, 8, true,
       [&](int x, int y) { return std::vector{red(x, y), green(x, y), 7, alpha(x, y)}; }, rgba},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = picture_test::make_png_raw(kW, kH, c.type, c.depth, c.interlace, c.sample,
                                                        c.type == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<std::uint32_t>{}, c.trns);
    ASSERT_FALSE(file.empty());
    DibSurface plain, layout;
    ASSERT_TRUE(decode::decode_png(file, plain, false, 1));
    ASSERT_TRUE(decode::decode_png(file, layout, true, 1));
    ASSERT_EQ(plain.width, kW);
    ASSERT_EQ(plain.height, kH);
    ASSERT_EQ(layout.width, 2 * kW);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Pixel e = c.expect(x, y);
        const std::uint32_t mask = 0x010101u * static_cast<std::uint32_t>(255 - e.alpha);
        if (px(plain, x, y) != e.rgb || px(layout, x, y) != e.rgb || px(layout, kW + x, y) != mask)
          if (++wrong <= 3)
            ADD_FAILURE() << x << "," << y << ": " << std::hex << px(plain, x, y) << " " << px(layout, kW + x, y)
                          << " for " << e.rgb << " " << mask;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Gif, PalettesTransparencyPlacementAndTheFirstFrame) {
  using picture_test::GifFrame;
  const std::vector<std::uint32_t> global = {0xFF0000, 0x00FF00, 0x0000FF, 0x090909};
  std::vector<std::uint8_t> pattern(6 * 9);  // 6 x 9, enough rows for all four interlace passes
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>((i + i / 6) % 4);
  const auto at = [&](int x, int y) { return pattern[static_cast<std::size_t>(y * 6 + x)]; };
  struct Case {
    const char* name;
    int w, h;
    std::vector<std::uint32_t> global;
    std::vector<GifFrame> frames;
    std::function<std::uint32_t(int, int)> expect;
  };
  const auto plain = [&](int x, int y) { return global[at(x, y)]; };
  const Case cases[] = {
      {"global palette", 6, 9, global, {{0, 0, 6, 9, pattern}}, plain},
      {"local palette", 6, 9, {}, {{0, 0, 6, 9, pattern, -1, {0x112233, 0x445566, 0x778899, 0xAABBCC}}},
       [&](int x, int y) { return std::vector<std::uint32_t>{0x112233, 0x445566, 0x778899, 0xAABBCC}[at(x, y)]; }},
      {"transparent index", 6, 9, global, {{0, 0, 6, 9, pattern, 2}},
       [&](int x, int y) { return at(x, y) == 2 ? 0u : global[at(x, y)]; }},
      {"interlaced", 6, 9, global, {{0, 0, 6, 9, pattern, -1, {}, true}}, plain},
      {"an image inside the screen", 8, 11, global, {{1, 2, 6, 9, pattern}},
       [&](int x, int y) { return x < 1 || x >= 7 || y < 2 ? 0u : global[at(x - 1, y - 2)]; }},
      {"the first frame of an animation", 6, 9, global,
       {{0, 0, 6, 9, pattern, 1}, {0, 0, 6, 9, std::vector<std::uint8_t>(54, 3)}, {2, 2, 2, 2, {0, 0, 0, 0}}},
       [&](int x, int y) { return at(x, y) == 1 ? 0u : global[at(x, y)]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibSurface s;
    ASSERT_TRUE(decode::decode_picture(picture_test::make_gif_frames(c.w, c.h, c.global, c.frames), s));
    ASSERT_EQ(s.width, c.w);
    ASSERT_EQ(s.height, c.h);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (px(s, x, y) != c.expect(x, y) && ++wrong <= 3)
          ADD_FAILURE() << x << "," << y << ": " << std::hex << px(s, x, y) << " for " << c.expect(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

int write_gif(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
  return n;
}

TEST(Gif, TheFirstImageWithItsTransparentColourBlack) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_gif, &error);
  ASSERT_NE(gif, nullptr);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
  GraphicsControlBlock gcb{0, false, 0, 2};
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  EGifPutImageDesc(gif, 0, 0, 3, 2, false, nullptr);
  GifPixelType rows[2][3] = {{0, 1, 2}, {2, 3, 0}};
  EGifPutLine(gif, rows[0], 3);
  EGifPutLine(gif, rows[1], 3);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  DibSurface s;
  ASSERT_TRUE(decode::decode_picture(out, s));
  EXPECT_EQ(px(s, 0, 0), 0xFF0000u);
  EXPECT_EQ(px(s, 1, 0), 0x00FF00u);
  EXPECT_EQ(px(s, 2, 0), 0u);  // index 2 is transparent
  EXPECT_EQ(px(s, 1, 1), 0x090909u);
}

}  // namespace
}  // namespace zephel
