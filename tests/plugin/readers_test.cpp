// The reader plug-ins (archives, pictures, sounds), the font library of
// style 3 and font2bmp, each driven by a script.
#include <gtest/gtest.h>

#include "plugin_rig.h"

namespace zephel::plugin_test {
namespace {

// Builds a binary PPM: a text header, then three bytes a pixel, red first, with no padding between
// rows. ppm(4, 4, 0x102030) is the 11 bytes of "P6 4 4 255\n" followed by 48 bytes repeating 10 20
// 30.
std::string ppm(int w, int h, std::uint32_t rgb) {
  std::string s = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
  for (int i = 0; i < w * h; ++i) {
    // The cast keeps the low eight bits, so the shifts need no mask: 0xC08040 gives C0, then 80,
    // then 40.
    s.push_back(static_cast<char>(rgb >> 16));
    s.push_back(static_cast<char>(rgb >> 8));
    s.push_back(static_cast<char>(rgb));
  }
  return s;
}

// One entry is the name, a space, the size in decimal, a newline and the raw bytes:
// pack_entry("a", "xyz") is "a 3\nxyz". Nothing closes an entry, so entries can simply be joined,
// and the size alone tells where the next one starts.
std::string pack_entry(const std::string& name, const std::string& bytes) {
  return name + " " + std::to_string(bytes.size()) + "\n" + bytes;
}

TEST(ArchiveReader, AnArchivePluginProvidesAPicture) {
  testkit::TempDir d;
  install(d, "zprpack");
  // The wanted picture is the second entry, so the reader has to get past the first by its size.
  // The script asks for BG.bmp, which also checks that letter case does not matter.
  d.write("pack.txt", pack_entry("other.bmp", solid_bmp(2, 2, 0x00FF00)) + pack_entry("bg.bmp", solid_bmp(320, 240, 0x336699)));
  write_game(d, "arc \"pack.txt|zprpack.dll\"", "bg \"BG.bmp\",1");
  GameRun r = run_game(d, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.window(5, 5), 0x336699u);
}

TEST(ArchiveReader, RefusedWithoutTheFlagTheNameIsMissing) {
  testkit::TempDir d;
  install(d, "zprpack");
  // The picture is only inside the pack, so without the plug-in there is no other place to find
  // it.
  d.write("pack.txt", pack_entry("bg.bmp", solid_bmp(320, 240, 0x336699)));
  write_game(d, "arc \"pack.txt|zprpack.dll\"", "bg \"bg.bmp\",1");
  GameRun r = run_game(d, false);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ファイルbg.bmpを開けません。"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the game wanted the plug-in zprpack.dll"), std::string::npos) << r.err;
}

TEST(PictureReader, AReaderDecodesLooseAndExtractedFiles) {
  testkit::TempDir d;
  install(d, "zprppm");
  install(d, "zprpack");
  d.write("bg.ppm", ppm(320, 240, 0xC08040));
  // sp.ppm exists only in the pack, so it has to pass through the archive plug-in and then the
  // picture plug-in; bg.ppm needs just the latter.
  d.write("pack.txt", pack_entry("sp.ppm", ppm(4, 4, 0x102030)));
  write_game(d, "spi \"ppm|zprppm.dll\"\narc \"pack.txt|zprpack.dll\"",
             "bg \"bg.ppm\",1\nlsp 3,\":c;sp.ppm\",100,50\nprint 1");
  GameRun r = run_game(d, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.window(0, 0), 0xC08040u);
  EXPECT_EQ(r.window(100, 50), 0x102030u);
  // The sprite is 4 wide and covers x 100 to 103, so 104 is the first background column again.
  EXPECT_EQ(r.window(104, 50), 0xC08040u);
}

TEST(PictureReader, AFileTheReaderRejectsLoadsNothing) {
  testkit::TempDir d;
  install(d, "zprppm");
  // The header promises 999999 x 2 pixels, which is 5,999,994 bytes, but only five follow.
  d.write("bg.ppm", "P6 999999 2 255\nshort");
  write_game(d, "spi \"ppm|zprppm.dll\"", "bg \"bg.ppm\",1");
  GameRun r = run_game(d, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ロード失敗!"), std::string::npos) << r.err;
}

TEST(SoundReader, AnExpandedFilePlays) {
  testkit::TempDir d;
  install(d, "zprrawsound");
  d.write("beep.raw", std::string(2205, '\x90'));
  write_game(d, "soundpressplgin \"raw|zprrawsound.dll\"", "dwave 1,\"beep.raw\"\nwait 10");
  const std::string log = d.file("audio.log");
  GameRun r = run_game(d, true, log);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(d.read("audio.log").find("beep.raw"), std::string::npos) << d.read("audio.log");
}

TEST(SoundReader, WithoutTheFlagTheSoundIsSkipped) {
  testkit::TempDir d;
  install(d, "zprrawsound");
  d.write("beep.raw", std::string(2205, '\x90'));
  write_game(d, "soundpressplgin \"raw|zprrawsound.dll\"", "dwave 1,\"beep.raw\"\nwait 10");
  GameRun r = run_game(d, false, d.file("audio.log"));
  // Unlike a missing picture, a sound that cannot be read does not stop the game.
  ASSERT_EQ(r.status, 0) << r.err;
  // The log may not exist when nothing was played; an empty string then takes its place.
  const std::string log = d.exists("audio.log") ? d.read("audio.log") : std::string();
  EXPECT_EQ(log.find("beep.raw"), std::string::npos) << log;
  EXPECT_NE(r.err.find("the game wanted the plug-in zprrawsound.dll"), std::string::npos) << r.err;
}

TEST(FontLibrary, StyleThreeDrawsWhatTheLibraryGives) {
  testkit::TempDir d;
  install(d, "zprboxfont");
  // Two bytes a unit: one box of 8 x 8, the colour where the library is opaque.
  d.script(";mode320\n*define\ndllfont \"zprboxfont.dll\"\ngame\n*start\nbg #000000,1\nmojitype 3\n"
           "lsp 0,\":s/8,8,0;#FF0000AB\",10,20\nprint 1\nwait 1\nend\n");
  GameRun r = run_game(d, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.window(10, 20), 0xFF0000u);   // a corner of the box
  EXPECT_EQ(r.window(17, 27), 0xFF0000u);   // the opposite corner
  EXPECT_EQ(r.window(13, 23), 0x000000u);   // inside: transparent
  EXPECT_EQ(r.window(18, 20), 0x000000u);   // past the unit
}

TEST(FontSheet, Font2bmpWritesTheSheetAndRefusesBadSizes) {
  testkit::TempDir d;
  write_game(d, "", "font2bmp \"IPAGothic\",8,16");
  GameRun r = run_game(d, true);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(d.exists("testfont.bmp"));
  const std::string bmp = d.read("testfont.bmp");
  ASSERT_GE(bmp.size(), 26u);
  // A BMP keeps its width at offset 18, low byte first. 57 * 8 is 456, or 0x1C8, so the bytes are
  // C8 and 01; without the unsigned casts C8 could turn negative and spoil the sum.
  EXPECT_EQ(static_cast<unsigned char>(bmp[18]) | static_cast<unsigned char>(bmp[19]) << 8, 57 * 8);
  EXPECT_EQ(static_cast<unsigned char>(bmp[22]), 16);

  // A zero, a negative and a huge size, each in a folder of its own so that no earlier sheet can
  // be found. The refusal is only a message: the script still ends with status 0.
  for (const char* size : {"0,16", "8,-1", "1000000,16"}) {
    testkit::TempDir bad;
    write_game(bad, "", std::string("font2bmp \"IPAGothic\",") + size);
    GameRun b = run_game(bad, true);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_FALSE(bad.exists("testfont.bmp")) << size;
    EXPECT_NE(b.err.find("font2bmp: a character size"), std::string::npos) << b.err;
  }
}

}  // namespace
}  // namespace zephel::plugin_test
