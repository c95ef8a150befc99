// Saving and loading through the real binary: round trips, the save
// folder, the error save, the load-gosub and refused files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graphics/decode/decode.h"
#include "graphics/surface.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_zephel;
using testkit::TempDir;

// Runs the game program on temporary folders and judges it by its exit status, variables,
// screenshots and files. In a round trip the same script runs twice: the first run saves slot 1,
// the second finds that file, spoils the state and loads it, and the results of both are compared.
// The other tests give one run a damaged file, a script error, a choice of save folders, or a save
// that cannot be made.
std::string bmp_2x2() {
  graphics::DibSurface s;
  s.create(2, 2);
  // Bytes that differ from row to row, so a picture restored upside down or
  // shifted shows.
  for (std::size_t i = 0; i < s.bits.size(); ++i) s.bits[i] = static_cast<std::uint8_t>(0x40 + (i + 54) % 7 * 20);
  return graphics::decode::encode_bmp(s);
}

// The first run saves slot 1 and ends; the second finds the file, spoils
// everything the save holds and loads it. %300 (global) tells the runs apart.
std::string round_trip_script(const std::string& define, const std::string& setup, const std::string& after_load = "",
                              const std::string& spoil = "") {
  // savefileexist sets %300 to 0 in the first run, so setup and savegame follow; in the second it
  // is 1 and the script jumps to *load. loadgame continues at the save point, so savegame runs
  // once more and writes slot 1 again. mov %9,1 is reached only if the load did not take place.
  // after_load stands behind the last end, so it needs a label to be reached.
  return "*define\n" + define + "game\n*start\nsavefileexist %300,1\nif %300==1 goto *load\n" + setup +
         "savegame 1\nend\n*load\nbg #000000,1:csp -1:mov %5,0:mov $5,\"\"\n" + spoil + "loadgame 1\n"
         "mov %9,1\nend\n" + after_load;
}

std::map<std::string, std::string> without(std::map<std::string, std::string> vars, const std::string& name) {
  vars.erase(name);
  return vars;
}

struct Trip {
  testkit::RunResult first, second;
  std::string shot1, shot2, file1, file2;
};

Trip round_trip(TempDir& game, const std::string& script) {
  game.write("a.bmp", bmp_2x2());
  game.script(script);
  Trip t;
  t.first = run_zephel(game, "", {"--screenshot", game.file("one.png")});
  // Read before the second run, which may save into the same slot again. A missing file becomes an
  // empty string.
  t.file1 = game.exists("save1.dat") ? game.read("save1.dat") : "";
  t.second = run_zephel(game, "", {"--screenshot", game.file("two.png")});
  t.file2 = game.exists("save1.dat") ? game.read("save1.dat") : "";
  t.shot1 = game.read("one.png");
  t.shot2 = game.read("two.png");
  return t;
}

TEST(SaveRoundTrip, PicturesVariablesAndArraysComeBack) {
  TempDir game;
  // Sprite 4 is hidden by vsp, so the loaded screen matches only if the hidden state comes back as
  // well. The last argument overwrites the array before loading.
  Trip t = round_trip(game, round_trip_script(
                                "dim ?0[3]\n",
                                "bg #336699,1\nlsp 3,\":c;a.bmp\",10,20\nlsp 4,\":c;a.bmp\",30,40\nvsp 4,0\nprint 1\n"
                                "mov %5,42:mov $5,\"hello\":mov ?0[1],77\n",
                                "", "mov ?0[1],0\n"));
  ASSERT_EQ(t.first.status, 0) << t.first.err;
  ASSERT_EQ(t.second.status, 0) << t.second.err;
  EXPECT_EQ(t.second.num(9), 0) << "the loaded game resumed at its save point";
  // %300 is global and not restored by the load: it stays 1 in the second run, where the first had
  // 0.
  EXPECT_EQ(without(t.second.vars, "%300"), t.first.vars);
  EXPECT_EQ(t.second.num(5), 42);
  EXPECT_EQ(t.second.str(5), "hello");
  EXPECT_TRUE(t.shot1 == t.shot2) << "the screen after loading is the saved one";
  EXPECT_TRUE(t.file1 == t.file2) << "saving the loaded game again writes the same bytes";
}

TEST(SaveRoundTrip, ACopiedBackgroundComesBackFromTheScreenshotFile) {
  TempDir game;
  // bgcpy puts the sprite into the background and csp 3 then removes the sprite, so its picture
  // remains only in the copied background.
  Trip t = round_trip(game, round_trip_script("", "bg #336699,1\nlsp 3,\":c;a.bmp\",10,20\nbgcpy\ncsp 3\n"));
  ASSERT_EQ(t.second.status, 0) << t.second.err;
  EXPECT_TRUE(game.exists("save1.ss"));
  EXPECT_TRUE(t.shot1 == t.shot2);
}

TEST(SaveRoundTrip, TheLoadGosubRunsAfterLoading) {
  TempDir game;
  // *load sets %5 to 0, so 43 shows that the variables were restored before the gosub ran;
  // otherwise %7 would be 1.
  Trip t = round_trip(game, round_trip_script("loadgosub *after\n", "mov %5,42\n", "*after\nmov %7,%5+1\nreturn\n"));
  ASSERT_EQ(t.second.status, 0) << t.second.err;
  EXPECT_EQ(t.first.num(7), 0);
  EXPECT_EQ(t.second.num(7), 43);
  EXPECT_EQ(t.second.num(9), 0);
}

TEST(SaveRoundTrip, ASavePointOnASecondStatementResumesThere) {
  TempDir game;
  // The first run makes %1 0 + 5 = 5 and saves at the second statement. Loading replaces 100 with
  // 5; running the whole line again would give 10.
  game.script("*define\ngame\n*start\nsavefileexist %300,1\nif %300==1 goto *load\nmov %1,%1+5:savegame 1\nend\n"
              "*load\nmov %1,100\nloadgame 1\nend\n");
  auto first = run_zephel(game);
  auto second = run_zephel(game);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(first.num(1), 5);
  EXPECT_EQ(second.num(1), 5) << "the first statement of the line is not run again";
}

TEST(SaveRoundTrip, ADamagedFileIsRefusedAndTheGameGoesOn) {
  TempDir game;
  // The length, 4 + 7 = 11, is given because the text holds zero bytes. Format 1 is a known one,
  // so the refusal comes from what follows it.
  game.write("save1.dat", std::string("\x01\0\0\0garbage", 11));
  game.script("*define\ngame\n*start\nmov %5,3\nloadgame 1\nmov %9,%5\nloadgame 2\nmov %8,1\nend\n");
  auto r = run_zephel(game);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(9), 3);
  EXPECT_EQ(r.num(8), 1) << "a missing slot does nothing";
  EXPECT_NE(r.err.find("save1.dat refused"), std::string::npos) << r.err;
  EXPECT_EQ(game.read("save1.dat"), std::string("\x01\0\0\0garbage", 11)) << "the file stays as it was";
}

TEST(ErrorSave, AScriptErrorFirstWritesSlot999) {
  TempDir game;
  game.script("*define\nerrorsave\ngame\n*start\nmov %5,3\ngoto *nowhere\nend\n");
  auto r = run_zephel(game);
  EXPECT_EQ(r.status, 2);
  ASSERT_TRUE(game.exists("save999.dat"));
  // The 1000 sprites alone take 21000 bytes, the overlays 5200 and the 256 lsp2 entries 8448, so a
  // complete save is over 34000.
  EXPECT_GT(game.read("save999.dat").size(), 30000u);
}

struct FolderCase {
  const char* what;
  const char* define;
  std::vector<std::string> extra;  // options; "@" stands for a fresh folder
  const char* expect;              // relative to the game, or "@", or "data"
};

TEST(SaveFolder, WhereSavesGo) {
  TempDir data;
  // The game processes inherit this, so the fallback data folder is a temporary one.
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const FolderCase cases[] = {
      {"the game folder by default", "", {}, "save1.dat"},
      {"savedir inside the game folder", "savedir \"sv\\\"\n", {}, "sv/save1.dat"},
      {"a savedir leaving the game folder is not used", "savedir \"..\\out\"\n", {}, "save1.dat"},
      {"--save-dir wins over savedir", "savedir \"sv\"\n", {"--save-dir", "@"}, "@"},
      {"a folder that cannot be made falls back to the data folder", "savedir \"blocked\"\n", {}, "data"},
  };
  for (const FolderCase& c : cases) {
    TempDir game, other;
    // A plain file under this name makes creating the folder fail.
    game.write("blocked", "a file where the folder would go");
    game.script(std::string("*define\n") + c.define + "game\n*start\nsavegame 1\nsavefileexist %1,1\nend\n");
    std::vector<std::string> extra = c.extra;
    for (std::string& a : extra)
      if (a == "@") a = other.path();
    auto r = run_zephel(game, "", extra);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.num(1), 1) << c.what << ": the save is found where it went";
    std::string expect = c.expect;
    if (expect == "@") {
      EXPECT_TRUE(other.exists("save1.dat")) << c.what;
    } else if (expect == "data") {
      bool found = false;
      // The path below the data folder is not fixed here, so the search goes through the whole
      // tree.
      for (const auto& d : std::filesystem::recursive_directory_iterator(data.path()))
        found = found || d.path().filename() == "save1.dat";
      EXPECT_TRUE(found) << c.what;
      EXPECT_NE(r.err.find("saves go to"), std::string::npos) << c.what << "\n" << r.err;
    } else {
      EXPECT_TRUE(game.exists(expect)) << c.what;
    }
  }
  unsetenv("XDG_DATA_HOME");
}

TEST(SaveLimits, ATooLargeSnapshotIsReportedAndAFailedWriteIsTold) {
  std::string big(8000, 'x');
  // $0 to $29 hold 8000 bytes each, 240000 in all. They are local variables, so the snapshot has
  // to hold them. Copying $0 keeps the script itself short.
  std::string fill = "mov $0,\"" + big + "\"\n";
  for (int k = 1; k < 30; ++k) fill += "mov $" + std::to_string(k) + ",$0\n";
  auto r = testkit::run_script("*define\ngame\n*start\n" + fill + "savepoint\nend\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("セーブデータが大きすぎます"), std::string::npos) << r.err;

  // A folder that cannot be made: the command result is 1, and the save
  // menu says so instead of pretending.
  TempDir game;
  game.write("blocked", "a file");
  game.script("*define\ngame\n*start\nsavegame 1\ngetret %1\nlrclick\nsystemcall save\nmov %2,1\nend\n");
  // After the click for lrclick come the same clicks as kSlot1 and kYes in save_menus_test.cpp.
  auto w = run_zephel(game, "wait 1000\nclick 0 0\nwait 50\nmove 200 160\nwait 20\nclick 200 160\nwait 50\n"
                            "move 230 280\nwait 20\nclick 230 280\nwait 50\n",
                      {"--save-dir", game.file("blocked/saves")});
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.num(1), 1);
  EXPECT_EQ(w.num(2), 1);
  EXPECT_NE(w.err.find("セーブに失敗しました。"), std::string::npos) << w.err;
}

TEST(SaveLimits, TheSaveLoadDialogClosesWithoutSaving) {
  TempDir game;
  game.script("*define\ngame\n*start\nsystemcall savedlg \"x\"\nsystemcall loaddlg\nmov %2,1\nend\n");
  // No input is given, so both dialogs must return by themselves.
  auto r = run_zephel(game);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(2), 1);
  EXPECT_FALSE(game.exists("save1.dat"));
}

}  // namespace
}  // namespace zephel
