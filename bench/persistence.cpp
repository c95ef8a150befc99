// The state files' costs on the paths that run often: the label log asked on
// every jump, and the idle save that every wait past a second makes (here
// with nothing changed since the last, the common case).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/engine.h"

namespace {

using zephel::Engine;

struct Bench {
  std::string dir;
  std::unique_ptr<zephel::platform::Platform> platform;
  std::unique_ptr<Engine> e;

  Bench() {
    dir = (std::filesystem::temp_directory_path() / "zephel-bench-persistence").string();
    std::filesystem::create_directories(dir);
    zephel::core::Options o;
    o.game_dir = dir;
    o.headless = true;
    std::string error;
    platform = zephel::platform::make_headless(zephel::platform::HeadlessOptions{}, error);
    e = std::make_unique<Engine>(*platform, o);
  }
  ~Bench() { std::filesystem::remove_all(dir); }
};

// A game's labels all met once; jumps ask for a name in any letter case.
void BM_LabelLogLookup(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < 5000; ++i) zephel::persistence::log_label(*b.e, "label_" + std::to_string(i));
  int i = 0;
  for (auto _ : state) {
    std::string_view name = (i++ & 1) ? "label_4321" : "LABEL_17";
    benchmark::DoNotOptimize(zephel::persistence::label_logged(*b.e, name));
  }
}
BENCHMARK(BM_LabelLogLookup);

// globalon, a 1 MB script's read-text bitmap (128 KB), both logs of 2000
// names: the files are written once, then every idle save finds them as
// they are.
void BM_IdleSaveUnchanged(benchmark::State& state) {
  Bench b;
  Engine& e = *b.e;
  e.vars.global_save = true;
  for (int k = 200; k < 4096; ++k) e.vars.str[static_cast<std::size_t>(k)] = "some text";
  e.persist.kidoku.assign(1 << 17, 0x5A);
  e.persist.file_log.on = e.persist.label_log.on = true;
  for (int i = 0; i < 2000; ++i) {
    zephel::persistence::log_label(e, "label_" + std::to_string(i));
    zephel::persistence::log_file(e, "cg\\picture_" + std::to_string(i) + ".bmp");
  }
  zephel::persistence::save_persistent_state(e);
  for (auto _ : state) zephel::persistence::save_persistent_state(e);
}
BENCHMARK(BM_IdleSaveUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
