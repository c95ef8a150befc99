// The mixer on a real-time device (SDL's dummy driver): the device thread
// renders, the feeder thread decodes ahead, the main thread hears the ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "sound/mixer.h"
#include "sound_rig.h"

namespace zephel {
namespace {

using namespace std::chrono_literals;

// Waits (in real time) for an event of this kind on the slot.
bool wait_for(sound::Mixer& m, sound::MixEvent::Kind kind, int slot, std::uint64_t& frame) {
  std::vector<sound::MixEvent> events;
  auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    events.clear();
    m.sync(0, events);
    for (const auto& ev : events)
      if (ev.kind == kind && ev.slot == slot) {
        frame = ev.frame;
        return true;
      }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST(RealDevice, WholeAndStreamedSoundsPlayToTheirEnds) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  sound::Mixer m;
  m.open(false, 0);
  ASSERT_TRUE(m.device().realtime()) << m.device().name();

  auto whole = std::make_unique<sound::Voice>();
  whole->pcm = std::make_unique<std::vector<std::int16_t>>(soundtest::square(2205));  // 50 ms
  whole->length = 2205;
  sound::Voice* w = m.install(1, std::move(whole));

  std::string ogg = soundtest::sox("ogg", "-r 44100 -c 2", "synth 0.5 sine 440");
  ASSERT_FALSE(ogg.empty());
  sound::Decoded d = sound::decode(std::make_shared<const std::string>(ogg), "a.ogg", nullptr, false);
  ASSERT_TRUE(d.stream);
  auto streamed = std::make_unique<sound::Voice>();
  streamed->stream = std::move(d.stream);
  sound::Voice* s = m.install(2, std::move(streamed));

  std::uint64_t start = m.frames(), end_whole = 0, end_stream = 0;
  m.locked([&] { w->playing = s->playing = true; });
  ASSERT_TRUE(wait_for(m, sound::MixEvent::Ended, 1, end_whole));
  EXPECT_GE(end_whole - start, 2205u);
  ASSERT_TRUE(wait_for(m, sound::MixEvent::Ended, 2, end_stream));
  EXPECT_NEAR(static_cast<double>(end_stream - start), 22050.0, 1200.0);
  m.release(1);
  m.release(2);
}

}  // namespace
}  // namespace zephel
