// Sound: what real-time mixing costs, and how soon a dwave is heard.
//
// BM_Mix32Channels reports core_pct: the share of one core that mixing 32
// active channels needs to keep up with real-time playback (aim: under 2%).
// BM_DwaveFirstSample measures, on SDL's audio device (the dummy driver
// unless SDL_AUDIODRIVER says otherwise), the time from the dwave call to
// the mixer's first frame of the sound (aim: under 25 ms); the device adds
// at most one buffer (512 frames, 11.6 ms) before it is heard.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "sound/backend.h"
#include "sound/mixer.h"

namespace {

using namespace zephel;

constexpr int kBuffer = 512;

std::vector<std::int16_t> tone(int frames, int period) {
  std::vector<std::int16_t> v(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i)
    v[2 * static_cast<std::size_t>(i)] = v[2 * static_cast<std::size_t>(i) + 1] =
        static_cast<std::int16_t>((i % period) * 20000 / period - 10000);
  return v;
}

std::string wav_of(const std::vector<std::int16_t>& s) {
  auto put = [](std::string& o, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string o = "RIFF";
  put(o, static_cast<std::uint32_t>(36 + s.size() * 2), 4);
  o += "WAVEfmt ";
  put(o, 16, 4);
  put(o, 1, 2);
  put(o, 2, 2);
  put(o, 44100, 4);
  put(o, 44100 * 4, 4);
  put(o, 4, 2);
  put(o, 16, 2);
  o += "data";
  put(o, static_cast<std::uint32_t>(s.size() * 2), 4);
  o.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
  return o;
}

// 32 looping channels of one second each, at different volumes, one of
// them with a running fade, mixed a device buffer at a time on the null
// device (the same render call the SDL thread makes).
void BM_Mix32Channels(benchmark::State& state) {
  sound::Mixer m;
  m.open(true, 0);
  for (int c = 0; c < 32; ++c) {
    auto v = std::make_unique<sound::Voice>();
    v->pcm = std::make_unique<std::vector<std::int16_t>>(tone(44100, 50 + c));
    v->length = 44100;
    v->loop = true;
    v->playing = true;
    v->volume_cb = -25 * (c % 20);
    if (c == 5) v->fade = sound::Fade{true, 0, -10000, 44100ull * 3600, 0, false};
    m.install(1 + c, std::move(v));
  }
  std::vector<sound::MixEvent> events;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    frames += kBuffer;
    m.sync(static_cast<std::uint32_t>(frames * 1000 / 44100), events);
    events.clear();
  }
  // elapsed / audio time, in percent.
  state.counters["core_pct"] = benchmark::Counter(
      kBuffer / 44100.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32Channels)->MinTime(1.0);

// The engine's dwave path on the real-time device: read the loose file,
// decode it, install it; the mixer stamps its first frame.
void BM_DwaveFirstSample(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 1);
  std::string dir = "/tmp/zephel-bench-sound-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  platform::make_directories(dir);
  platform::write_file_atomic(dir + "/se.wav", wav_of(tone(22050, 100)));
  std::string error;
  auto p = platform::make_headless(platform::HeadlessOptions{}, error);
  core::Options o;
  o.game_dir = dir;
  Engine e(*p, o);
  e.sound.backend = std::make_unique<sound::Backend>();
  e.sound.backend->mixer.open(false, 0);
  if (!e.sound.backend->mixer.device().realtime()) {
    state.SkipWithError("no real-time audio device");
    return;
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    sound::dwave(e, 1, "se.wav", false);
    sound::Voice* v = e.sound.backend->mixer.voice(1);
    while (v->first_sample_ns.load() == 0) std::this_thread::yield();
    std::chrono::steady_clock::time_point heard{std::chrono::steady_clock::duration(v->first_sample_ns.load())};
    state.SetIterationTime(std::chrono::duration<double>(heard - t0).count());
    sound::dwave(e, 1, "", false);
  }
  state.counters["device_buffer_ms"] = e.sound.backend->mixer.device().buffer_frames() * 1000.0 / 44100;
  sound::stop_all_now(e);
  std::remove((dir + "/se.wav").c_str());
  std::remove(dir.c_str());
}
BENCHMARK(BM_DwaveFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
