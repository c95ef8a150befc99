// The real binary over game folders that hold what a game unpacked on
// Linux (or a hostile one) may hold: FIFOs, links out of the folder, file
// names in UTF-8, an LZSS entry that claims 4 GB, leftovers of killed writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "archive/formats.h"
#include "graphics/decode/decode.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

namespace fs = std::filesystem;

// A run that hangs is killed after this long and fails its test.
constexpr testkit::RunLimits kGuard{30, 0};

std::string solid_bmp(int w, int h, std::uint32_t rgb) {
  graphics::DibSurface s;
  s.create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = s.row(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(rgb), p[1] = static_cast<std::uint8_t>(rgb >> 8);
      p[2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  return graphics::decode::encode_bmp(s);
}

// The colour at (x, y) of the screenshot the run wrote, 0xRRGGBB.
std::uint32_t shot_pixel(const std::string& png, int x, int y) {
  graphics::DibSurface s;
  auto bytes = platform::read_file(png);
  if (!bytes || !graphics::decode::decode_png(*bytes, s, false, 1)) return 0xFFFFFFFFu;
  const std::uint8_t* p = s.row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// Regression: a FIFO named 0.txt (or a picture's name) blocked the loader in
// open() for ever. Only regular files are read; anything else is absent.
TEST(GameFiles, AFifoIsNeverOpenedAndCountsAsMissing) {
  testkit::TempDir game;
  ASSERT_EQ(::mkfifo(game.file("0.txt").c_str(), 0600), 0);
  game.script("*define\ngame\n*start\nこんにちは\\\nend\n", "1.txt");
  auto r = testkit::run_zephel(game, kGuard, "wait 2000\nclick 10 10\n");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.text.size(), 1u) << r.err;
  EXPECT_EQ(r.text[0], "こんにちは");

  testkit::TempDir pictures;
  ASSERT_EQ(::mkfifo(pictures.file("pic.bmp").c_str(), 0600), 0);
  pictures.script("*define\ngame\n*start\nbg \"pic.bmp\",1\nend\n");
  r = testkit::run_zephel(pictures, kGuard);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("ファイルpic.bmpを開けません。"), std::string::npos) << r.err;
}

// Regression: a link inside the game folder that leads out of it was
// followed, so a game could show any picture the user can read.
TEST(GameFiles, LinksOutOfTheGameFolderAreRefused) {
  testkit::TempDir game, outside;
  outside.write("private.bmp", solid_bmp(640, 480, 0xFF0000));
  game.write("pics/room.bmp", solid_bmp(640, 480, 0x0000FF));
  fs::create_symlink(outside.file("private.bmp"), game.file("out.bmp"));
  fs::create_symlink("pics/room.bmp", game.file("in.bmp"));
  game.script("*define\ngame\n*start\nbg \"in.bmp\",1\nbg \"out.bmp\",1\nend\n");
  const std::string shot = game.file("shot.png");
  auto r = testkit::run_zephel(game, kGuard, {}, {"--screenshot", shot});
  EXPECT_EQ(r.status, 2) << r.err;  // out.bmp is missing
  EXPECT_NE(r.err.find("zephel: refused " + game.file("out.bmp") + ": a link leads outside"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("ファイルout.bmpを開けません。"), std::string::npos) << r.err;
  EXPECT_EQ(shot_pixel(shot, 10, 10), 0x0000FFu);  // the link inside was followed
}

// A script names files in CP932; a game unpacked (or packed) on Linux has
// its Japanese names in UTF-8: loose files, ZPA and ZP2 entries all match.
TEST(GameFiles, Cp932NamesFindUtf8NamedFilesLooseAndInArchives) {
  struct Case {
    const char* what;
    const char* define;
  } cases[] = {{"loose", ""}, {"zpa", "zpa\n"}, {"zp2", ""}};
  for (const Case& c : cases) {
    testkit::TempDir game;
    const std::string picture = solid_bmp(640, 480, 0x00FF00);
    const std::string what = c.what;
    if (what == "loose") {
      game.write("画像/背景.bmp", picture);
    } else {
      archive::PackItem it;
      it.name = "画像\\背景.bmp";  // UTF-8, as a packer on Linux stores it
      it.data = what == "zpa" ? archive::lzss_encode(picture) : picture;
      it.compression = what == "zpa" ? 2 : 0;
      it.unpacked_size = static_cast<std::uint32_t>(picture.size());
      game.write(what == "zpa" ? "arc.zpa" : "00.zp2",
                 what == "zpa" ? archive::build_zpa({it}) : archive::build_zp2({it}));
    }
    game.script(std::string("*define\n") + c.define + "game\n*start\nbg \"画像\\背景.BMP\",1\nend\n");
    const std::string shot = game.file("shot.png");
    auto r = testkit::run_zephel(game, kGuard, {}, {"--screenshot", shot});
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(shot_pixel(shot, 10, 10), 0x00FF00u) << c.what;
  }
}

// AddressSanitizer reserves far more address space than the limit allows.
#if defined(__SANITIZE_ADDRESS__)
#define ZEPHEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEPHEL_TEST_ASAN 1
#endif
#endif
#if !defined(ZEPHEL_TEST_ASAN)
// Regression: an LZSS entry claiming 0xFFFFFFF0 unpacked bytes reserved 4 GB
// and ended the engine with bad_alloc under a memory limit. It is decoded to
// what its stream holds.
TEST(GameFiles, AnLzssEntryThatClaimsFourGigabytesShowsWhatItHolds) {
  testkit::TempDir game;
  const std::string picture = solid_bmp(640, 480, 0x804020);
  archive::PackItem it;
  it.name = "room.bmp";
  it.data = archive::lzss_encode(picture);
  it.compression = 2;
  it.unpacked_size = 0xFFFFFFF0u;
  game.write("arc.zpa", archive::build_zpa({it}));
  game.script("*define\nzpa\ngame\n*start\nbg \"room.bmp\",1\nend\n");
  const std::string shot = game.file("shot.png");
  auto r = testkit::run_zephel(game, testkit::RunLimits{30, 2 * 1024 * 1024}, {}, {"--screenshot", shot});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shot_pixel(shot, 10, 10), 0x804020u);
}
#endif

// Regression: a run killed during an atomic write left its temporary file
// behind for ever. The engine's own pattern goes at start-up, in the game
// directory and the save directory; nothing else does.
TEST(GameFiles, LeftoversOfKilledWritesGoAtStartUp) {
  testkit::TempDir game, saves;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const char* const leftovers[] = {"gloval.sav.zephel-partial-q7Xr2B", "save3.dat.zephel-partial-000aZz"};
  const char* const kept[] = {"save3.dat.tmpq7Xr2B", "bg.zephel-partial-q7Xr2", "zephel-partial-q7Xr2B.bmp"};
  for (const testkit::TempDir* dir : {&game, &saves}) {
    for (const char* name : leftovers) dir->write(name, std::string(4096, 'x'));
    for (const char* name : kept) dir->write(name, "game file");
    for (const auto& entry : fs::directory_iterator(dir->path())) fs::last_write_time(entry.path(), old);
  }
  game.script("*define\ngame\n*start\nend\n");
  auto r = testkit::run_zephel(game, kGuard, {}, {"--save-dir", saves.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const testkit::TempDir* dir : {&game, &saves}) {
    for (const char* name : leftovers) EXPECT_FALSE(dir->exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(dir->exists(name)) << name;
  }
}

}  // namespace
}  // namespace zephel
