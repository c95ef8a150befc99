// LoadImage in process over game folders made by the test: tags, the
// loading order through loose files and the archives, the flags that
// quieten missing files, and every message of loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive/formats.h"
#include "archive/game_fixture.h"
#include "archive/lookup.h"
#include "graphics/decode/decode.h"
#include "graphics/image_load.h"
#include "persistence/persistence.h"
#include "pictures.h"

namespace zephel {
namespace {

using archive_test::Game;
using graphics::DibSurface;
using graphics::ImageSlot;

using picture_test::bmp;
using picture_test::picture;
using picture_test::px;

std::string solid(int w, int h, std::uint32_t c) { return picture_test::solid_bmp(w, h, c); }

// Loads a tag into a fresh slot; the report when loading stopped the run.
struct Load {
  ImageSlot slot;
  std::string report;
};

// The slot is returned even when loading stopped the run, so a test can check both the message and
// what was left in the slot. An empty report means that loading ran to its end.
Load load(Game& g, const std::string& tag) {
  Load r;
  r.report = g.report([&] { graphics::load_image(g.e(), r.slot, tag); });
  return r;
}

TEST(LoadImage, LooseFilesOptionsAndTheReloadThatCostsNothing) {
  Game g;
  // Column x holds blue x * 0x10, so a pixel's value tells its column. The six columns make three
  // cells of two, and alpha mode gives half of each cell to the mask, which is why the cell width
  // below is 1.
  g.dir.write("Walk.BMP", bmp(6, 2, [](int x, int) { return static_cast<std::uint32_t>(x * 0x10); }));
  Engine& e = g.e();
  e.persist.file_log.on = true;  // filelog: loaded images are logged
  ImageSlot s;
  graphics::load_image(e, s, ":a/3,100,0;walk.bmp");  // any letter case
  ASSERT_TRUE(s.has_bitmap());
  EXPECT_EQ(s.trans_mode, graphics::kAlpha);
  EXPECT_EQ(s.cell_count, 3);
  EXPECT_EQ(s.interval, 100);
  EXPECT_EQ(graphics::cell_width(s), 1);
  EXPECT_EQ(px(s.surface, 5, 1), 0x50u);
  // With the file gone, a second read would fail, so the next load can only succeed from what the
  // slot already holds.
  std::filesystem::remove(g.dir.file("Walk.BMP"));
  // Moved off the first cell to show that the shortcut for an unchanged tag still rewinds the
  // animation.
  s.current_cell = 2;
  graphics::load_image(e, s, ":a/3,100,0;walk.bmp");  // the same tag: not read again
  EXPECT_TRUE(s.has_bitmap());
  EXPECT_EQ(s.current_cell, 0);
  EXPECT_TRUE(persistence::file_logged(e, "WALK.BMP"));

  graphics::load_image(e, s, "*2");  // a placeholder never touches the disk
  EXPECT_EQ(s.surface.width, 1);
  EXPECT_EQ(s.trans_mode, graphics::kLeftUp);
  EXPECT_EQ(s.tag, "*2");
}

TEST(LoadImage, TheDefaultModeAndPalettedPictures) {
  Game g;
  DibSurface p;
  p.create(2, 1, 8);
  // A palette entry takes four bytes, blue first, so this sets the green of entry 3. The pixel at
  // column 1 uses that entry and must read back as 0x00EE00.
  p.palette[4 * 3 + 1] = 0xEE;
  p.row(0)[1] = 3;
  g.dir.write("p.bmp", graphics::decode::encode_bmp(p));
  Engine& e = g.e();
  e.graphics.images.default_mode = graphics::kCopy;
  // The number after the exclamation mark is a palette index, kept as the key. The mode in the tag
  // wins over the default set above, and the surface stays at 8 bits instead of being widened.
  Load r = load(g, ":!3;p.bmp");
  ASSERT_EQ(r.report, "");
  EXPECT_EQ(r.slot.surface.bit_count, 8);
  EXPECT_EQ(r.slot.trans_mode, graphics::kSelect);
  EXPECT_EQ(r.slot.key_index, 3);
  EXPECT_EQ(px(r.slot.surface, 1, 0), 0x00EE00u);
  EXPECT_EQ(load(g, "p.bmp").slot.trans_mode, graphics::kCopy);
  // The two filters differ on paletted pictures: channel factors stop the run with a message,
  // while brightness is skipped without one.
  EXPECT_NE(load(g, "<rgb1,2,3>p.bmp").report.find("フルカラー画像以外ではフィルタはかけられません"), std::string::npos);
  EXPECT_EQ(load(g, "<b10>p.bmp").report, "");  // paletted pictures are left alone
}

TEST(LoadImage, StripesBrightnessAndChannelFactors) {
  Game g;
  g.dir.write("c.bmp", solid(4, 1, 0x80C0FF));
  // No file is involved: the tag itself gives the size and the colours. Two colours share 640
  // columns, so the border lies between 319 and 320.
  Load r = load(g, ":c;>640,20,#FF0000#00FF00");
  ASSERT_TRUE(r.slot.has_bitmap());
  EXPECT_EQ(r.slot.surface.width, 640);
  EXPECT_EQ(px(r.slot.surface, 319, 19), 0xFF0000u);
  EXPECT_EQ(px(r.slot.surface, 320, 0), 0x00FF00u);
  // Two cells over four columns leave columns 0 and 1 in the first cell. 0x80 becomes 128 * 128 /
  // 255 = 64, and column 2 must keep its old colour.
  r = load(g, "<b128>:c/2;c.bmp");  // the first cell only
  EXPECT_EQ(px(r.slot.surface, 1, 0), static_cast<std::uint32_t>((0x80 * 128 / 255) << 16 | (0xC0 * 128 / 255) << 8 | 128));
  EXPECT_EQ(px(r.slot.surface, 2, 0), 0x80C0FFu);
  EXPECT_EQ(px(load(g, "<rgb255,0,0>c.bmp").slot.surface, 3, 0), 0x800000u);
  // Each channel is scaled and clamped by itself: 0x80 gives 150 (0x96), 0xC0 gives 225 (0xE1),
  // and only 0xFF reaches the limit.
  EXPECT_EQ(px(load(g, "<b300>c.bmp").slot.surface, 0, 0), 0x96E1FFu);  // 0xFF * 300 / 255 clamped to 255
  // A negative brightness ends at black and doesn't wrap round to bright values.
  EXPECT_EQ(px(load(g, "<b-4>c.bmp").slot.surface, 0, 0), 0u);
  EXPECT_NE(load(g, ":c;>0,20,#FF0000").report.find("ロード失敗!"), std::string::npos);  // no picture made
  ImageSlot s;
  graphics::load_image(g.e(), s, ":c;>4,4,#123456");
  EXPECT_EQ(s.tag, ":c;>4,4,#123456");
}

TEST(LoadImage, MaskFiles) {
  Game g;
  g.dir.write("pic.bmp", solid(3, 2, 0x102030));
  // The mask is placed to the right of the picture, so the slot is 3 + 3 columns wide. The mask's
  // two pixels land on columns 3 and 4 of row 0; column 5 and the whole of row 1 lie beyond it and
  // become 0.
  g.dir.write("mask.bmp", solid(2, 1, 0x808080));  // smaller than the picture: clipped
  Load r = load(g, ":mmask.bmp;pic.bmp");
  ASSERT_EQ(r.report, "");
  EXPECT_EQ(r.slot.trans_mode, graphics::kAlpha);
  EXPECT_EQ(r.slot.tag, ":mmask.bmp;pic.bmp");
  ASSERT_EQ(r.slot.surface.width, 6);
  EXPECT_EQ(px(r.slot.surface, 0, 0), 0x102030u);
  EXPECT_EQ(px(r.slot.surface, 3, 0), 0x808080u);
  EXPECT_EQ(px(r.slot.surface, 5, 0), 0u);  // outside the mask: opaque
  EXPECT_EQ(px(r.slot.surface, 3, 1), 0u);
  // A separate mask file can't be combined with a cell count, and the run stops with a message of
  // its own.
  EXPECT_NE(load(g, ":mmask.bmp/2;pic.bmp").report.find("画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。"),
            std::string::npos);
}

TEST(LoadImage, MissingFilesByFlag) {
  struct Case {
    bool jpeg_mode, quiet, blank;
    // The start of the expected report, or empty when loading must not stop the run.
    const char* report;
    bool bitmap;
  } cases[] = {
      {false, false, false, "ロードエラー\nファイルgone.bmpを開けません。", false},
      {false, true, false, "", false},   // noloaderror: quietly nothing
      {false, false, true, "", true},    // a 2 x 2 stand-in while a save is restored
      {true, false, false, "ロードエラー(JPEGMODE)\ngone.jpg", false},
  };
  // Each case gets its own game, so no flag carries over to the next one.
  for (const Case& c : cases) {
    Game g;
    Engine& e = g.e();
    // In this mode the report names gone.jpg although the tag asked for gone.bmp: the name has
    // already been changed when loading gives up.
    e.graphics.jpeg_mode = c.jpeg_mode;
    e.archive.quiet_missing = c.quiet;
    e.graphics.images.blank_missing = c.blank;
    Load r = load(g, "gone.bmp");
    if (*c.report) {
      // Searching from position 0 only makes this a test of the beginning, so text after the
      // message is free to vary.
      EXPECT_EQ(r.report.rfind(c.report, 0), 0u) << r.report;
    } else {
      EXPECT_EQ(r.report, "");
    }
    EXPECT_EQ(r.slot.has_bitmap(), c.bitmap);
    if (c.bitmap) {
      EXPECT_EQ(r.slot.surface.width, 2);
    }
  }
}

TEST(LoadImage, JpegModeRetriesTheJpegName) {
  Game g;
  g.dir.write("a.jpg", picture_test::make_jpeg(8, 4, false, 250, 10, 10));
  // This file is found but can't be decoded, which must give a different message from a missing
  // one.
  g.dir.write("b.jpg", "not a jpeg");
  Engine& e = g.e();
  e.graphics.jpeg_mode = true;
  Load r = load(g, ":c;a.bmp");
  ASSERT_EQ(r.report, "");
  // The slot's tag carries the name that was really loaded, with the options in front of it
  // unchanged.
  EXPECT_EQ(r.slot.tag, ":c;a.jpg");
  EXPECT_EQ(r.slot.surface.width, 8);
  EXPECT_TRUE(picture_test::near(px(r.slot.surface, 7, 3), 0xFA0A0A));
  EXPECT_NE(load(g, "b.bmp").report.find("JPEGがロード出来ません。OLEが使えません"), std::string::npos);
}

// ---------------------------------------------------------------- archives

TEST(LoadImage, ArchivedBitmapsByCompression) {
  Game g;
  const DibSurface pic = picture(5, 3, [](int x, int y) { return static_cast<std::uint32_t>(x << 16 | y << 8 | 0x33); });
  const std::string file = graphics::decode::encode_bmp(pic);
  // One item for each compression number: 2, 1 and 0. The SPB item is already encoded, so it also
  // states the size of the full bitmap, which its own bytes don't show.
  std::vector<archive::PackItem> items = {
      archive_test::item("lz.bmp", file, 2),
      {"spb.bmp", graphics::decode::encode_spb(pic), 1, static_cast<std::uint32_t>(file.size())},
      archive_test::item("stored.bmp", file, 0),
  };
  g.dir.write("arc.zpa", archive::build_zpa(items, 2));
  Engine& e = g.e();
  e.archive.archive_mode = true;
  // Must equal the number given to build_zpa above, so that writer and reader agree on the
  // archive's layout.
  e.archive.prefix_length = 2;
  for (const char* name : {"lz.bmp", "SPB.bmp"}) {
    // Comparing whole buffers also catches a wrong row order or wrong padding, which a few sampled
    // pixels could miss.
    Load r = load(g, name);
    ASSERT_EQ(r.report, "") << name;
    EXPECT_EQ(r.slot.surface.bits, pic.bits) << name;
  }
  // A bitmap stored as it is gets refused, even though its bytes are a valid BMP.
  EXPECT_NE(load(g, "stored.bmp").report.find("BMPが圧縮されていません"), std::string::npos);
  EXPECT_NE(load(g, "none.bmp").report.find("ZPAアーカイブからファイルnone.bmpがみつかりません"), std::string::npos);
  // The message depends on the kind of file: a missing picture is blamed on the archive, a missing
  // sound is reported as a file that can't be opened.
  EXPECT_NE(load(g, "none.wav").report.find("ファイルnone.wavを開けません。"), std::string::npos);
  e.archive.quiet_missing = true;
  EXPECT_EQ(load(g, "none.bmp").report, "");
}

TEST(LoadImage, Zp2PicturesAndTheirMessages) {
  Game g;
  // The four pixels are the greys 0 to 3, all different, so a flipped or mirrored picture can't
  // pass.
  const DibSurface pic = picture(2, 2, [](int x, int y) { return static_cast<std::uint32_t>(0x010101 * (x + 2 * y)); });
  g.dir.write("00.zp2", archive::build_zp2({archive_test::item("bg\\a.bmp", graphics::decode::encode_bmp(pic)),
                                           archive_test::item("x.spb", graphics::decode::encode_spb(pic))}));
  Engine& e = g.e();
  // The archive is written after the game was made, so the archive state is reset before the first
  // load.
  archive::reset(e);
  // Neither the letter case nor the direction of the slash has to match the name stored in the
  // archive.
  Load r = load(g, "BG/A.bmp");
  ASSERT_EQ(r.report, "");
  EXPECT_EQ(r.slot.surface.bits, pic.bits);
  // The entry exists, so the complaint is about its format and not about a missing file.
  EXPECT_NE(load(g, "x.spb").report.find("ZP2形式はBMP,JPEG,PNG以外には対応していません。"), std::string::npos);
  EXPECT_NE(load(g, "y.bmp").report.find("ZPAアーカイブからファイルy.bmpがみつかりません"), std::string::npos);
  e.graphics.images.blank_missing = true;
  EXPECT_EQ(load(g, "y.bmp").slot.surface.width, 2);
}

// PNG and GIF are decoded by the engine: no support file in the folder,
// loose, in a ZPA and in a ZP2 archive.
TEST(LoadImage, PngAndGifWithoutAnySupportFile) {
  // Two RGBA pixels: the first is opaque, the second has alpha 0 but still carries a colour.
  const std::string png = picture_test::make_png(2, 1, {10, 20, 30, 255, 40, 50, 60, 0});
  // The last argument makes index 1, the green pixel, transparent.
  const std::string gif = picture_test::make_gif(3, 1, {0xFF0000, 0x00FF00, 0x123456}, {0, 1, 2}, 1);
  for (const char* where : {"loose", "zpa", "zp2"}) {
    Game g;
    Engine& e = g.e();
    const std::string w = where;
    if (w == "loose") {
      g.dir.write("p.png", png);
      g.dir.write("g.GIF", gif);
    } else if (w == "zpa") {
      g.dir.write("arc.zpa", archive::build_zpa({archive_test::item("p.png", png), archive_test::item("g.gif", gif, 2),
                                                 archive_test::item("j.jpg", picture_test::make_jpeg(4, 4, true, 99, 0, 0), 2)}));
      e.archive.archive_mode = true;
    } else {
      g.dir.write("00.zp2", archive::build_zp2({archive_test::item("p.png", png), archive_test::item("g.gif", gif)}));
      archive::reset(e);
    }
    Load a = load(g, ":a;p.png");
    ASSERT_EQ(a.report, "") << where;
    EXPECT_EQ(a.slot.surface.width, 4);  // colour, then its mask
    EXPECT_EQ(px(a.slot.surface, 1, 0), 0x28323Cu);
    // The mask runs opposite to PNG alpha: alpha 0 becomes white here. The colour half keeps 40,
    // 50, 60 for that same pixel.
    EXPECT_EQ(px(a.slot.surface, 3, 0), 0xFFFFFFu);
    Load c = load(g, "p.png");
    ASSERT_EQ(c.report, "") << where;
    EXPECT_EQ(px(c.slot.surface, 0, 0), 0x0A141Eu);
    Load f = load(g, ":c;g.gif");
    ASSERT_EQ(f.report, "") << where;
    ASSERT_EQ(f.slot.surface.width, 3);
    EXPECT_EQ(px(f.slot.surface, 0, 0), 0xFF0000u);
    EXPECT_EQ(px(f.slot.surface, 1, 0), 0u) << where;  // the transparent index is black
    EXPECT_EQ(px(f.slot.surface, 2, 0), 0x123456u);
    // Both archive kinds share one message, which says ZPA even for a ZP2 archive.
    EXPECT_NE(load(g, "none.gif").report.find(w == "loose" ? "ファイルnone.gifを開けません。"
                                                           : "ZPAアーカイブからファイルnone.gifがみつかりません"),
              std::string::npos)
        << where;
    if (w == "zpa") {
      Load j = load(g, "j.jpg");  // an LZSS-packed JPEG is unpacked before decoding
      ASSERT_EQ(j.report, "");
      // 0x63 is 99, the level given to make_jpeg; the comparison is loose because JPEG is lossy.
      EXPECT_TRUE(picture_test::near(px(j.slot.surface, 1, 1), 0x636363));
    }
  }
}

// A plug-in registered for a format the engine decodes is served by the
// engine; for any other format the registration decodes nothing.
TEST(LoadImage, PluginRegistrationsForBuiltInFormats) {
  // A registered plug-in for a format the engine decodes itself is not
  // needed: the engine's decoder serves the file.
  struct Case {
    const char* file;
    std::string bytes;
    // Extension and plug-in name, separated by a bar.
    const char* registration;
    std::uint32_t pixel;
  } cases[] = {
      {"g.gif", picture_test::make_gif(1, 1, {0x445566}, {0}), "gif|ifgif.spi", 0x445566u},
      {"p.jpg", picture_test::make_jpeg(8, 8, true, 120, 0, 0), "jpg|ifjpeg.spi", 0x787878u},
      {"p.jpeg", picture_test::make_jpeg(8, 8, true, 60, 0, 0), "jpeg|ifjpeg.spi", 0x3C3C3Cu},
      {"b.bmp", solid(2, 2, 0x102030), "bmp|ifbmp.spi", 0x102030u},
  };
  for (const Case& c : cases) {
    Game g;
    g.dir.write(c.file, c.bytes);
    // The second entry is for an unrelated extension and must not disturb the load.
    g.e().archive.image_plugins = {c.registration, "pic|ifpic.spi"};
    Load f = load(g, c.file);
    ASSERT_EQ(f.report, "") << c.file;
    const std::uint32_t got = px(f.slot.surface, 0, 0);
    // Channels are compared one by one, since a small step in one byte would look like a large
    // difference in the packed colour.
    for (int shift : {0, 8, 16})  // JPEG may round a step
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.pixel >> shift) & 0xFF), 2) << c.file;
  }
  Game g;
  g.dir.write("t.pic", "whatever");
  g.e().archive.image_plugins = {"pic|ifpic.spi"};
  // The file is present and its extension is registered, yet no picture comes out, so the report
  // is the general failure and not the one for a missing file.
  EXPECT_NE(load(g, "t.pic").report.find("ロード失敗!"), std::string::npos);
}

TEST(LoadImage, ExtractedPicturesAreDeletedAfterDecoding) {
  Game g;
  const DibSurface pic = picture(3, 3, [](int x, int) { return static_cast<std::uint32_t>(x * 40); });
  g.dir.write("pack.dat", archive::build_plain({archive_test::item("far.spb", graphics::decode::encode_spb(pic))}));
  Engine& e = g.e();
  // Ties the archive's file name to the plug-in that is to unpack it.
  e.archive.archive_plugins = {"pack.dat|zprunarc.dll"};
  Load r = load(g, "far.spb");  // reached through extraction to a temporary file
  ASSERT_EQ(r.report, "");
  EXPECT_EQ(r.slot.surface.bits, pic.bits);
  const std::string temp = e.archive.temp.path();
  // Without this check the next one would prove little: a path shows that a temporary folder was
  // really used, and its emptiness then shows that the extracted file was removed.
  ASSERT_FALSE(temp.empty());
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST(BmpFiles, LoadingIsFalseOnlyForAMissingFileAndSavingWritesWhole) {
  Game g;
  g.dir.write("junk.bmp", "not a picture");
  Engine& e = g.e();
  DibSurface s;
  EXPECT_FALSE(graphics::load_bmp_file(e, "missing.bmp", s));
  // True means only that the file was found. Its contents may still be no picture, so a caller has
  // to look at valid() as well.
  EXPECT_TRUE(graphics::load_bmp_file(e, "JUNK.bmp", s));
  EXPECT_FALSE(s.valid());
  const DibSurface pic = picture(3, 2, [](int x, int y) { return static_cast<std::uint32_t>(x * 50 + y); });
  ASSERT_TRUE(graphics::save_bmp_file(e, "shot.bmp", pic));
  ASSERT_TRUE(graphics::load_bmp_file(e, "shot.bmp", s));
  EXPECT_EQ(s.bits, pic.bits);
  // 54 bytes of headers and two rows: three pixels take 9 bytes, padded to 12, which makes 78 in
  // all.
  EXPECT_EQ(g.dir.read("shot.bmp").size(), 54u + 2 * 12);
}

}  // namespace
}  // namespace zephel
