// One frame of the shakes on an 800 x 600 screen against memcpy of the
// screen: a quake frame (the display moved, uncovered strips black) and a
// zoom frame of flushout (the centre region stretched and whitened).
#include <benchmark/benchmark.h>

#include <cstring>

#include "graphics/shakes.h"

namespace zephel {
namespace {

constexpr int kW = 800, kH = 600;

struct Surfaces {
  graphics::DibSurface src, dst;
  Surfaces() {
    src.create(kW, kH);
    dst.create(kW, kH);
    for (std::size_t i = 0; i < src.bits.size(); ++i) src.bits[i] = static_cast<std::uint8_t>(i * 7);
  }
};

void BM_ScreenMemcpy(benchmark::State& state) {
  Surfaces s;
  for (auto _ : state) {
    std::memcpy(s.dst.bits.data(), s.src.bits.data(), s.src.bits.size());
    benchmark::DoNotOptimize(s.dst.bits.data());
  }
}
BENCHMARK(BM_ScreenMemcpy);

void BM_QuakeFrame(benchmark::State& state) {
  Surfaces s;
  int i = 0;
  for (auto _ : state) {
    graphics::kernels::shifted_copy(s.dst, s.src, (i % 7 - 3) * 5, (i % 5 - 2) * 5);
    benchmark::DoNotOptimize(s.dst.bits.data());
    ++i;
  }
}
BENCHMARK(BM_QuakeFrame);

void BM_FlushoutZoomFrame(benchmark::State& state) {
  Surfaces s;
  const int k = 10;
  for (auto _ : state) {
    graphics::kernels::zoom_brighten(s.dst, s.src, kW / 2 - (3 * kW / 2) / k, kH / 2 - (3 * kH / 2) / k, 3 * kW / k,
                                     3 * kH / k, 8 * k);
    benchmark::DoNotOptimize(s.dst.bits.data());
  }
}
BENCHMARK(BM_FlushoutZoomFrame);

}  // namespace
}  // namespace zephel

BENCHMARK_MAIN();
