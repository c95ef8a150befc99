// The Lua host's costs, each measured as the difference of two whole
// headless runs of the engine in this process (so start-up cancels out):
//
//   bridge/lua_command   `for %1=1 to N : luaadd %1 : next`, where luaadd is
//                        a luasub command whose Lua function reads its
//                        argument with ZPPopInt and adds it up
//   bridge/builtin       the same loop calling the built-in `add %2,%1`
//   animation/100_sprites  N animation ticks (ZPExecAnimation) whose Lua
//                        step moves 100 sprites of 32 x 32 pixels, against
//                        the same game with no ticks; the tick includes
//                        composing and showing what moved
//
// The closing table gives the time per call and per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/engine.h"
#include "core/stop.h"
#include "graphics/decode/decode.h"

namespace {

namespace fs = std::filesystem;

fs::path work_dir() {
  static fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("zephel_bench_lua_" + std::to_string(std::random_device{}()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

double run_once(const fs::path& game) {
  zephel::core::Options o;
  o.game_dir = game.string();
  o.headless = true;
  zephel::platform::HeadlessOptions h;
  std::string error;
  auto platform = zephel::platform::make_headless(h, error);
  if (!platform) return -1;
  auto engine = std::make_unique<zephel::Engine>(*platform, o);
  auto start = std::chrono::steady_clock::now();
  int status = zephel::shell::run_engine(*engine);
  auto end = std::chrono::steady_clock::now();
  if (status != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

fs::path make_game(const std::string& name, const std::string& script, const std::string& lua) {
  fs::path game = work_dir() / name;
  fs::create_directories(game);
  if (!script.empty()) write_file(game / "0.txt", script);
  write_file(game / "system.lua", lua);
  zephel::graphics::DibSurface s;
  s.create(32, 32);
  for (std::size_t i = 0; i < s.bits.size(); ++i) s.bits[i] = static_cast<std::uint8_t>(i * 7);
  write_file(game / "pic.bmp", zephel::graphics::decode::encode_bmp(s));
  return game;
}

// ---- the games

std::string loop_script(const std::string& body, std::int64_t n) {
  return "*define\nluasub luaadd\ngame\n*start\nfor %1=1 to " + std::to_string(n) + " : " + body +
         " : next\nend\n";
}
const char kAddLua[] = "sum = 0\nfunction ZPCOM_luaadd() sum = sum + ZPPopInt() end\n";

std::string animation_lua(std::int64_t frames) {
  return "ZPExec('luacall animation')\n"
         "function ZPCALL_animation()\n"
         "  for i = 0, 99 do local x, y, a = ZPSpGetPos(i) ZPSpMove(i, (x + 1) % 600, y, a) end\n"
         "  return true\n"
         "end\n"
         "function ZPCOM_main()\n"
         "  for i = 0, 99 do ZPSpLoad(i, 'pic.bmp') ZPSpMove(i, i * 5, i * 4, 255) end\n"
         "  ZPLuaAnimationInterval(0) ZPLuaAnimationMode(true)\n"
         "  for f = 1, " + std::to_string(frames) + " do ZPExecAnimation() end\n"
         "  ZPExec('end')\n"
         "end\n";
}

// ---- the benchmarks: seconds per unit, the base run subtracted

double g_lua_call = 0, g_builtin_call = 0, g_frame = 0;

void measure(benchmark::State& state, const fs::path& game, const fs::path& base, std::int64_t units,
             double& out) {
  double total = 0;
  for (auto _ : state) {
    double t = run_once(game), b = run_once(base);
    if (t < 0 || b < 0) {
      state.SkipWithError("the engine run failed");
      return;
    }
    state.SetIterationTime(t - b > 0 ? t - b : 0);
    total += t - b;
  }
  out = total / static_cast<double>(state.iterations()) / static_cast<double>(units);
  state.counters["ns_per_unit"] = out * 1e9;
}

constexpr std::int64_t kCalls = 1'000'000;
constexpr std::int64_t kFrames = 500;

void bm_lua_command(benchmark::State& state) {
  measure(state, make_game("lua_cmd", loop_script("luaadd %1", kCalls), kAddLua),
          make_game("lua_cmd0", loop_script("luaadd %1", 1), kAddLua), kCalls, g_lua_call);
}

void bm_builtin(benchmark::State& state) {
  measure(state, make_game("builtin", loop_script("add %2,%1", kCalls), kAddLua),
          make_game("builtin0", loop_script("add %2,%1", 1), kAddLua), kCalls, g_builtin_call);
}

void bm_animation(benchmark::State& state) {
  measure(state, make_game("anim", "", animation_lua(kFrames)), make_game("anim0", "", animation_lua(0)),
          kFrames, g_frame);
}

}  // namespace

BENCHMARK(bm_lua_command)->Name("bridge/lua_command")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bm_builtin)->Name("bridge/builtin")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bm_animation)->Name("animation/100_sprites")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nLua command call %8.1f ns, built-in add %8.1f ns: bridge overhead %8.1f ns per call\n",
              g_lua_call * 1e9, g_builtin_call * 1e9, (g_lua_call - g_builtin_call) * 1e9);
  std::printf("animation tick with 100 sprites moved from Lua: %8.1f us per frame\n", g_frame * 1e6);
  std::error_code ec;
  fs::remove_all(work_dir(), ec);
  return 0;
}
