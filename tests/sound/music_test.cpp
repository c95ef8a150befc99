// Music: ducking, the intro-to-loop join, fades and their speed, the
// library's crossfade, MIDI.
#include <gtest/gtest.h>

#include "sound/backend.h"
#include "sound_rig.h"

namespace zephel {
namespace {

using soundtest::Rig;
using soundtest::square;
using soundtest::wav_of;

TEST(Ducking, MusicSinksInStepsToHalfAndClimbsBackWhenTheVoiceEnds) {
  Rig r;
  r.add("m.wav", wav_of(square(44100)));
  r.add("v.wav", wav_of(square(13230)));  // a 300 ms voice
  r.e().sound.duck_music = true;
  sound::play_music(r.e(), "m.wav", true, false, {});
  sound::dwave(r.e(), 0, "v.wav", false);
  // Long enough for the whole course: 250 ms down, a hold until the voice ends at 300 ms, then 25
  // steps back up.
  r.run_for(700);
  auto steps = r.lines("volume music ");
  // Attenuation moves by 2 a step between 0 and 50, which makes 25 steps each way. The hold at the
  // bottom logs nothing.
  ASSERT_EQ(steps.size(), 50u);
  for (std::size_t i = 0; i < 25; ++i) {  // 2, 4, ... 50: every 10 ms while the voice sounds
    EXPECT_EQ(steps[i].text, "volume music " + std::to_string(2 * (i + 1)));
    // The last step down, i = 24, reaches 50 at 250 ms, while the voice still has 50 ms to play.
    EXPECT_EQ(steps[i].ms, 10 * (i + 1));
  }
  for (std::size_t i = 25; i < 50; ++i) {  // 48 ... 0 once it has ended
    EXPECT_EQ(steps[i].text, "volume music " + std::to_string(48 - 2 * (i - 25)));
    EXPECT_GE(steps[i].ms, 300u);
  }
  // The climb has no fixed start here, only a bound of 300 ms, so its pace is checked by the gaps
  // between steps.
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i].ms - steps[i - 1].ms, 8u);
  EXPECT_EQ(r.e().sound.music_att, 0);
}

TEST(Ducking, StopsAtHalfTheBaseLevelAndPausesDuringAFade) {
  Rig r;
  r.add("m.wav", wav_of(square(44100)));
  r.add("v.wav", wav_of(square(44100)));
  r.e().sound.duck_music = true;
  r.e().sound.music_base_att = 60;  // base level 40: ducking stops at level 20
  // The base is what ducking is measured from, and this call brings the current level to it. From
  // 60 the music then needs ten steps of 2 to reach 80, well inside the 400 ms run.
  sound::set_music_attenuation(r.e(), 60);
  sound::play_music(r.e(), "m.wav", true, false, {});
  sound::dwave(r.e(), 0, "v.wav", false);
  r.run_for(400);
  auto steps = r.lines("volume music ");
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().text, "volume music 80");
  // The flag goes up at 400 ms, while the one-second voice still sounds. The next 1000 ms pass its
  // end, where the music would otherwise start to climb and log new lines.
  sound::set_music_fade_flag(r.e(), true);
  std::size_t before = r.lines("volume music ").size();
  r.run_for(1000);  // the voice has ended, but a fade holds the level
  EXPECT_EQ(r.lines("volume music ").size(), before);
}

TEST(LoopBgm, LoopStartsOnTheFrameAfterTheIntroEnds) {
  Rig r;
  std::vector<std::int16_t> intro, loop;
  // Every frame has its own value, with the right side the negative of the left, so a lost,
  // repeated or swapped sample shows up. The loop's values start at 5000, clear of the intro's 1
  // to 1001.
  for (int i = 0; i < 1001; ++i) intro.insert(intro.end(), {static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(-i - 1)});
  for (int i = 0; i < 700; ++i) loop.insert(loop.end(), {static_cast<std::int16_t>(5000 + i), static_cast<std::int16_t>(-5000 - i)});
  r.add("in.wav", wav_of(intro));
  r.add("lp.wav", wav_of(loop));
  // Capture starts before the music, because the checks below take the first captured sample to be
  // the first of the intro.
  r.device().set_capture(true);
  sound::play_loop_bgm(r.e(), "in.wav", "lp.wav");
  EXPECT_EQ(r.e().sound.loopbgm.state, 1);
  r.run_for(100);
  const auto& pcm = r.device().captured();
  ASSERT_GE(pcm.size(), 2u * 3000);
  for (std::size_t i = 0; i < intro.size(); ++i) ASSERT_EQ(pcm[i], intro[i]) << "intro sample " << i;
  // 1999 frames after the 1001 of the intro make the 3000 asked for above. They cover two full
  // passes of the 700-frame loop and part of a third, so the loop's own seam is checked as well as
  // the join.
  for (std::size_t i = 0; i < 2 * 1999; ++i)
    ASSERT_EQ(pcm[intro.size() + i], loop[i % loop.size()]) << "loop sample " << i;
  // 1001 frames at 44100 Hz last 22.7 ms, which the log gives as 22.
  EXPECT_EQ(r.first("loop ch199"), 22);  // frame 1001
  EXPECT_EQ(r.e().sound.loopbgm.state, 2);
  EXPECT_EQ(r.e().sound.backend->mixer.voice(198), nullptr);  // the intro's channel is released
}

TEST(LoopBgm, StopFadesTheLoopAndReleasesBothChannels) {
  Rig r;
  r.add("in.wav", wav_of(square(441)));
  r.add("lp.wav", wav_of(square(4410)));
  sound::play_loop_bgm(r.e(), "in.wav", "lp.wav");
  r.run_for(100);
  r.e().sound.music.fade_out_ms = 500;
  // The call returns only when the fade is over: no time is run by the test between it and the
  // checks, yet all 100 steps are logged and the channel is free.
  sound::stop_loop_bgm(r.e());
  auto fade = r.lines("fade ch199 ");
  ASSERT_EQ(fade.size(), 100u);
  EXPECT_EQ(fade.back().ms - fade.front().ms, 495u);  // 5 ms a step
  EXPECT_EQ(r.e().sound.backend->mixer.voice(199), nullptr);
  EXPECT_EQ(r.e().sound.loopbgm.state, 0);
  EXPECT_TRUE(r.e().sound.loopbgm.intro.empty());
}

// The software fade takes the fade-out time, an eighth of it while skipping.
TEST(Fades, SoftwareFadeOutKeepsItsTimeAndIsFasterWhileSkipping) {
  struct Case {
    bool skip;
    // 100 steps have 99 gaps. 1000 ms gives 10 ms a step and 990 in all; while skipping, 1000 / 8
    // = 125 ms gives 1 ms a step in whole milliseconds, so 99.
    std::uint32_t span;  // first step to last step
  } cases[] = {{false, 990}, {true, 99}};
  for (const Case& c : cases) {
    Rig r;
    r.add("m.wav", wav_of(square(44100)));
    sound::play_music(r.e(), "m.wav", true, false, {});
    r.e().sound.music.fade_out_ms = 1000;
    r.e().input.skip_mode = c.skip;
    std::uint32_t start = r.now();
    sound::play_music(r.e(), "", false, false, {});  // an empty name stops, with the fade
    auto steps = r.lines("fade music ");
    ASSERT_EQ(steps.size(), 100u) << c.skip;
    EXPECT_EQ(steps.front().text, "fade music 1");
    EXPECT_EQ(steps.back().text, "fade music 100");
    EXPECT_EQ(steps.front().ms, start);
    EXPECT_EQ(steps.back().ms - steps.front().ms, c.span) << c.skip;
    EXPECT_GE(r.first("stop music"), static_cast<std::int64_t>(start + c.span));
    EXPECT_TRUE(r.e().sound.music.name.empty());
  }
}

TEST(Fades, FadeInRisesFromSilenceToTheMusicLevel) {
  Rig r;
  r.add("m.wav", wav_of(square(44100)));
  sound::set_music_attenuation(r.e(), 20);
  r.e().sound.music.fade_in_ms = 800;
  sound::play_music(r.e(), "m.wav", false, false, {});
  auto steps = r.lines("fade music ");
  // The fade runs from 99 to the set attenuation of 20, which is 80 steps. The 800 ms are shared
  // among those 80, so each takes 10 ms and the 79 gaps make 790.
  ASSERT_EQ(steps.size(), 80u);
  EXPECT_EQ(steps.front().text, "fade music 99");
  EXPECT_EQ(steps.back().text, "fade music 20");
  EXPECT_EQ(steps.back().ms - steps.front().ms, 790u);
}

TEST(Fades, FullLibraryCrossfadesOnTheOtherChannel) {
  struct Case {
    bool skip;
    // The fade line gives the start and end levels, then the time in ms: 1000, or an eighth of it,
    // 125, while skipping.
    const char* fade;
  } cases[] = {{false, "fade lib199 0 -10000 1000 close"}, {true, "fade lib199 0 -10000 125 close"}};
  for (const Case& c : cases) {
    Rig r({"dll/zpogg2.dll"});
    r.add("a.wav", wav_of(square(88200)));
    r.add("b.wav", wav_of(square(88200)));
    sound::play_music(r.e(), "a.wav", true, false, {});
    EXPECT_EQ(r.first("play lib199 a.wav loop"), 0);
    r.e().sound.music.fade_out_ms = 1000;
    r.e().input.skip_mode = c.skip;
    sound::play_music(r.e(), "b.wav", true, false, {});
    EXPECT_EQ(r.first(c.fade), 0);
    // The new music starts at 0 ms, together with the old one's fade, so the two overlap. They
    // need separate channels for this: the first takes 199 and the next 198.
    EXPECT_EQ(r.first("play lib198 b.wav loop"), 0);
    r.run_for(1100);
    std::int64_t closed = r.first("stop lib199");
    // a.wav lasts two seconds and loops, so a stop this early can only come from the fade closing
    // its channel.
    EXPECT_EQ(closed, c.skip ? 125 : 1000);
    EXPECT_TRUE(sound::library_playing(r.e(), 198));
    EXPECT_EQ(r.e().sound.music.channel, 198);
  }
}

TEST(Fades, FullLibraryFadeInStartsQuietAndRises) {
  Rig r({"zpogg2.dll"});
  r.add("a.wav", wav_of(square(88200)));
  r.e().sound.music.fade_in_ms = 400;
  sound::play_music(r.e(), "a.wav", true, true, "1.5");
  // The position is given in seconds and logged in frames: 1.5 * 44100 = 66150.
  EXPECT_EQ(r.first("play lib199 a.wav loop@66150"), 0);
  EXPECT_EQ(r.first("fade lib199 -2500 0 400"), 0);
}

TEST(Music, VolumeCommandsSetLevelAndBase) {
  Rig r;
  r.add("m.wav", wav_of(square(44100)));
  sound::play_music(r.e(), "m.wav", true, false, {});
  r.e().sound.music_base_att = 30;
  sound::set_music_attenuation(r.e(), 30);
  sound::Backend& b = *r.e().sound.backend;
  int cb = 0;
  // The voice belongs to the mixer, so it is read under the mixer's lock and only the number is
  // carried out.
  b.mixer.locked([&] { cb = b.mixer.voice(sound::kMusicSlot)->volume_cb; });
  // Each step of attenuation is 25 hundredths of a decibel: 30 * -25 = -750.
  EXPECT_EQ(cb, -750);
  EXPECT_EQ(r.e().sound.music_att, 30);
}

TEST(Midi, PlaysThroughTheSynthesiserAndLoops) {
  Rig r;
  if (!sound::midi_synth(r.e()).ready()) GTEST_SKIP() << "no General MIDI sound font installed";
  r.add("a.mid", soundtest::midi_file(100));
  r.device().set_capture(true);
  sound::play_midi(r.e(), "a.mid", true);
  r.run_for(4000);  // well past the file's end and the ring-out after it
  EXPECT_EQ(r.first("play midi a.mid loop"), 0);
  // first gives -1 when no such line is logged: a looping file never reports an end.
  EXPECT_EQ(r.first("end midi"), -1);
  const auto& pcm = r.device().captured();
  ASSERT_GE(pcm.size(), 2u * 44100 * 4);
  // The note repeats without a gap: no quarter of a second is silent.
  const std::size_t quarter = 2u * 44100 / 4;
  // Steps through the four seconds in 16 pieces of 22050 samples, both sides together. Each needs
  // a peak of its own, so a gap at any repeat is not hidden by loud parts elsewhere.
  for (std::size_t at = 0; at + quarter <= 2u * 44100 * 4; at += quarter) {
    int peak = 0;
    for (std::size_t i = at; i < at + quarter; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    EXPECT_GT(peak, 1000) << "silent from " << at / 2 * 1000 / 44100 << " ms";
  }
  sound::stop_midi(r.e());
  sound::play_midi(r.e(), "a.mid", false);
  r.run_for(4000);  // the synthesiser lets the last notes ring out first
  // The looped play logged no end, as checked above, so the line found here belongs to this single
  // play.
  EXPECT_GT(r.first("end midi"), 400);
}

}  // namespace
}  // namespace zephel
