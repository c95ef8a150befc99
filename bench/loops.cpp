// Four loops written in the script language and in Lua, timed side by
// side: the engine runs headless in this process; Lua 5.4 (`lua5.4`),
// LuaJIT with its JIT off (`luajit -joff`) and with it on (`luajit`) run as
// child processes and time their own loop with os.clock(), so their
// start-up is not counted. The engine's figure is the whole run of a game
// (load, define block, loop) for an N large enough that the loop dominates.
//
//   (1) for %1=1 to N : add %2,%1 : next
//   (2) a string built by joining in a loop (mov $1,$1+"x"), 8000 joins
//       per round (strings are bounded to 8190 bytes), N/8000 rounds
//   (3) gosub/return to a subroutine that does one add
//   (4) a loop over an array: for %1=0 to N-1 : add %2,?0[%1] : next (the
//       array declared in the define block; Lua fills its table before
//       its clock starts)
//
// After the benchmarks a table gives each loop's time per iteration (the
// median of the repetitions) and the ratio of the engine's time to Lua 5.4's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/stop.h"

namespace {

namespace fs = std::filesystem;
using zephel::Engine;

constexpr std::int64_t kJoinsPerRound = 8000;

struct Loop {
  const char* name;
  std::string (*script)(std::int64_t n);
  std::string (*lua)(std::int64_t n);
  std::int64_t n;  // iterations: enough that the engine's start (about 4 ms) is a small part
};

std::string script_for_add(std::int64_t n) {
  return "*define\ngame\n*start\nfor %1=1 to " + std::to_string(n) +
         " : add %2,%1 : next\nend\n";
}
std::string lua_for_add(std::int64_t n) {
  return "sum = 0\nlocal t = os.clock()\nfor i = 1, " + std::to_string(n) +
         " do sum = sum + i end\nprint(os.clock() - t)\n";
}

std::string script_join(std::int64_t n) {
  return "*define\ngame\n*start\nfor %2=1 to " + std::to_string(n / kJoinsPerRound) +
         " : mov $1,\"\" : for %1=1 to " + std::to_string(kJoinsPerRound) +
         " : mov $1,$1+\"x\" : next : next\nend\n";
}
std::string lua_join(std::int64_t n) {
  return "local t = os.clock()\nfor j = 1, " + std::to_string(n / kJoinsPerRound) +
         " do s = \"\" for i = 1, " + std::to_string(kJoinsPerRound) +
         " do s = s .. \"x\" end end\nprint(os.clock() - t)\n";
}

std::string script_gosub(std::int64_t n) {
  return "*define\ngame\n*start\nfor %1=1 to " + std::to_string(n) +
         " : gosub *s : next\nend\n*s\nadd %2,%1\nreturn\n";
}
std::string lua_gosub(std::int64_t n) {
  return "sum = 0\nlocal function s(i) sum = sum + i end\nlocal t = os.clock()\nfor i = 1, " +
         std::to_string(n) + " do s(i) end\nprint(os.clock() - t)\n";
}

std::string script_array(std::int64_t n) {
  return "*define\ndim ?0[" + std::to_string(n) + "]\ngame\n*start\nfor %1=0 to " +
         std::to_string(n - 1) + " : add %2,?0[%1] : next\nend\n";
}
std::string lua_array(std::int64_t n) {
  return "local a = {}\nfor i = 0, " + std::to_string(n) + " do a[i] = 0 end\nsum = 0\n"
         "local t = os.clock()\nfor i = 0, " + std::to_string(n - 1) +
         " do sum = sum + a[i] end\nprint(os.clock() - t)\n";
}

const Loop kLoops[] = {
    {"for_add", script_for_add, lua_for_add, 10'000'000},
    {"string_join", script_join, lua_join, 2'000'000},
    {"gosub_add", script_gosub, lua_gosub, 10'000'000},
    {"array_sum", script_array, lua_array, 4'000'000},
};

fs::path work_dir() {
  static fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("zephel_bench_loops_" + std::to_string(std::rand()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Seconds per iteration of each (loop, runner), one figure a repetition;
// the closing table takes the median.
std::map<std::string, std::map<std::string, std::vector<double>>> g_per_iteration;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double run_engine_once(const fs::path& game) {
  zephel::core::Options o;
  o.game_dir = game.string();
  o.headless = true;
  zephel::platform::HeadlessOptions h;
  std::string error;
  auto platform = zephel::platform::make_headless(h, error);
  if (!platform) return -1;
  auto engine = std::make_unique<Engine>(*platform, o);
  auto start = std::chrono::steady_clock::now();
  int status = zephel::shell::run_engine(*engine);
  auto end = std::chrono::steady_clock::now();
  if (status != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

void bm_engine(benchmark::State& state, const Loop* loop) {
  std::int64_t n = state.range(0);
  fs::path game = work_dir() / (std::string("game_") + loop->name);
  fs::create_directories(game);
  write_file(game / "0.txt", loop->script(n));
  double total = 0;
  for (auto _ : state) {
    double t = run_engine_once(game);
    if (t < 0) {
      state.SkipWithError("the engine run failed");
      return;
    }
    state.SetIterationTime(t);
    total += t;
  }
  double per = total / static_cast<double>(state.iterations()) / static_cast<double>(n);
  state.counters["ns_per_iter"] = per * 1e9;
  g_per_iteration[loop->name]["zephel"].push_back(per);
}

// Runs `command file.lua` and reads the loop time it prints.
void bm_lua(benchmark::State& state, const Loop* loop, const char* runner, const char* command) {
  std::int64_t n = state.range(0);
  fs::path script = work_dir() / (std::string(loop->name) + ".lua");
  fs::path out = work_dir() / (std::string(loop->name) + "_" + runner + ".out");
  write_file(script, loop->lua(n));
  std::string cmd = std::string(command) + " " + script.string() + " > " + out.string() + " 2>&1";
  double total = 0;
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError((std::string(runner) + " is not available").c_str());
      return;
    }
    std::ifstream in(out);
    double t = -1;
    in >> t;
    if (!in || t < 0) {
      state.SkipWithError("no time printed");
      return;
    }
    state.SetIterationTime(t);
    total += t;
  }
  double per = total / static_cast<double>(state.iterations()) / static_cast<double>(n);
  state.counters["ns_per_iter"] = per * 1e9;
  g_per_iteration[loop->name][runner].push_back(per);
}

void register_all() {
  for (const Loop& loop : kLoops) {
    std::string base = loop.name;
    benchmark::RegisterBenchmark(("zephel/" + base).c_str(), bm_engine, &loop)
        ->Arg(loop.n)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("lua5.4/" + base).c_str(), bm_lua, &loop, "lua5.4", "lua5.4")
        ->Arg(loop.n)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("luajit-joff/" + base).c_str(), bm_lua, &loop, "luajit-joff",
                                 "luajit -joff")
        ->Arg(loop.n)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark(("luajit/" + base).c_str(), bm_lua, &loop, "luajit", "luajit")
        ->Arg(loop.n)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
  }
}

void print_ratios() {
  // luajit: the JIT off; luajit+jit: on (it compiles these loops to machine code).
  std::printf("\n%-12s %10s %10s %10s %12s %14s %14s %14s\n", "loop", "zephel ns", "lua5.4 ns",
              "luajit ns", "luajit+jit ns", "zephel/lua5.4", "zephel/luajit", "zephel/+jit");
  for (const Loop& loop : kLoops) {
    auto& m = g_per_iteration[loop.name];
    double z = median(m["zephel"]), l = median(m["lua5.4"]), j = median(m["luajit-joff"]),
           t = median(m["luajit"]);
    auto ratio = [z](double r) { return r > 0 ? z / r : 0.0; };
    std::printf("%-12s %10.1f %10.1f %10.1f %12.1f %14.2f %14.2f %14.2f\n", loop.name, z * 1e9,
                l * 1e9, j * 1e9, t * 1e9, ratio(l), ratio(j), ratio(t));
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratios();
  std::error_code ec;
  fs::remove_all(work_dir(), ec);
  return 0;
}
