// CD audio from track files.
#include <gtest/gtest.h>

#include "sound/backend.h"
#include "sound_rig.h"

namespace zephel {
namespace {

using soundtest::Rig;
using soundtest::square;
using soundtest::wav_of;

// A disc with a data track 1 and audio tracks 2..last, each 100 ms.
void burn(Rig& r, int last, int missing = -1) {
  // Track 1 is never written here, since it stands for the data track. With last = 1 the loop adds
  // nothing, so a test of a one-track disc has to add that file itself.
  for (int n = 2; n <= last; ++n) {
    if (n == missing) continue;
    char name[32];
    std::snprintf(name, sizeof name, "CD/Track%02d.wav", n);  // any letter case
    r.add(name, wav_of(square(4410)));
  }
}

// Each case gets its own Rig, so the play lines counted at the end come from that case alone. The
// log shows paths in lower case with a backslash, although the files were added as CD/TrackNN.wav.
TEST(Cd, TrackCases) {
  struct Case {
    const char* what;
    int last;       // highest track file
    int track;      // play *N
    const char* played;  // first "play cd" line, or "" for none
  } cases[] = {
      {"a track of the disc", 10, 4, "play cd cd\\track04.wav loop"},
      {"beyond the last track", 10, 12, "play cd cd\\track10.wav loop"},
      {"a disc of one track plays nothing", 1, 1, ""},
      {"a missing track plays nothing", 10, 5, ""},
  };
  for (const Case& c : cases) {
    Rig r;
    // The description decides the layout: a text containing "missing" leaves out track 5, the very
    // track that case plays. Rewording a description can therefore change the disc being tested.
    burn(r, c.last, std::string(c.what).find("missing") != std::string::npos ? 5 : -1);
    // The track file is there, so silence in this case comes from the size of the disc and not
    // from an absent file.
    if (c.last == 1) r.add("cd/track01.wav", wav_of(square(4410)));
    sound::play_cd_track(r.e(), c.track, true);
    auto plays = r.lines("play cd ");
    if (*c.played == 0) {
      EXPECT_TRUE(plays.empty()) << c.what;
    } else {
      ASSERT_EQ(plays.size(), 1u) << c.what;
      EXPECT_EQ(plays[0].text, c.played) << c.what;
    }
    // The number asked for is stored, not the one played: asking for 12 on a ten-track disc plays
    // track 10 but keeps 12. It is kept too when nothing plays.
    EXPECT_EQ(r.e().sound.cd.track, c.track) << c.what;
  }
}

TEST(Cd, ZeroStopsAndTheSameTrackDoesNotRestart) {
  Rig r;
  burn(r, 5);
  sound::play_cd_track(r.e(), 3, false);
  r.run_for(30);
  sound::play_cd_track(r.e(), 3, false);  // playonce *3 while 3 plays
  EXPECT_EQ(r.lines("play cd ").size(), 1u);
  sound::play_cd_track(r.e(), 0, false);
  // The clock stood at 30 after run_for, so the stop is logged at once and not at a later tick.
  EXPECT_EQ(r.first("stop cd"), 30);
  EXPECT_EQ(r.e().sound.cd.track, -1);
}

TEST(Cd, LoopingTrackReplaysOnTheNotification) {
  Rig r;
  burn(r, 3);
  sound::play_cd_track(r.e(), 2, true);
  r.run_for(250);
  auto plays = r.lines("play cd cd\\track02.wav");
  // With ticks every 30 ms, a 100 ms track starts at 0, is restarted by the tick at 120 and again
  // by the one at 240, so 250 ms is just long enough for three plays.
  ASSERT_GE(plays.size(), 3u);
  // The end is noticed at the next timer tick and the track plays at once.
  EXPECT_EQ(r.first("end cd"), 100);
  EXPECT_LE(plays[1].ms, 120u);
}

TEST(Cd, WithoutTheNotificationTheTimerReplaysAfterElevenTicks) {
  Rig r;
  burn(r, 3);
  sound::play_cd_track(r.e(), 2, true);
  // The false argument withholds the end notification, which leaves only the timer to notice that
  // the track has stopped.
  r.run_for(1000, false);
  auto plays = r.lines("play cd ");
  ASSERT_GE(plays.size(), 2u);
  // The track ends at 100, so the first tick to find it stopped is at 120. The eleventh comes ten
  // ticks later, at 120 + 300 = 420.
  EXPECT_EQ(plays[1].ms, 120u + 10 * 30);  // the eleventh stopped tick
}

TEST(Cd, DisabledCdRemembersTheTrackAndPlaysItWhenSwitchedOn) {
  Rig r;
  burn(r, 3);
  sound::set_cd_enabled(r.e(), false);
  sound::play_cd_track(r.e(), 2, true);
  EXPECT_TRUE(r.lines("play cd ").empty());
  sound::set_cd_enabled(r.e(), true);
  EXPECT_EQ(r.lines("play cd ").size(), 1u);
}

TEST(Cd, VolumeIsClampedAndRestoredOnlyWhenRemembered) {
  struct Case {
    int set, stored;
  } cases[] = {{-5, 0}, {70000, 65535}, {30000, 30000}};
  for (const Case& c : cases) {
    Rig r;
    sound::set_cd_volume(r.e(), c.set);
    EXPECT_EQ(r.e().sound.cd.volume, c.stored) << c.set;
  }
  Rig r;
  burn(r, 3);
  sound::play_cd_track(r.e(), 2, false);
  sound::set_cd_volume(r.e(), 0);
  sound::Backend& b = *r.e().sound.backend;
  int cb = 0;
  // The voice is looked up and read inside locked(), and only the number is carried out, so no
  // voice pointer is used after the lock is gone.
  b.mixer.locked([&] { cb = b.mixer.voice(sound::kCdSlot)->volume_cb; });
  EXPECT_EQ(cb, sound::kSilentCb);  // the engine's control, on the CD alone
}

TEST(Cd, FadeOutStepsTheVolumeDownThenWaitsASecond) {
  for (bool fade_off : {false, true}) {
    Rig r;
    // Ten seconds of sound, so the track cannot end by itself during the fade and the wait after
    // it.
    r.add("cd/track02.wav", wav_of(square(441000)));
    r.add("cd/track03.wav", wav_of(square(4410)));
    r.e().script.cd_fade_off = fade_off;
    r.e().sound.cd.fade_out_ms = 500;
    sound::play_cd_track(r.e(), 2, false);
    std::uint32_t start = r.now();
    sound::stop_cd(r.e());
    if (fade_off) {
      EXPECT_EQ(r.now(), start);
      EXPECT_EQ(r.first("stop cd"), start);
      continue;
    }
    // A fade of 500 ms in 100 steps gives 5 ms a step. The first step falls at the start, so the
    // stop comes 99 steps later, at 495 ms. stop_cd moves the clock itself, and returns only after
    // a further 1000 ms.
    EXPECT_EQ(r.first("stop cd"), start + 99 * 5);
    EXPECT_EQ(r.now(), start + 99 * 5 + 1000);
    // The lowered steps must not remain in the stored volume, or the next track would begin
    // silent.
    EXPECT_EQ(r.e().sound.cd.volume, 65535);
  }
}

}  // namespace
}  // namespace zephel
