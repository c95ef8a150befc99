// The picture tools and the screenshot slot, run by the real binary over
// game folders made here: the files they write are compared byte for byte
// with BMPs built by the test, and every write stays inside the game folder
// (or the save directory).
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <filesystem>

#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "pictures.h"
#include "screen_harness.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using graphics::DibSurface;
using picture_test::picture;
using picture_test::px;

std::string report(std::string_view title, std::string_view message) {
  return std::string(title) + "\n" + std::string(message) + "\n\n";
}

testkit::RunResult run(const testkit::TempDir& d, const std::string& body, const std::vector<std::string>& extra = {}) {
  d.script(";mode320\n*define\ngame\n*start\n" + body + "\nend\n");
  return testkit::run_zephel(d, {}, extra);
}

std::uint32_t channel_mean(const std::vector<std::uint32_t>& cs) {
  std::uint32_t out = 0;
  for (int k = 0; k < 24; k += 8) {
    std::uint32_t sum = 0;
    for (std::uint32_t c : cs) sum += (c >> k) & 255;
    out |= (sum / static_cast<std::uint32_t>(cs.size())) << k;
  }
  return out;
}

std::uint32_t scene(int x, int y) { return static_cast<std::uint32_t>((x * 7 % 256) << 16 | (y * 5 % 256) << 8 | ((x ^ y) & 255)); }

TEST(Screenshot, HalvedEnlargedKeptAndReleased) {
  testkit::TempDir d;
  d.write("room.bmp", picture_test::bmp(320, 240, scene));
  auto r = run(d,
               "bg \"room.bmp\",1\n"
               "getscreenshot 160,120\nsavescreenshot \"half.bmp\"\nsavescreenshot \"gone.bmp\"\n"
               "getscreenshot 640,480\nsavescreenshot2 \"big.bmp\"\nsavescreenshot2 \"big2.bmp\"\n"
               "deletescreenshot\nsavescreenshot2 \"none.bmp\"");
  ASSERT_EQ(r.status, 0) << r.err;
  // Halving: the mean of each 2 x 2 block.
  const DibSurface half = picture(160, 120, [](int x, int y) {
    return channel_mean({scene(2 * x, 2 * y), scene(2 * x + 1, 2 * y), scene(2 * x, 2 * y + 1), scene(2 * x + 1, 2 * y + 1)});
  });
  EXPECT_EQ(d.read("half.bmp"), graphics::decode::encode_bmp(half));
  const std::string big = graphics::decode::encode_bmp(picture(640, 480, [](int x, int y) { return scene(x / 2, y / 2); }));
  EXPECT_EQ(d.read("big.bmp"), big);
  EXPECT_EQ(d.read("big2.bmp"), big);  // savescreenshot2 keeps the slot
  EXPECT_FALSE(d.exists("gone.bmp"));  // savescreenshot released it
  EXPECT_FALSE(d.exists("none.bmp"));
}

TEST(Screenshot, SizesThatMakeNoPictureAreReported) {
  for (const char* size : {"0,10", "10,-1", "100000,100000"}) {
    testkit::TempDir d;
    auto r = run(d, std::string("getscreenshot ") + size);
    EXPECT_EQ(r.status, 2) << size;
    EXPECT_NE(r.err.find(report("エラー", "画像のサイズが不正です。")), std::string::npos) << size << r.err;
  }
}

// Names that lead out of the game folder write nothing anywhere; with
// --save-dir the file goes there and not into the game folder.
TEST(Screenshot, WritesStayInsideTheGameFolderOrTheSaveDirectory) {
  testkit::TempDir d, outside;
  d.write("room.bmp", picture_test::solid_bmp(320, 240, 0x204060));
  const std::string escape = "../" + std::filesystem::path(outside.path()).filename().string() + "/up.bmp";
  auto r = run(d, "bg \"room.bmp\",1\ngetscreenshot 8,8\nsavescreenshot2 \"" + escape + "\"\nsavescreenshot2 \"" +
                      outside.file("abs.bmp") + "\"\nsavescreenshot2 \"in.bmp\"");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(outside.exists("up.bmp"));
  EXPECT_FALSE(outside.exists("abs.bmp"));
  EXPECT_EQ(d.read("in.bmp"), picture_test::solid_bmp(8, 8, 0x204060));

  testkit::TempDir g, save;
  g.write("room.bmp", picture_test::solid_bmp(320, 240, 0x204060));
  r = run(g, "bg \"room.bmp\",1\ngetscreenshot 8,8\nsavescreenshot \"sv\\s.bmp\"", {"--save-dir", save.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(save.read("sv/s.bmp"), picture_test::solid_bmp(8, 8, 0x204060));
  EXPECT_FALSE(g.exists("sv/s.bmp"));
}

std::uint32_t tile_colour(int x, int y) { return static_cast<std::uint32_t>(x << 16 | y << 8 | 0x11); }

TEST(Bmpcut, TilesNamedByColumnThenRow) {
  testkit::TempDir d;
  d.write("p.bmp", picture_test::bmp(100, 60, tile_colour));
  // An 8-bit picture gives 24-bit tiles.
  DibSurface pal;
  pal.create(4, 2, 8);
  for (int i = 0; i < 4; ++i) pal.palette[4 * i + 2] = static_cast<std::uint8_t>(60 * i);
  for (int x = 0; x < 4; ++x) pal.row(1)[x] = static_cast<std::uint8_t>(x);
  d.write("q.bmp", graphics::decode::encode_bmp(pal));
  auto r = run(d, "bmpcut \"p.bmp\",2,3\nbmpcut \"q.bmp\",2,1");
  ASSERT_EQ(r.status, 0) << r.err;
  for (int c = 0; c < 2; ++c)
    for (int row = 0; row < 3; ++row) {
      const std::string name = "_p.bmp" + std::to_string(c) + std::to_string(row) + ".bmp";
      ASSERT_TRUE(d.exists(name)) << name;
      EXPECT_EQ(d.read(name), picture_test::bmp(50, 20, [&](int x, int y) { return tile_colour(50 * c + x, 20 * row + y); }))
          << name;
    }
  EXPECT_EQ(d.read("_q.bmp10.bmp"), picture_test::bmp(2, 2, [](int x, int y) { return y == 1 ? (60u * (x + 2)) << 16 : 0u; }));
}

TEST(Bmpcut, RefusesCountsThatMakeNoTile) {
  for (const char* counts : {"0,1", "1,-2", "200,1"}) {
    testkit::TempDir d;
    d.write("p.bmp", picture_test::solid_bmp(100, 60, 1));
    auto r = run(d, std::string("bmpcut \"p.bmp\",") + counts);
    EXPECT_EQ(r.status, 2) << counts;
    EXPECT_NE(r.err.find(report("エラー", "画像のサイズが不正です。")), std::string::npos) << counts << r.err;
    // p.bmp, 0.txt (and the settings every run leaves): no tile.
    auto files = std::count_if(std::filesystem::directory_iterator(d.path()), {},
                               [](const auto& f) { return f.path().filename() != "envdata"; });
    EXPECT_EQ(files, 2) << counts;
  }
  testkit::TempDir d;
  auto r = run(d, "bmpcut \"missing.bmp\",1,1");
  EXPECT_NE(r.err.find("ファイルmissing.bmpを開けません。"), std::string::npos) << r.err;
}

TEST(Chainbmp, AppendsToTheRightOfOut) {
  testkit::TempDir d;
  d.write("a.bmp", picture_test::solid_bmp(3, 2, 0xAA0000));
  d.write("b.bmp", picture_test::solid_bmp(2, 3, 0x00BB00));
  auto r = run(d, "chainbmp \"a.bmp\"");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("out.bmp"), d.read("a.bmp"));
  r = run(d, "chainbmp \"b.bmp\"\nchainbmp \"missing.bmp\"");
  ASSERT_EQ(r.status, 0) << r.err;
  // As high as the appended picture: out.bmp at the top left, black below it.
  EXPECT_EQ(d.read("out.bmp"),
            picture_test::bmp(5, 3, [](int x, int y) { return x >= 3 ? 0x00BB00u : y < 2 ? 0xAA0000u : 0u; }));
}

// bw2a on a 6 x 3 pair: columns 0 and 5 and row 0 fully transparent, so the
// result is trimmed to columns 1..4 and rows 1..2.
std::uint32_t on_black(int x, int y) { return (x == 0 || x == 5 || y == 0) ? 0u : static_cast<std::uint32_t>(0x102030 * x); }
std::uint32_t on_white(int x, int y) {
  if (x == 0 || x == 5 || y == 0) return 0xFFFFFF;
  if (x == 1) return on_black(x, y);  // identical: opaque
  return on_black(x, y) + 0x030609;   // mask (9 + 6 + 3) / 3 = 6
}

TEST(Bw2a, ColourAndMaskTrimmedAndWrittenIntoOut) {
  testkit::TempDir d;
  d.write("ch_b.bmp", picture_test::bmp(6, 3, on_black));
  d.write("ch_w.bmp", picture_test::bmp(6, 3, on_white));
  d.write("b/f.bmp", picture_test::bmp(6, 3, on_black));
  d.write("w/f.bmp", picture_test::bmp(6, 3, on_white));
  d.write("solo_b.bmp", picture_test::bmp(2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0x000000u; }));
  auto r = run(d, "bw2a \"ch\"\nbw2a3 \"f.bmp\"\nbw2a2 \"solo\"\nbw2a \"missing\"");
  ASSERT_EQ(r.status, 0) << r.err;
  auto mask = [](int x, int y) { return (x == 0 || x == 5 || y == 0) ? 0xFFFFFFu : x == 1 ? 0u : 0x060606u; };
  EXPECT_EQ(d.read("out/ch.bmp"), picture_test::bmp(8, 2, [&](int x, int y) {
              return x < 4 ? on_black(x + 1, y + 1) : mask(x - 4 + 1, y + 1);
            }));
  // bw2a3 keeps the whole picture.
  EXPECT_EQ(d.read("out/f.bmp"),
            picture_test::bmp(12, 3, [&](int x, int y) { return x < 6 ? on_black(x, y) : mask(x - 6, y); }));
  // bw2a2 against pure white: black gives 255, white itself 0.
  EXPECT_EQ(d.read("out/solo.bmp"), picture_test::bmp(4, 1, [](int x, int) {
              return std::array<std::uint32_t, 4>{0, 0xFFFFFF, 0xFFFFFF, 0}[static_cast<std::size_t>(x)];
            }));
  EXPECT_FALSE(d.exists("out/missing.bmp"));
}

TEST(Bw2a, PicturesOfDifferentSizesWriteNothing) {
  testkit::TempDir d;
  d.write("x_b.bmp", picture_test::solid_bmp(4, 2, 0));
  d.write("x_w.bmp", picture_test::solid_bmp(3, 2, 0xFFFFFF));
  auto r = run(d, "bw2a \"x\"");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(d.exists("out/x.bmp"));
}

// The differences along each row of each channel over 640 x 480, the
// picture's outside counting as black.
TEST(Grptest, DifferenceHistogramOfA640By480Area) {
  testkit::TempDir d;
  d.write("g.bmp", picture_test::bmp(2, 1, [](int x, int) { return x ? 0x0A1900u : 0x0A141Eu; }));
  d.write("out.txt", "old");
  auto r = run(d, "grptest \":c;g.bmp\"");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("out.txt"), testkit::sjis("\":c;g.bmp\" 解析結果\r\n-30 = 1\r\n-25 = 1\r\n-10 = 1\r\n0 = 921593\r\n"
                                             "5 = 1\r\n10 = 1\r\n20 = 1\r\n30 = 1\r\n"));
  r = run(d, "grptest \"missing.bmp\"");
  EXPECT_NE(r.err.find("ファイルmissing.bmpを開けません。"), std::string::npos) << r.err;
}

// convgif puts the picture into the background slot at the top left; the
// screen shows it only once it is composed again.
TEST(Convgif, IntoTheBackgroundSlotWithoutShowingIt) {
  for (const char* after : {"", "\nrepaint"}) {
    testkit::TempDir d;
    d.write("room.bmp", picture_test::solid_bmp(320, 240, 0x102030));
    d.write("p.gif", picture_test::make_gif(2, 1, {0xFF8800, 0x0000FF}, {0, 1}));
    const std::string shot = d.file("shot.png");
    auto r = run(d, std::string("bg \"room.bmp\",1\nconvgif \"p.gif\"") + after, {"--screenshot", shot});
    ASSERT_EQ(r.status, 0) << r.err;
    DibSurface s;
    auto bytes = platform::read_file(shot);
    ASSERT_TRUE(bytes && graphics::decode::decode_png(*bytes, s, false, 1));
    EXPECT_EQ(px(s, 0, 0), *after ? 0xFF8800u : 0x102030u) << after;
    EXPECT_EQ(px(s, 1, 0), *after ? 0x0000FFu : 0x102030u) << after;
    EXPECT_EQ(px(s, 2, 0), 0x102030u);
  }
  testkit::TempDir d;
  d.write("room.bmp", picture_test::solid_bmp(320, 240, 0x102030));
  d.write("bad.gif", "GIF89a but no more");
  auto r = run(d, "bg \"room.bmp\",1\nconvgif \"bad.gif\"");
  EXPECT_NE(r.err.find(report("エラー", "JPEGがロード出来ません。OLEが使えません")), std::string::npos) << r.err;
}

// Each column's middle rows stretched to the full height: the centre column
// stays, the edge columns lose 13 rows at the top and the bottom (320 wide).
TEST(Panoramatest, ColumnsStretchedTowardsTheEdges) {
  testkit::TempDir d;
  d.write("rows.bmp", picture_test::bmp(320, 240, [](int x, int y) { return static_cast<std::uint32_t>((x & 255) << 16 | y << 8); }));
  screen_test::write_game(d, "", "bg \"rows.bmp\",1\npanoramatest\nwait 100");
  screen_test::Run r = screen_test::run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.frames.empty());
  const DibSurface& window = r.frames.back().picture;
  struct Case {
    int x, y, row;  // the source row that lands at (x, y)
  };
  const Case cases[] = {{160, 0, 0},   {160, 239, 239}, {160, 100, 100}, {0, 0, 13},   {0, 120, 120},
                        {0, 239, 226}, {80, 0, 3},      {80, 239, 236},  {319, 0, 13}, {319, 239, 226}};
  for (const Case& c : cases)
    EXPECT_EQ(screen_test::pixel(window, c.x, c.y), static_cast<std::uint32_t>((c.x & 255) << 16 | c.row << 8))
        << c.x << "," << c.y;
  EXPECT_EQ(screen_test::pixel(r.display(), 0, 0), 0u);  // the display surface is left alone
}

// Tool names that lead out of the game folder read and write nothing there.
TEST(PictureTools, NamesLeadingOutsideTouchNothing) {
  testkit::TempDir outside;
  const std::string up = "../" + std::filesystem::path(outside.path()).filename().string() + "/";
  outside.write("ch_b.bmp", picture_test::solid_bmp(2, 2, 0));
  outside.write("ch_w.bmp", picture_test::solid_bmp(2, 2, 0xFFFFFF));
  outside.write("a.bmp", picture_test::solid_bmp(2, 2, 0x123456));
  const std::string bodies[] = {
      "bw2a \"" + up + "ch\"",
      "bw2a2 \"" + up + "ch\"",
      "bw2a3 \"../" + up + "ch_b.bmp\"",
      "chainbmp \"" + up + "a.bmp\"",
      "chainbmp \"" + outside.file("a.bmp") + "\"",
  };
  for (const std::string& body : bodies) {
    testkit::TempDir d;
    d.write("ch_b.bmp", picture_test::solid_bmp(2, 2, 0));
    auto r = run(d, body);
    ASSERT_EQ(r.status, 0) << body << r.err;
    EXPECT_FALSE(d.exists("out")) << body;
    EXPECT_FALSE(d.exists("out.bmp")) << body;
    EXPECT_FALSE(outside.exists("out")) << body;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), {}), 3) << body;
  }
}

// grptest shows the picture at the top left of the window.
TEST(Grptest, ShowsThePicture) {
  testkit::TempDir d;
  d.write("g.bmp", picture_test::solid_bmp(4, 4, 0xABCDEF));
  screen_test::write_game(d, "", "grptest \"g.bmp\"\nwait 100");
  screen_test::Run r = screen_test::run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(r.frames.empty());
  EXPECT_EQ(screen_test::pixel(r.frames.back().picture, 3, 3), 0xABCDEFu);
  EXPECT_EQ(screen_test::pixel(r.frames.back().picture, 4, 4), 0u);
}

}  // namespace
}  // namespace zephel
