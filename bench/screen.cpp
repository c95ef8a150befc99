// The screen's hot paths on an 800 x 600 screen:
//  - one cross-fade step, against memcpy of the bytes a step must move
//    (two surfaces read, two written: the memory-bandwidth limit); the
//    ratio of the two medians (or means) is printed at the end;
//  - a full recompose: background, three standing pictures, 50 alpha sprites;
//  - the animation tick over 1000 animated sprites of which N change.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <memory>

#include "core/engine.h"
#include "graphics/effect_kernels.h"

namespace zephel {
namespace {

constexpr int kW = 800, kH = 600;

// A headless engine with the screen made, for the compositor and the tick.
struct Bench {
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  Bench() {
    std::string error;
    platform::HeadlessOptions h;
    h.max_ms = 0xFFFFFFFFu;  // the tick bench moves the clock a lot
    platform = platform::make_headless(h, error);
    core::Options o;
    o.headless = true;
    engine = std::make_unique<Engine>(*platform, o);
    engine->shell.screen_width = kW;
    engine->shell.screen_height = kH;
    graphics::init(*engine);
    graphics::create_screen(*engine);
  }
  Engine& e() { return *engine; }
};

void fill(graphics::DibSurface& s, std::uint8_t seed) {
  for (std::size_t i = 0; i < s.bits.size(); ++i) s.bits[i] = static_cast<std::uint8_t>(i * 7 + seed);
}

// ---------------------------------------------------------------- cross-fade

void BM_CrossFadeStep(benchmark::State& state) {
  graphics::DibSurface work, now, old, window;
  for (auto* s : {&work, &now, &old, &window}) s->create(kW, kH);
  fill(now, 1);
  fill(old, 2);
  const graphics::ClipRect r{0, 0, kW - 1, kH - 1};
  int a = 1, phase = 0;
  for (auto _ : state) {
    phase ^= 1;
    graphics::kernels::cross_fade_step(work, now, old, window, r, a, phase);
    a = a % 254 + 1;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(work.bits.size()));
}
BENCHMARK(BM_CrossFadeStep);

// The same bytes moved by memcpy: two surfaces read, two written.
void BM_CrossFadeBandwidth(benchmark::State& state) {
  graphics::DibSurface work, now, old, window;
  for (auto* s : {&work, &now, &old, &window}) s->create(kW, kH);
  fill(now, 1);
  fill(old, 2);
  for (auto _ : state) {
    std::memcpy(work.bits.data(), now.bits.data(), now.bits.size());
    std::memcpy(window.bits.data(), old.bits.data(), old.bits.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(work.bits.size()));
}
BENCHMARK(BM_CrossFadeBandwidth);

// Keeps the cross-fade figures for the closing ratio: the median when
// repetitions were asked for, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.benchmark_name();
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      double t = r.GetAdjustedRealTime();
      auto keep = [&](const char* base, double& out, bool& from_median) {
        if (name.rfind(base, 0) != 0) return;
        if (median || !from_median) out = t;
        from_median = from_median || median;
      };
      keep("BM_CrossFadeStep", step_, step_median_);
      keep("BM_CrossFadeBandwidth", bandwidth_, bandwidth_median_);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratio() const {
    if (step_ <= 0 || bandwidth_ <= 0) return;
    std::printf("\ncross-fade step / memory bandwidth for its bytes: %.2f (goal <= 1.50)\n", step_ / bandwidth_);
  }

 private:
  double step_ = 0, bandwidth_ = 0;
  bool step_median_ = false, bandwidth_median_ = false;
};

// ---------------------------------------------------------------- recompose

void make_picture(graphics::ImageSlot& slot, int w, int h, int mode, std::uint8_t seed) {
  graphics::create_blank_image(slot, w, h);
  fill(slot.surface, seed);
  slot.trans_mode = mode;
}

void BM_FullRecompose(benchmark::State& state) {
  Bench b;
  Engine& e = b.e();
  auto& g = e.graphics;
  fill(g.screen.background.surface, 3);
  for (int i = 0; i < 3; ++i) {
    auto& st = g.screen.standing[static_cast<std::size_t>(i)];
    st.tag = "standing";
    make_picture(st.slot, 300, 550, graphics::kLeftUp, static_cast<std::uint8_t>(10 + i));
    st.x = 50 + 225 * i;
    st.y = 50;
  }
  for (int n = 0; n < 50; ++n) {
    auto& s = g.sprites.plain[static_cast<std::size_t>(n)];
    s.tag = "sprite";
    s.visible = 1;
    make_picture(s.image, 200, 100, graphics::kAlpha, static_cast<std::uint8_t>(n));
    s.x = (n % 10) * 75;
    s.y = (n / 10) * 110;
  }
  for (auto _ : state) {
    graphics::refresh_screen(e, nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRecompose)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- animation tick

// 1000 animated 32 x 32 sprites across the screen; `changing` of them are
// due on every tick (the clock moves 1 ms a tick), the rest wait a minute.
void BM_AnimationTick(benchmark::State& state) {
  const int changing = static_cast<int>(state.range(0));
  Bench b;
  Engine& e = b.e();
  auto& g = e.graphics;
  for (int n = 0; n < graphics::kSpriteCount; ++n) {
    auto& s = g.sprites.plain[static_cast<std::size_t>(n)];
    s.tag = "anim";
    s.visible = 1;
    make_picture(s.image, 64, 32, graphics::kCopy, static_cast<std::uint8_t>(n));
    s.image.cell_count = 2;
    s.image.interval = n % (graphics::kSpriteCount / std::max(changing, 1)) == 0 && changing > 0 ? 0 : 60000;
    s.x = (n * 37) % (kW - 32);
    s.y = (n * 53) % (kH - 32);
  }
  for (auto _ : state) {
    b.platform->sleep_ms(1, platform::WaitFor::Time);
    graphics::animation_tick(e);
  }
}
BENCHMARK(BM_AnimationTick)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zephel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zephel::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.print_ratio();
  return 0;
}
