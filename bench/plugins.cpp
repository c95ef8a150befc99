// Direct drawing and the plug-in interface: ZPDSp (alpha), ZPDSp2 and ZPDBlt of a
// 256 x 256 texture against a memcpy of the target bytes they write, and
// the cost of one call of an exported function from a plug-in.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/engine.h"
#include "direct/direct.h"
#include "platform/shared_library.h"

namespace {

using namespace zephel;

constexpr int kSide = 256;

direct::Texture alpha_texture() {
  direct::Texture t;
  direct::make_filled(t, kSide, kSide, 0);
  std::mt19937 rng(1);
  for (std::uint32_t& p : t.pixels) p = rng();  // every alpha from 0 to 255
  return t;
}

graphics::DibSurface screen() {
  graphics::DibSurface s;
  s.create(640, 480);
  std::memset(s.bits.data(), 0x40, s.bits.size());
  return s;
}

void BM_ZpdSpAlpha256(benchmark::State& state) {
  direct::Texture t = alpha_texture();
  graphics::DibSurface s = screen();
  for (auto _ : state) {
    direct::sp(s, t, 100, 100, kSide, kSide, 0, 0, 255, false);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide * 3);
}
BENCHMARK(BM_ZpdSpAlpha256);

void BM_ZpdBlt256(benchmark::State& state) {
  direct::Texture t = alpha_texture();
  graphics::DibSurface s = screen();
  for (auto _ : state) {
    direct::blt(s, t, 100, 100, kSide, kSide, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide * 3);
}
BENCHMARK(BM_ZpdBlt256);

// ZPDSp2 turned by 30 degrees and scaled by 1.25: some 102,000 pixels
// drawn of about 300,000 scanned on the screen.
void BM_ZpdSp2Turned256(benchmark::State& state) {
  direct::Texture t = alpha_texture();
  graphics::DibSurface s = screen();
  for (auto _ : state) {
    direct::sp2(s, t, 320, 240, 0, 0, kSide, kSide, 1.25, 1.25, 30, 255, false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ZpdSp2Turned256);

// The floor: the same target rows written by memcpy.
void BM_MemcpyTargetRows256(benchmark::State& state) {
  graphics::DibSurface s = screen();
  std::vector<std::uint8_t> from(static_cast<std::size_t>(kSide) * 3, 0x7F);
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) std::memcpy(s.row(100 + y) + 300, from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kSide * kSide * 3);
}
BENCHMARK(BM_MemcpyTargetRows256);

// One ZprGetWindowSize a call, from a plug-in's loop of 1000.
void BM_ExportCallFromPlugin(benchmark::State& state) {
  auto platform_error = std::string();
  platform::HeadlessOptions h;
  auto platform = platform::make_headless(h, platform_error);
  core::Options o;
  o.headless = true;
  Engine e(*platform, o);
  plugin::bind_exports(e);
  std::string why;
  auto lib = platform::open_shared_library(ZEPHEL_EXPORT_CALLER, why);
  auto call = reinterpret_cast<std::int32_t (*)(std::int32_t)>(platform::find_symbol(lib, "CallWindowSize"));
  if (!call) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(call(1000));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ExportCallFromPlugin);

}  // namespace

BENCHMARK_MAIN();
