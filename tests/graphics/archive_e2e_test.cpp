// The real binary over a game whose pictures sit in archives: a background
// packed with LZSS in data\arc.zpa, a sprite in SPB form, and the default
// transparency mode of `transmode`.
#include <gtest/gtest.h>

#include "archive/formats.h"
#include "graphics/decode/decode.h"
#include "pictures.h"
#include "platform/files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using picture_test::px;

// Each pass packs both pictures, runs the binary on the folder and reads single pixels back from
// its screenshot, so a fault in archive lookup, unpacking, decoding or drawing shows up as a wrong
// colour.
TEST(ArchiveEndToEnd, PicturesFromArchivesReachTheScreen) {
  // The second mode carries its own newline, so the empty one adds no line to the script and
  // leaves the default in force.
  for (const char* mode : {"", "transmode copy\n"}) {
    testkit::TempDir d;
    const std::string room = picture_test::solid_bmp(320, 240, 0x336699);
    // Column 0 is green and the rest red, which makes green the top-left colour that the default
    // mode keys out.
    const graphics::DibSurface key = picture_test::picture(4, 2, [](int x, int) { return x == 0 ? 0x00FF00u : 0xCC0000u; });
    std::vector<archive::PackItem> items(2);
    // The script asks for `BG/Room.bmp`, so the lookup has to ignore case and treat both slashes
    // alike.
    items[0].name = "bg\\room.bmp", items[0].compression = 2, items[0].data = archive::lzss_encode(room);
    // The data is already packed, so the unpacked size must come from the original picture; an SPB
    // stream holds its width and height in its own header.
    items[0].unpacked_size = static_cast<std::uint32_t>(room.size());
    items[1].name = "key.bmp", items[1].compression = 1, items[1].data = graphics::decode::encode_spb(key);
    d.write("data/arc.zpa", archive::build_zpa(items, 1));
    d.script(std::string(";mode320\n*define\nzpadir \"data\\\"\nzp2\n") + mode +
             "game\n*start\nbg \"BG/Room.bmp\",1\nlsp 1,\"key.bmp\",10,10\nprint 1\nend\n");
    const std::string shot = d.file("shot.png");
    auto r = testkit::run_zephel(d, {}, {"--screenshot", shot});
    ASSERT_EQ(r.status, 0) << r.err;
    graphics::DibSurface s;
    auto bytes = platform::read_file(shot);
    // A missing screenshot stops at the first operand, before the pointer is read.
    ASSERT_TRUE(bytes && graphics::decode::decode_png(*bytes, s, false, 1));
    EXPECT_EQ(px(s, 100, 100), 0x336699u);
    // The sprite covers x 10 to 13 and y 10 to 11, so this is its column 1.
    EXPECT_EQ(px(s, 11, 10), 0xCC0000u);
    EXPECT_EQ(px(s, 10, 10), *mode ? 0x00FF00u : 0x336699u) << mode;  // the top-left key, unless copy
  }
}

// PNG and GIF pictures, loose and archived, in a folder without any
// support file: the engine decodes both itself.
TEST(ArchiveEndToEnd, PngAndGifPicturesWithoutSupportFiles) {
  testkit::TempDir d;
  std::vector<std::uint8_t> rgba;
  // Red is x and green is y, so a pixel tells where it came from: (100, 50) must read 0x643240.
  // Red wraps above 255, but the points checked lie below that.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x40, 255});
  d.write("room.png", picture_test::make_png(320, 240, rgba));
  d.write("near.gif", picture_test::make_gif(2, 2, {0x112233, 0x445566}, {0, 1, 1, 0}));
  std::vector<archive::PackItem> items(2);
  // The indices start with 1, so the second colour, blue, lands at (20, 20) and the first at (21,
  // 20).
  items[0].name = "far.gif", items[0].data = picture_test::make_gif(3, 1, {0xA0B0C0, 0x0000FF}, {1, 0, 1});
  items[1].name = "pic.png", items[1].data = picture_test::make_png(1, 1, {0xCA, 0xFE, 0x01, 255});
  d.write("data/arc.zpa", archive::build_zpa(items, 1));
  // Going by the test above, the default mode would key out each sprite's top-left colour, yet the
  // checks below expect those pixels to be drawn; the `:c;` tag has to prevent that.
  d.script(";mode320\n*define\nzpadir \"data\\\"\nzp2\ngame\n*start\nbg \"room.png\",1\n"
           "lsp 1,\":c;near.gif\",10,10\nlsp 2,\":c;far.gif\",20,20\nlsp 3,\":c;pic.png\",30,30\nprint 1\nend\n");
  const std::string shot = d.file("shot.png");
  auto r = testkit::run_zephel(d, {}, {"--screenshot", shot});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(d.exists("zppng.dll"));
  graphics::DibSurface s;
  auto bytes = platform::read_file(shot);
  ASSERT_TRUE(bytes && graphics::decode::decode_png(*bytes, s, false, 1));
  EXPECT_EQ(px(s, 100, 50), 0x643240u);
  EXPECT_EQ(px(s, 10, 10), 0x112233u);
  EXPECT_EQ(px(s, 11, 10), 0x445566u);
  EXPECT_EQ(px(s, 10, 11), 0x445566u);
  EXPECT_EQ(px(s, 20, 20), 0x0000FFu);
  EXPECT_EQ(px(s, 21, 20), 0xA0B0C0u);
  EXPECT_EQ(px(s, 30, 30), 0xCAFE01u);
  EXPECT_EQ(px(s, 31, 30), 0x1F1E40u);  // the background beside the 1 x 1 picture
}

// The bad word stands in the define block, and the report names that word rather than `transmode`.
TEST(ArchiveEndToEnd, TransmodeTakesOnlyItsThreeWords) {
  auto r = testkit::run_script("*define\ntransmode sideways\ngame\n*start\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("不正な命令\"sideways\"です。"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
