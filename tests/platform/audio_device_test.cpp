// The audio devices: the null device's pacing, and a smoke test of the SDL
// device on SDL's dummy driver (no sound card needed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio.h"

namespace zephel {
namespace {

struct Counter {
  std::atomic<long> frames{0};
  std::atomic<int> calls{0};
  static void render(void* self, std::int16_t* out, int n) {
    auto* c = static_cast<Counter*>(self);
    for (int i = 0; i < 2 * n; ++i) out[i] = static_cast<std::int16_t>(i);
    c->frames += n;
    ++c->calls;
  }
};

TEST(NullAudio, RendersExactlyTheFramesDueByTheClock) {
  platform::NullAudioDevice d;
  Counter c;
  std::string error;
  ASSERT_TRUE(d.start(&Counter::render, &c, 1000, error));
  d.pump(1000);
  EXPECT_EQ(c.frames, 0);
  d.pump(1010);  // 441 frames in one slice
  EXPECT_EQ(c.frames, 441);
  d.pump(3000);
  EXPECT_EQ(c.frames, 88200);
  EXPECT_LE(c.calls, 1 + 88200 / d.buffer_frames() + 1);
  d.pump(2000);  // the clock never runs backwards for the device
  EXPECT_EQ(c.frames, 88200);
}

TEST(NullAudio, SurvivesTheClockWrap) {
  platform::NullAudioDevice d;
  Counter c;
  std::string error;
  ASSERT_TRUE(d.start(&Counter::render, &c, 0xFFFFFFF0u, error));
  d.pump(0x10);  // 32 ms later, across the wrap
  EXPECT_EQ(c.frames, 32 * 441 / 10);
}

TEST(NullAudio, KeepsTheLogAndCapturesWhenAsked) {
  platform::NullAudioDevice d;
  Counter c;
  std::string error;
  d.start(&Counter::render, &c, 0, error);
  d.set_capture(true);
  d.pump(1);
  ASSERT_EQ(d.captured().size(), 2u * 44);
  EXPECT_EQ(d.captured()[3], 3);
  d.record(12, "play ch1 a.wav once");
  ASSERT_EQ(d.records().size(), 1u);
  EXPECT_EQ(d.records()[0], "12 play ch1 a.wav once");
}

TEST(SdlAudio, DummyDriverPullsFramesInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto d = platform::make_sdl_audio_device();
  Counter c;
  std::string error;
  ASSERT_TRUE(d->start(&Counter::render, &c, 0, error)) << error;
  EXPECT_TRUE(d->realtime());
  EXPECT_LE(d->buffer_frames(), 1024);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (c.frames < 4410 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(c.frames, 4410);
  d->lock();  // the callback is held off while locked
  long held = c.frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(c.frames, held);
  d->unlock();
  d->stop();
}

}  // namespace
}  // namespace zephel
