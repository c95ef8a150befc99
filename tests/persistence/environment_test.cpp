// envdata: written from the settings at the end of a run, applied after the
// define block of the next, so the player's choices win over the script's.
#include <gtest/gtest.h>

#include <memory>

#include "core/engine.h"
#include "persistence/state_files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

// Emits the low byte first whatever the host's byte order, and keeps zero bytes: 99999 is 0x1869F
// and becomes 9F 86 01 00.
std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
// The terminator is part of the result, so an empty string still takes one byte in the file.
std::string cstr(std::string_view s) { return std::string(s) + '\0'; }

// The whole engine in this process, so its settings can be looked at after
// the run.
struct GameRun {
  // Declared before the engine, which is built on a reference to it: members are destroyed in
  // reverse order, so the engine goes first. Moving a GameRun moves only the pointers, and that
  // reference stays valid.
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  int status = -1;
};

// Runs the game in dir to its end and hands back the engine still alive. What the run prints to
// stderr is captured and dropped, so a failure shows only in status.
GameRun run_game(const testkit::TempDir& dir) {
  GameRun r;
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  std::string error;
  r.platform = platform::make_headless(platform::HeadlessOptions{}, error);
  r.engine = std::make_unique<Engine>(*r.platform, o);
  testing::internal::CaptureStderr();
  r.status = shell::run_engine(*r.engine);
  testing::internal::GetCapturedStderr();
  return r;
}

TEST(Environment, TheFileHoldsTheSettingsOfTheRunsEnd) {
  testkit::TempDir dir;
  dir.script("*define\ngame\n*start\nvoicevol 60\nsevol 70\nbgmvol 80\nbgmdownmode 1\nkidokumode 1\n"
             "automode_time 0\nend\n");
  auto r = testkit::run_zephel(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string face = testkit::sjis("ＭＳ ゴシック");
  // The volumes are stored as attenuation, 100 minus the volume: 60, 70 and 80 give 40, 30 and 20.
  // An automode_time of 0 is stored as 99999.
  const std::string golden = le32(0) + le32(1) + le32(1) + le32(0) + cstr(face) + le32(1) + cstr("") + le32(40) +
                             le32(30) + le32(20) + le32(1) + le32(1) + cstr("") + le32(99999);
  EXPECT_EQ(dir.read("envdata"), golden);
}

TEST(Environment, StoredChoicesWinOverTheDefineBlock) {
  testkit::TempDir dir;
  const std::string face = testkit::sjis("ＭＳ ゴシック");
  // The stored values differ from what the define block sets, so each check on those settings can
  // tell which side won: a volume of 100 would leave an attenuation of 0, not 40, 30 or 20, and
  // the automatic wait would be 700, not 1500.
  dir.write("envdata", le32(1) + le32(0) + le32(2) + le32(1) + cstr(face) + le32(0) + cstr("E:") + le32(40) +
                           le32(30) + le32(20) + le32(1) + le32(1) + cstr("saves") + le32(1500));
  dir.script("*define\ndefvoicevol 100\ndefsevol 100\ndefbgmvol 100\nautomode_time 700\ngame\n*start\nend\n");
  GameRun r = run_game(dir);
  ASSERT_EQ(r.status, 0);
  Engine& e = *r.engine;
  EXPECT_TRUE(e.shell.fullscreen);
  EXPECT_FALSE(e.sound.sound_on);
  EXPECT_EQ(e.text.speed_choice, 2);
  EXPECT_TRUE(e.text.page_only);
  EXPECT_FALSE(e.sound.cd.enabled);
  EXPECT_EQ(e.sound.cd.drive, "E:");
  EXPECT_EQ(e.sound.voice_att, 40);
  EXPECT_EQ(e.sound.se_att, 30);
  EXPECT_EQ(e.sound.music_base_att, 20);
  EXPECT_TRUE(e.persist.kidoku_mode);
  EXPECT_TRUE(e.sound.duck_music);
  EXPECT_EQ(e.persist.save_dir, "saves");
  EXPECT_EQ(e.input.auto_time, 1500);
  // The menu's check marks follow.
  EXPECT_TRUE(resources::find_command(e.shell.menu.bar, resources::cmd::kTextFast)->checked);
  EXPECT_TRUE(resources::find_command(e.shell.menu.bar, resources::cmd::kWaveOff)->checked);
}

TEST(Environment, AnAutomaticWaitOfZeroComesBackAsZero) {
  testkit::TempDir dir;
  dir.script("*define\ngame\n*start\nautomode_time 0\nend\n");
  // The run must finish for its envdata to be there; the second run uses the same folder and reads
  // it back over the 700 of its own define block.
  ASSERT_EQ(run_game(dir).status, 0);
  dir.script("*define\nautomode_time 700\ngame\n*start\nend\n");
  GameRun r = run_game(dir);
  EXPECT_EQ(r.engine->input.auto_time, 0);
}

TEST(Environment, AShortFileLeavesFullVolumeAndTheOtherSettings) {
  testkit::TempDir dir;
  dir.write("envdata", le32(0) + le32(1) + le32(1));  // cut after the speed choice
  dir.script("*define\ndefvoicevol 50\nautomode_time 700\ngame\n*start\nend\n");
  GameRun r = run_game(dir);
  ASSERT_EQ(r.status, 0);
  // The define block's volume of 50 does not survive even though the file ends before the volumes,
  // while the automatic wait of 700 does.
  EXPECT_EQ(r.engine->sound.voice_att, 0);
  EXPECT_EQ(r.engine->input.auto_time, 700);
  EXPECT_EQ(r.engine->text.pending_face, testkit::sjis("ＭＳ ゴシック")) << "an empty face is no face";
}

}  // namespace
}  // namespace zephel
