// PNG output of DIB pictures (screenshots and frame dumps), read back with
// libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

TEST(PngWriter, WritesRowsTopDownInRgbOrder) {
  // A 3 x 2 DIB: rows bottom-up, B,G,R bytes, rows padded to 4 bytes.
  const int w = 3, h = 2, stride = 12;
  // Three pixels take 9 of the 12 bytes in a row. The other 3 keep the value 0xEE, which would
  // turn up in the result if padding were written as picture data.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * h), 0xEE);
  auto put = [&](int x, int y_from_top, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = bits.data() + (h - 1 - y_from_top) * stride + x * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
  };
  // Red tells the column and green the row, so swapped channels, flipped rows or a wrong stride
  // each change the result.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x, y, static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(100 + y), 7);
  put(0, 0, 255, 0, 0);
  testkit::TempDir dir;
  ASSERT_TRUE(platform::write_png(dir.file("p.png"), {bits.data(), w, h, stride}));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, dir.file("p.png").c_str()));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  image.format = PNG_FORMAT_RGB;
  // The size macro works from the format, so the format has to be set first: 3 x 2 pixels of 3
  // bytes make 18.
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  const std::vector<std::uint8_t> expected = {255, 0, 0,   10, 100, 7, 20, 100, 7,
                                              0,   101, 7, 10, 101, 7, 20, 101, 7};
  EXPECT_EQ(rgb, expected);
}

TEST(PngWriter, RefusesAnEmptyPictureOrAnUnwritablePath) {
  testkit::TempDir dir;
  // 12 bytes are more than the 1 x 1 picture with stride 4 needs, so only the missing folder can
  // make that call fail.
  std::vector<std::uint8_t> bits(12, 0);
  EXPECT_FALSE(platform::write_png(dir.file("e.png"), {nullptr, 0, 0, 0}));
  EXPECT_FALSE(platform::write_png(dir.file("no/dir/p.png"), {bits.data(), 1, 1, 4}));
  // The refusal must come before a file is created.
  EXPECT_FALSE(dir.exists("e.png"));
}

}  // namespace
}  // namespace zephel
