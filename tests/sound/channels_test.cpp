// Sound channels, the wave player and the voices on the null device.
#include <gtest/gtest.h>

#include "sound/backend.h"
#include "sound_rig.h"

namespace zephel {
namespace {

using soundtest::Rig;
using soundtest::square;
using soundtest::wav_of;

// 100 ms of sound.
std::string short_wav() { return wav_of(square(4410)); }

// The sound ends at 100 but the channel is freed by the timer, so the release may come up to one
// 30 ms tick later. After that the mixer has no voice in the slot.
TEST(Channels, OneShotIsReleasedWithinATimerTickOfItsEnd) {
  Rig r;
  r.add("se.wav", short_wav());
  sound::dwave(r.e(), 5, "se.wav", false);
  EXPECT_TRUE(sound::channel_sounding(r.e(), 5));
  r.run_for(300);
  EXPECT_EQ(r.first("play ch5 se.wav once"), 0);
  EXPECT_EQ(r.first("end ch5"), 100);
  std::int64_t released = r.first("release ch5");
  // first() gives -1 for a line that was not logged, and -1 would pass the upper bound below, so
  // the lower bound also proves that the release took place.
  ASSERT_GE(released, 100);
  EXPECT_LE(released, 130);
  EXPECT_EQ(r.e().sound.backend->mixer.voice(5), nullptr);
}

// The run covers five lengths of the 100 ms file, so a loop that ended or was freed after any of
// the first passes would show up in the log.
TEST(Channels, LoopingChannelIsNeitherSoundingNorReleased) {
  Rig r;
  r.add("se.wav", short_wav());
  sound::dwave(r.e(), 6, "se.wav", true);
  r.run_for(500);
  EXPECT_FALSE(sound::channel_sounding(r.e(), 6));  // a loop counts as silent
  EXPECT_EQ(r.first("end ch6"), -1);
  EXPECT_EQ(r.first("release ch6"), -1);
  EXPECT_NE(r.e().sound.backend->mixer.voice(6), nullptr);
  sound::stop_all(r.e(), true);  // the looping channels go too
  EXPECT_EQ(r.e().sound.backend->mixer.voice(6), nullptr);
}

TEST(Channels, NumbersOutsideTheTableDoNothing) {
  Rig r;
  r.add("se.wav", short_wav());
  for (int c : {-1, 200, 100000}) {
    sound::dwave(r.e(), c, "se.wav", false);
    sound::dwaveload(r.e(), c, "se.wav");
    sound::chvol(r.e(), c, 50);
    EXPECT_FALSE(sound::channel_sounding(r.e(), c));
  }
  // Every line in the log becomes a failure carrying its own text, so the test passes only if none
  // of the calls reached the log.
  for (const auto& l : r.log()) ADD_FAILURE() << l.text;
}

// The log shows the distance below full volume, 100 minus the clamped level: 150 becomes 100 and
// logs 0, -50 becomes 0 and logs 100, and 70 logs 30. The value -1 must be caught before the
// clamp, because it means stop, while -50 is still a volume.
TEST(Channels, ChvolIsClampedAndMinusOneStops) {
  struct Case {
    int volume;
    const char* line;
  } cases[] = {{150, "volume ch3 0"}, {-50, "volume ch3 100"}, {70, "volume ch3 30"}};
  for (const Case& c : cases) {
    Rig r;
    sound::chvol(r.e(), 3, c.volume);
    EXPECT_EQ(r.first(c.line), 0) << c.volume;
  }
  Rig r;
  r.add("se.wav", short_wav());
  sound::dwave(r.e(), 3, "se.wav", true);
  sound::chvol(r.e(), 3, -1);
  EXPECT_EQ(r.first("stop ch3"), 0);
}

TEST(Channels, EmptyNameStopsTheChannel) {
  Rig r;
  r.add("se.wav", short_wav());
  sound::dwave(r.e(), 1, "se.wav", true);
  r.run_for(40);
  sound::dwave(r.e(), 1, "", false);
  EXPECT_EQ(r.first("stop ch1"), 40);
  // The only play line is the first one, so the call with the empty name stopped the channel
  // without starting anything.
  EXPECT_EQ(r.lines("play ").size(), 1u);
}

// Both players have to check skip mode for themselves, so each is called before and after
// wave_demo is set. The final count of two is one line from each.
TEST(Channels, SkippingPlaysNothingUnlessWaveDemo) {
  Rig r;
  r.add("se.wav", short_wav());
  r.e().input.skip_mode = true;
  sound::dwave(r.e(), 2, "se.wav", false);
  sound::play_wave(r.e(), "se.wav", false, false);
  EXPECT_TRUE(r.lines("play").empty());
  r.e().sound.wave_demo = true;
  sound::dwave(r.e(), 2, "se.wav", false);
  sound::play_wave(r.e(), "se.wav", false, false);
  EXPECT_EQ(r.lines("play").size(), 2u);
}

// Loading alone must not make the channel sound, and the attenuation set beforehand has to reach
// the voice once it starts. One point is 25 units in the mixer, so 40 points give -1000.
TEST(Channels, LoadThenPlayStartsWithTheSettingsVolume) {
  Rig r;
  r.add("se.wav", short_wav());
  sound::set_se_attenuation(r.e(), 40);
  sound::dwaveload(r.e(), 7, "se.wav");
  EXPECT_FALSE(sound::channel_sounding(r.e(), 7));
  sound::start_channel(r.e(), 7, false);
  EXPECT_TRUE(sound::channel_sounding(r.e(), 7));
  sound::Backend& b = *r.e().sound.backend;
  int cb = 0;
  b.mixer.locked([&] { cb = b.mixer.voice(7)->volume_cb; });
  EXPECT_EQ(cb, -25 * 40);
}

// The three words share the name a01 and differ in player and extension: Wave and Channel0 take
// the .wav, Music takes the .mp3. Both files exist, so the log shows which one was picked.
TEST(Channels, VoiceWordsPlayTheirFiles) {
  Rig r;
  r.add("voice/a01.wav", short_wav());
  r.add("voice/a01.mp3", soundtest::mp3_of(square(4410)));
  sound::set_voice_attenuation(r.e(), 30);
  sound::play_voice_word(r.e(), sound::VoiceWord::Wave, "a01");
  EXPECT_EQ(r.first("play wave voice\\a01.wav once"), 0);
  EXPECT_TRUE(r.e().sound.wave.voice);
  EXPECT_TRUE(sound::voice_playing(r.e()));
  sound::play_voice_word(r.e(), sound::VoiceWord::Channel0, "a01");
  EXPECT_EQ(r.first("play ch0 voice\\a01.wav once"), 0);
  sound::play_voice_word(r.e(), sound::VoiceWord::Music, "a01");
  EXPECT_EQ(r.first("play music voice\\a01.mp3 once"), 0);
  sound::Backend& b = *r.e().sound.backend;
  int cb = 0;
  b.mixer.locked([&] { cb = b.mixer.voice(sound::kMusicSlot)->volume_cb; });
  // The voice attenuation of 30 gives -750 even though the sound plays in the music slot.
  EXPECT_EQ(cb, -25 * 30);  // at the voice volume
  r.run_for(400);
  EXPECT_FALSE(sound::voice_playing(r.e()));
}

// The file lasts one second, so it cannot end within the 60 ms run. The first wave is not marked
// as a voice and must survive stop_wave_voice; the second is a voice, and is stopped during the
// run because skip mode is on.
TEST(Channels, ClickOrSkipStopsAWaveVoiceOnly) {
  Rig r;
  r.add("v.wav", wav_of(square(44100)));
  sound::play_wave(r.e(), "v.wav", false, false);
  sound::stop_wave_voice(r.e());
  EXPECT_EQ(r.first("stop wave"), -1);
  sound::play_wave(r.e(), "v.wav", false, true);
  r.e().input.skip_mode = true;
  r.run_for(60);
  EXPECT_GE(r.first("stop wave"), 0);
}

// A 10 ms file played for 100 ms crosses the loop seam about nine times. The captured samples are
// compared exactly with the source repeated end to end, so one extra or lost sample at a seam
// would shift everything after it.
TEST(Channels, WavePlayerLoopsWithoutAGap) {
  Rig r;
  r.add("w.wav", wav_of(square(441)));  // 10 ms
  r.device().set_capture(true);
  sound::play_wave(r.e(), "w.wav", true, false);
  r.run_for(100);
  const auto& pcm = r.device().captured();
  ASSERT_GE(pcm.size(), 2u * 4410);
  auto one = square(441);
  for (std::size_t i = 0; i < 2 * 4410; ++i) ASSERT_EQ(pcm[i], one[i % one.size()]) << i;
  EXPECT_EQ(r.first("end wave"), -1);
}

TEST(Channels, LibraryModeOpensThroughTheLibraryWithALoopPoint) {
  Rig r({"zpogg2.dll"});
  r.add("se.wav", short_wav());
  sound::dwave(r.e(), 3, "(0.05)se.wav", false);
  // The prefix gives the loop point in seconds: 0.05 x 44100 = sample 2205. It makes the channel
  // loop although the call itself asks for a single play.
  EXPECT_EQ(r.first("play lib3 se.wav loop@2205"), 0);
  EXPECT_TRUE(r.e().sound.channels.library[3]);
  r.run_for(300);
  EXPECT_TRUE(sound::library_playing(r.e(), 3));  // loops back to 50 ms for ever
  sound::dwave(r.e(), 3, "", false);
  EXPECT_FALSE(sound::library_playing(r.e(), 3));
}

// The music lasts a second and outlives the 100 ms voice, so its level has to be restored while it
// still plays. 40 points at 25 units each give the logged -1000.
TEST(Channels, LibraryVoiceLowersTheMusicUntilItEnds) {
  Rig r({"zpogg2.dll"});
  r.add("m.wav", wav_of(square(44100)));
  r.add("v.wav", short_wav());
  r.e().sound.duck_music = true;
  sound::play_music(r.e(), "m.wav", true, false, {});
  sound::dwave(r.e(), 0, "v.wav", false);
  EXPECT_EQ(r.first("volume lib199 -1000"), 0);  // 40 points down
  EXPECT_TRUE(r.e().sound.music_ducked);
  r.run_for(200);
  EXPECT_FALSE(r.e().sound.music_ducked);
  auto back = r.lines("volume music 0");  // the music level is set again
  ASSERT_FALSE(back.empty());
  // The voice ends at 100 and the timer notices it at the next tick, so the restored level is
  // logged no later than 130.
  EXPECT_GE(back.back().ms, 100u);
  EXPECT_LE(back.back().ms, 130u);
}

}  // namespace
}  // namespace zephel
