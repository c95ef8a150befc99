// AVI capture: files the engine writes, read back by libavformat, and the
// writer's refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "movie_maker.h"
#include "sound/avi_file.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using movietest::decode_all;

std::uint32_t rgb_at(const movietest::DecodedFrame& f, int x, int y) {
  const std::uint8_t* p = f.rgb.data() + (static_cast<std::size_t>(y) * f.width + x) * 3;
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

std::uint32_t u32_at(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

TEST(AviCapture, FramesOfTheScreenReadBack) {
  testkit::TempDir game;
  game.script(";mode320\n*define\ngame\n*start\naviwriteopen \"cap.avi\",30,3\n"
              "bg \"#ff0000\",1\naviwrite 0\nbg \"#00ff00\",1\naviwrite 1\nbg \"#0000ff\",1\naviwrite 2\n"
              "aviwriteclose\nend\n");
  auto r = testkit::run_zephel(game);
  ASSERT_EQ(r.status, 0) << r.err;
  auto frames = decode_all(game.file("cap.avi"));
  ASSERT_EQ(frames.size(), 3u);
  const std::uint32_t want[] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].width, 320);
    EXPECT_EQ(frames[i].height, 240);
    EXPECT_EQ(frames[i].pts, static_cast<std::int64_t>(i));
    for (auto [x, y] : {std::pair{0, 0}, {319, 239}, {160, 120}}) EXPECT_EQ(rgb_at(frames[i], x, y), want[i]) << i;
  }
  // The fields that players and tools rely on.
  std::string bytes = game.read("cap.avi");
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32_at(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(108, 8), "vidsDIB ");
  EXPECT_EQ(u32_at(bytes, 100 + 8 + 24), 30u);  // rate
  EXPECT_EQ(u32_at(bytes, 100 + 8 + 32), 3u);   // length
  EXPECT_EQ(bytes.substr(220, 8), "Video #1");
  EXPECT_EQ(bytes.substr(bytes.size() - 3 * 16 - 8, 4), "idx1");
}

// A second open finishes the first file; a frame number that goes back is
// refused, and what was written before the refusal is kept whole.
TEST(AviCapture, ReopenAndFramesThatGoBack) {
  testkit::TempDir game;
  game.script(";mode320\n*define\ngame\n*start\nbg \"#ff0000\",1\naviwriteopen \"a.avi\",10,2\naviwrite 0\n"
              "aviwriteopen \"b.avi\",10,2\naviwrite 0\naviwrite 3\naviwrite 2\nend\n");
  auto r = testkit::run_zephel(game);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("AVIファイルへの書き込みに失敗しました。"), std::string::npos) << r.err;
  EXPECT_EQ(decode_all(game.file("a.avi")).size(), 1u);
  // Frames 0 and 3; 1 and 2 are empty frames that repeat the picture.
  std::string b = game.read("b.avi");
  ASSERT_GT(b.size(), 242u);
  auto frames = decode_all(game.file("b.avi"));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().pts, 3);
  EXPECT_EQ(rgb_at(frames.back(), 5, 5), 0xFF0000u);
}

// An old file of the name stays untouched until the new one is closed.
TEST(AviCapture, OldFileStaysUntilClose) {
  testkit::TempDir game;
  game.write("cap.avi", "old bytes");
  sound::AviWriter w;
  ASSERT_TRUE(w.open(game.file("cap.avi"), {4, 2, 30, 1}));
  ASSERT_TRUE(w.write(0, std::string(static_cast<std::size_t>(sound::avi_frame_size(4, 2)), '\x40')));
  EXPECT_EQ(game.read("cap.avi"), "old bytes");
  ASSERT_TRUE(w.close());
  EXPECT_EQ(decode_all(game.file("cap.avi")).size(), 1u);
}

TEST(AviCapture, WriterRefusals) {
  testkit::TempDir dir;
  const std::string frame(static_cast<std::size_t>(sound::avi_frame_size(8, 8)), '\x10');  // 24 x 8 bytes
  struct Case {
    const char* what;
    std::int64_t n;
    std::size_t size;
    bool ok;
  } cases[] = {
      {"first frame", 0, frame.size(), true},
      {"the same number again", 0, frame.size(), false},
      {"a short frame", 1, frame.size() - 1, false},
      {"a negative number", -1, frame.size(), false},
      {"the next frame", 1, frame.size(), true},
      {"a gap of four", 6, frame.size(), true},
      // Seven frames take 994 bytes closed; an eighth would take 1210.
      {"past the size limit", 7, frame.size(), false},
      {"a gap past any limit", 0x7FFFFFFF, frame.size(), false},
  };
  sound::AviWriter w;
  ASSERT_TRUE(w.open(dir.file("s.avi"), {8, 8, 25, 0}, 1200));
  for (const Case& c : cases) EXPECT_EQ(w.write(c.n, std::string_view(frame).substr(0, c.size)), c.ok) << c.what;
  ASSERT_TRUE(w.close());
  EXPECT_LE(dir.read("s.avi").size(), 1200u);
  auto frames = decode_all(dir.file("s.avi"));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().pts, 6);
  // Sizes and rates that cannot be recorded.
  sound::AviWriter bad;
  EXPECT_FALSE(bad.open(dir.file("r.avi"), {8, 8, 0, 1}));
  EXPECT_FALSE(bad.open(dir.file("r.avi"), {0, 8, 30, 1}));
  EXPECT_FALSE(bad.open(dir.file("no/such/dir/r.avi"), {8, 8, 30, 1}));
  EXPECT_FALSE(dir.exists("r.avi"));
}

}  // namespace
}  // namespace zephel
