// `zephel check` on the large script of the spine benchmark (50 MB, 10,000
// labels): loading it and finding every mistake. As generated, the script
// names files that are not there and a label that does not exist, so the
// check also pays for its findings (hundreds of thousands of them); with
// `clean`, the files and the label are there and nothing is found.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench_game.h"
#include "core/check.h"
#include "core/engine.h"

namespace {

constexpr std::size_t kScriptBytes = 50u << 20;
constexpr int kLabels = 10000;

void BM_CheckLargeScript(benchmark::State& state) {
  GameDir game;
  std::string script = make_script(kScriptBytes, kLabels - 3);
  if (state.range(0)) {
    script += "*l1\r\nend\r\n";
    std::filesystem::create_directory(game.path + "/image");
    game.write("image/room01.bmp", "BM");
    game.write("sprite.bmp", "BM");
  }
  game.write("0.txt", script);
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
BENCHMARK(BM_CheckLargeScript)->Arg(0)->Arg(1)->ArgName("clean")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
