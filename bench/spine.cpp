// The interpreter spine: loading and label-indexing a large script (as a
// ratio to reading the same bytes from disk), and the dispatch rate of a
// straight run of cheap built-in commands (and of a mix of data commands).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/run_loop.h"
#include "core/stop.h"
#include "platform/files.h"
#include "bench_game.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<zephel::platform::Platform> headless() {
  std::string error;
  return zephel::platform::make_headless({}, error);
}

constexpr std::size_t kScriptBytes = 50u << 20;
constexpr int kLabels = 10000;

void BM_LoadAndIndexScript(benchmark::State& state) {
  GameDir game;
  game.write("0.txt", make_script(kScriptBytes, kLabels - 2));
  auto platform = headless();
  double read_s = 0, load_s = 0;
  std::size_t labels = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto bytes = zephel::platform::read_file(game.path + "/0.txt");
    benchmark::DoNotOptimize(bytes);
    auto t1 = Clock::now();
    zephel::core::Options options;
    options.game_dir = game.path;
    auto engine = std::make_unique<zephel::Engine>(*platform, options);
    auto t2 = Clock::now();
    zephel::core::load_script(*engine);
    zephel::core::build_label_table(*engine);
    auto t3 = Clock::now();
    labels = engine->script.labels.entries.size();
    read_s += std::chrono::duration<double>(t1 - t0).count();
    load_s += std::chrono::duration<double>(t3 - t2).count();
    state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
  }
  state.counters["labels"] = static_cast<double>(labels);
  state.counters["read_ms"] = 1000 * read_s / static_cast<double>(state.iterations());
  state.counters["load_index_ms"] = 1000 * load_s / static_cast<double>(state.iterations());
  state.counters["ratio_to_read"] = load_s / read_s;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kScriptBytes));
}
BENCHMARK(BM_LoadAndIndexScript)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The data commands of the mix: a random pick and a slice of a string, as
// games run them in their loops, between plain arithmetic.
const char* const kDataMix[] = {"rnd2 %1,1,6", "mid $1,\"abcdef\",%1,2", "add %2,%1", "inc %3"};

// A straight run of `debuglog 0` lines (or, with `data`, of the data mix),
// then `end`: commands per second through the run loop, the dispatcher and
// the argument readers.
void BM_DispatchBuiltins(benchmark::State& state) {
  const int commands = static_cast<int>(state.range(0));
  GameDir game;
  std::string script = "*define\ngame\n*start\n";
  for (int i = 0; i < commands; ++i) {
    script += state.range(2) ? kDataMix[i % std::size(kDataMix)] : "debuglog 0";
    script += state.range(1) ? ":" : "\n";
  }
  script += "\nend\n";
  game.write("0.txt", script);
  auto platform = headless();
  for (auto _ : state) {
    state.PauseTiming();
    zephel::core::Options options;
    options.game_dir = game.path;
    options.headless = true;
    auto engine = std::make_unique<zephel::Engine>(*platform, options);
    zephel::Engine& e = *engine;
    zephel::core::load_script(e);
    e.persist.kidoku.assign(static_cast<std::size_t>(e.script.length / 8), 0);
    zephel::core::build_label_table(e);
    zephel::core::run_interpreter(e, 1);
    zephel::core::jump_to_label(e, "start");
    state.ResumeTiming();
    try {
      zephel::core::run_interpreter(e, 0);
    } catch (const zephel::core::EngineStop&) {
    }
  }
  state.SetItemsProcessed(state.iterations() * commands);
  state.counters["commands_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DispatchBuiltins)
    ->Args({1000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Args({1000000, 0, 1})
    ->ArgNames({"commands", "one_line", "data"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
