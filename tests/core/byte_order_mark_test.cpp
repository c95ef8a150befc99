// A game whose script files were saved as UTF-8 with a byte-order mark by a
// Windows editor runs as if the marks were not there.
#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

TEST(ByteOrderMark, HeaderAndLabelsAfterAMarkAreSeen) {
  testkit::TempDir game;
  // The header and *define stand right after the mark of 0.txt, *start
  // right after the mark of 1.txt.
  game.write("0.txt", kBom + ";mode800\n*define\ngame\n");
  game.write("1.txt", kBom + "*start\nmov %1, 7\nend\n");
  std::string shot = game.file("shot.png");
  auto r = testkit::run_zephel(game, "", {"--screenshot", shot});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 7);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str()));
  EXPECT_EQ(image.width, 800u);
  EXPECT_EQ(image.height, 600u);
  png_image_free(&image);
}

TEST(ByteOrderMark, ReportsCountLinesWithoutTheMark) {
  testkit::TempDir game;
  game.write("0.txt", kBom + "*define\ngame\n*start\nxyz\n");
  auto r = testkit::run_zephel(game);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("0.txt line:4\n"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
