// Saved games: the snapshot taken at every save point (1000 sprites in
// use), writing a save to disk, and loading one up to the presented frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/engine.h"
#include "graphics/decode/decode.h"
#include "graphics/surface.h"

namespace {

using namespace zephel;
namespace fs = std::filesystem;

std::string small_bmp() {
  graphics::DibSurface s;
  s.create(4, 4);
  return graphics::decode::encode_bmp(s);
}

// A game that put a picture into every sprite, run to its end; the engine
// stays for the benchmarks.
struct Game {
  fs::path dir = fs::temp_directory_path() / ("zephel-bench-saves-" + std::to_string(std::random_device{}()));
  std::unique_ptr<platform::Platform> p;
  std::unique_ptr<Engine> e;
  Game() {
    fs::create_directories(dir);
    std::ofstream(dir / "a.bmp", std::ios::binary) << small_bmp();
    std::string script = "*define\ngame\n*start\nbg #336699,1\n";
    for (int n = 0; n < 1000; ++n)
      script += "lsp " + std::to_string(n) + ",\":c;a.bmp\"," + std::to_string(n % 600) + ",10\n";
    script += "mov %5,1\nend\n";
    std::ofstream(dir / "0.txt", std::ios::binary) << script;
    std::string error;
    p = platform::make_headless(platform::HeadlessOptions{}, error);
    core::Options o;
    o.game_dir = dir.string();
    o.headless = true;
    e = std::make_unique<Engine>(*p, o);
    shell::run_engine(*e);
  }
  ~Game() {
    e.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_SavePointSnapshot(benchmark::State& state) {
  Game g;
  for (auto _ : state) {
    persistence::take_save_point(*g.e);
    benchmark::DoNotOptimize(g.e->persist.snapshot.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g.e->persist.snapshot.size()));
}
BENCHMARK(BM_SavePointSnapshot)->Unit(benchmark::kMicrosecond);

// Each save differs from the last (a variable changes), so every one is
// written: the tail, the temporary file, its flush and the rename.
void BM_SaveGameToDisk(benchmark::State& state) {
  Game g;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.e->vars.num[5] = ++n;
    persistence::take_save_point(*g.e);
    state.ResumeTiming();
    persistence::save_game(*g.e, 1);
  }
}
BENCHMARK(BM_SaveGameToDisk)->Unit(benchmark::kMillisecond);

// Reading, checking and applying the file: 1000 sprites loaded again, the
// screen recomposed and presented.
void BM_LoadGameToFirstFrame(benchmark::State& state) {
  Game g;
  persistence::take_save_point(*g.e);
  persistence::save_game(*g.e, 1);
  for (auto _ : state) benchmark::DoNotOptimize(persistence::load_game(*g.e, 1));
}
BENCHMARK(BM_LoadGameToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
