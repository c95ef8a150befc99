// `zephel check` on the large script of the spine benchmark (50 MB, 10,000
// labels): loading it and finding every mistake. The script names files
// that are not there and a label that does not exist, so the check also
// pays for its findings (hundreds of thousands of them).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_game.h"
#include "core/check.h"
#include "core/engine.h"

namespace {

constexpr std::size_t kScriptBytes = 50u << 20;
constexpr int kLabels = 10000;

void BM_CheckLargeScript(benchmark::State& state) {
  GameDir game;
  game.write("0.txt", make_script(kScriptBytes, kLabels - 2));
  std::string error;
  auto platform = zephel::platform::make_headless({}, error);
  std::size_t findings = 0;
  for (auto _ : state) {
    zephel::core::Options options;
    options.game_dir = game.path;
    auto engine = std::make_unique<zephel::Engine>(*platform, options);
    zephel::core::load_script(*engine);
    findings = zephel::core::check_script(*engine).size();
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kScriptBytes));
}
BENCHMARK(BM_CheckLargeScript)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
