// The bytes of save<N>.dat, walked field by field from the file's table;
// and the reader's refusal of damaged files.
#include <gtest/gtest.h>

#include "graphics/decode/decode.h"
#include "graphics/surface.h"
#include "persistence/save_format.h"
#include "save_rig.h"

namespace zephel {
namespace {

using persistence_tests::Fields;
using persistence_tests::Game;

// Runs one small game that writes four save slots, then checks the bytes. saved_run() plays the
// script on its first call and hands the tests the same finished game, so its files and engine
// stay available. walk() reads save1.dat from front to back and returns where the overlay block
// lies, which lets a test cut it out and make a format zero file. The last test damages copies of
// the bytes and expects parse_saved_game to refuse them.
std::string small_bmp() {
  graphics::DibSurface s;
  s.create(1, 2);
  return graphics::decode::encode_bmp(s);
}

// Line 6 holds the save point on its second statement: L = 6, S = 1.
constexpr const char* kScript =
    "*define\ngame\n*start\nmov %1,11:mov $1,\"ab\"\nlsp 3,\":c;a.bmp\",10,20\nbg #336699,1\n"
    "mov %2,5:savegame 1\nsaveoff:savepoint:savegame 2:savegame 4:savegame2 3,\"abc\"\nend\n";

// Byte positions from the start of the file. The block between them is 1300 values of 4 bytes,
// 5200 bytes in all.
struct Offsets {
  std::size_t overlays = 0, after_overlays = 0;
};

// Walks the whole file as the table lays it out, checking what the script set.
Offsets walk(const std::string& bytes, int boundary) {
  Offsets at;
  Fields f(bytes);
  EXPECT_EQ(f.u32(), 1) << "format";
  f.skip_u32(2);                       // bold, shadow
  EXPECT_EQ(f.u32(), 0) << "page length";
  EXPECT_EQ(f.u32(), 1) << "rmode";
  f.skip_u32(3);                       // text colour
  EXPECT_EQ(f.str(), ":l/3,160,2;cursor0.bmp");
  EXPECT_EQ(f.str(), ":l/3,160,2;cursor1.bmp");
  f.skip_u32(2);
  f.str();                             // window effect
  f.skip_u32(8 + 1 + 1 + 4);           // text area, colour, speed, rectangle
  f.str();                             // window image
  f.skip_u32(6);                       // cursor places
  EXPECT_EQ(f.str(), "#336699") << "background";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.str(), "") << "standing " << i;
  f.skip_u32(12);
  // All 1000 sprite slots are stored, unused ones too. Each is a zero-terminated tag and five
  // numbers, so an empty one takes 1 + 20 = 21 bytes.
  for (int n = 0; n < 1000; ++n) {
    std::string tag = f.str();
    std::int32_t x = f.u32(), y = f.u32(), visible = f.u32();
    f.skip_u32(2);
    if (n == 3) {
      EXPECT_EQ(tag, ":c;a.bmp");
      EXPECT_EQ(x, 10);
      EXPECT_EQ(y, 20);
      EXPECT_EQ(visible, 1);
    } else {
      EXPECT_EQ(tag, "") << "sprite " << n;
    }
  }
  // Numbers and strings alternate: %0, $0, %1, $1. %2 is 5 because its mov stands before savegame
  // on the same line and has run when the save point is taken.
  for (int k = 0; k < boundary; ++k) {
    std::int32_t v = f.u32();
    std::string s = f.str();
    EXPECT_EQ(v, k == 1 ? 11 : k == 2 ? 5 : 0) << "%" << k;
    EXPECT_EQ(s, k == 1 ? "ab" : "") << "$" << k;
  }
  EXPECT_EQ(f.u32(), 0) << "stack depth";
  f.skip_u32(5);                       // filters
  EXPECT_EQ(f.str(), "") << "midi";
  EXPECT_EQ(f.str(), "") << "wave";
  EXPECT_EQ(f.u32(), -1) << "cd track";
  f.skip_u32(5);
  EXPECT_EQ(f.str(), "") << "music";
  f.skip_u32(2);
  at.overlays = f.r.pos();
  f.skip_u32(700 + 600);
  at.after_overlays = f.r.pos();
  EXPECT_EQ(f.u32(), 0) << "reserved";
  f.skip_u32(1);
  EXPECT_EQ(f.u32(), 1) << "history on";
  f.str();                             // btndef
  f.skip_u32(2);                       // no arrays; effect speed, erase flag
  f.str();
  f.str();
  f.skip_u32(3);
  f.str();
  f.skip_u32(1);
  for (int n = 0; n < 256; ++n) {
    EXPECT_EQ(f.str(), "") << "lsp2 " << n;
    f.skip_u32(8);
  }
  f.skip_u32(4 + 3);
  f.str();                             // loop point text
  f.skip_u32(1);
  EXPECT_EQ(f.u32(), 160);
  EXPECT_EQ(f.u32(), 320);
  EXPECT_EQ(f.u32(), 480);
  EXPECT_EQ(f.u32(), 480) << "baseline";
  EXPECT_EQ(f.u32(), 0) << "pages";
  EXPECT_EQ(f.u32(), 0) << "tags";
  EXPECT_EQ(f.u32(), 6) << "line index";
  EXPECT_EQ(f.u32(), 1) << "statement index";
  // Skipped fields are not compared, so a wrong count among them shows up here as leftover bytes
  // or in a later field as a wrong value.
  EXPECT_TRUE(f.r.at_end()) << f.r.remaining() << " bytes left";
  return at;
}

struct SavedRun {
  Game game;
  std::string save1;
  Offsets at;
};

SavedRun& saved_run() {
  // The object is never deleted, so the returned reference holds until the process ends, whichever
  // test asks first.
  static SavedRun* run = [] {
    auto* r = new SavedRun;
    r->game.dir.write("a.bmp", small_bmp());
    r->game.run(kScript);
    r->save1 = r->game.dir.read("save1.dat");
    return r;
  }();
  return *run;
}

TEST(SaveFile, FieldsInTheTablesOrder) {
  SavedRun& r = saved_run();
  ASSERT_EQ(r.game.status, 0) << r.game.err;
  r.at = walk(r.save1, 200);
}

TEST(SaveFile, TwoSavesWithoutASavePointAreTheSameAndTheCommentEndsTheFile) {
  SavedRun& r = saved_run();
  std::string two = r.game.dir.read("save2.dat"), three = r.game.dir.read("save3.dat"),
              four = r.game.dir.read("save4.dat");
  // Slots 2, 4 and 3 were saved from one save point (the saves pass none).
  ASSERT_EQ(two.size(), r.save1.size());
  EXPECT_TRUE(two == four);
  // The last 8 bytes are the line and statement indexes. What comes before them matches because
  // nothing saved changes between the two save points.
  EXPECT_TRUE(two.substr(0, two.size() - 8) == r.save1.substr(0, two.size() - 8)) << "only the position differs";
  EXPECT_EQ(Fields(std::string_view(two).substr(two.size() - 8)).u32(), 7) << "line";
  EXPECT_TRUE(three.substr(0, two.size()) == two);
  EXPECT_EQ(three.substr(two.size()), "\"abc\"*");
  EXPECT_FALSE(r.game.dir.exists("save1.ss")) << "no copied background";
}

TEST(SaveFile, TheReaderTakesItsOwnFileAndAFormatZeroFile) {
  SavedRun& r = saved_run();
  Offsets at = walk(r.save1, 200);
  persistence::SavedGame g;
  std::string why;
  ASSERT_TRUE(persistence::parse_saved_game(r.game.e(), r.save1, g, why)) << why;
  EXPECT_EQ(g.num[1], 11);
  EXPECT_EQ(g.sprites[3].tag, ":c;a.bmp");
  std::string zero = r.save1;
  // Format 0 has no overlay block. The format number 1 is stored low byte first, so clearing byte
  // 0 turns it into 0.
  zero.erase(at.overlays, at.after_overlays - at.overlays);
  zero[0] = 0;
  ASSERT_TRUE(persistence::parse_saved_game(r.game.e(), zero, g, why)) << why;
  EXPECT_FALSE(g.has_overlays);
  // The baseline lies behind the removed block, so 480 shows that the reader did not expect the
  // 5200 bytes.
  EXPECT_EQ(g.baseline, 480);
  // save3.dat ends with a quoted comment and a star, which the reader must accept although it
  // refuses the trailing xyz below.
  ASSERT_TRUE(persistence::parse_saved_game(r.game.e(), r.game.dir.read("save3.dat"), g, why)) << why;
}

TEST(SaveFile, EveryCutAndWrongCountIsRefused) {
  SavedRun& r = saved_run();
  const Engine& e = r.game.e();
  persistence::SavedGame g;
  std::string why;
  for (std::size_t n = 0; n < r.save1.size(); ++n)
    ASSERT_FALSE(persistence::parse_saved_game(e, std::string_view(r.save1).substr(0, n), g, why)) << "cut at " << n;
  auto with_u32 = [&](std::size_t at, std::uint32_t v) {
    std::string b = r.save1;
    // Low byte first: 500 is 0x1F4 and becomes F4 01 00 00.
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return b;
  };
  // The file ends in four numbers: pages, tags, line, statement. They sit side by side only
  // because save1.dat has no pages, tags or comment.
  const std::size_t tail = r.save1.size() - 16;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a foreign format", with_u32(0, 7)},
      {"a page count past the end", with_u32(tail, 1000000)},
      {"a tag count past the end", with_u32(tail + 4, 0x7FFFFFFF)},
      {"a line past the script", with_u32(tail + 8, 500)},
      {"a statement past its line", with_u32(tail + 12, 9)},
      {"a negative line", with_u32(tail + 8, 0xFFFFFFFF)},
      {"bytes after the end", r.save1 + "xyz"},
  };
  for (const Case& c : cases) EXPECT_FALSE(persistence::parse_saved_game(e, c.bytes, g, why)) << c.what;
}

}  // namespace
}  // namespace zephel
