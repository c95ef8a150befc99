// Interaction: the extended-button string run on every hover change of an
// extended button, and the gauges the compositor draws over a refreshed
// screen, the latter against filling the same pixels with memset (the
// memory-bandwidth limit).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/engine.h"

namespace {

using namespace zephel;

struct Bench {
  std::unique_ptr<platform::Platform> p;
  std::unique_ptr<Engine> e;
  Bench() {
    std::string error;
    p = platform::make_headless(platform::HeadlessOptions{}, error);
    e = std::make_unique<Engine>(*p, core::Options{});
    e->shell.screen_width = 640;
    e->shell.screen_height = 480;
    graphics::create_screen(*e);
  }
};

void BM_ExtendedString(benchmark::State& state) {
  Bench b;
  for (int n = 0; n < 8; ++n) {
    graphics::Sprite* s = graphics::sprite(*b.e, n);
    s->tag = "s.bmp";
    s->visible = 1;
    graphics::create_blank_image(s->image, 64, 32);
    s->image.cell_count = 2;
  }
  const std::string ext = "C1-3 P5,1 P6,0 M4,100,200 P7,1";
  for (auto _ : state) {
    interaction::run_extended_string(*b.e, ext);
    graphics::clear_dirty(*b.e);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtendedString);

// 100 gauges of 600 x 4 pixels, all full: 240,000 pixels a refresh.
void BM_Gauges(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < interaction::kOverlayCount; ++i)
    b.e->input.gauges[static_cast<std::size_t>(i)] = {20, i * 4, 600, 4, 100, 100, 0x336699};
  graphics::DibSurface target;
  target.create(640, 480);
  for (auto _ : state) {
    interaction::draw_overlays(*b.e, target, {0, 0, 640, 480});
    benchmark::DoNotOptimize(target.bits.data());
  }
  state.SetBytesProcessed(state.iterations() * 240000 * 3);
}
BENCHMARK(BM_Gauges);

void BM_GaugesMemsetReference(benchmark::State& state) {
  graphics::DibSurface target;
  target.create(640, 480);
  for (auto _ : state) {
    for (int y = 0; y < 400; ++y) std::memset(target.row(y) + 60, 0x66, 600 * 3);
    benchmark::DoNotOptimize(target.bits.data());
  }
  state.SetBytesProcessed(state.iterations() * 240000 * 3);
}
BENCHMARK(BM_GaugesMemsetReference);

}  // namespace

BENCHMARK_MAIN();
