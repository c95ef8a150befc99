// Archives: LZSS decoding against zlib's inflate on data of the same
// unpacked size, the lookup of 100,000 names in an indexed archive, and the
// loose-file resolver over a folder of Japanese names in UTF-8.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/formats.h"
#include "archive/lookup.h"
#include "core/engine.h"
#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text_convert.h"

namespace {

using namespace zephel;
namespace fs = std::filesystem;

// An 800 x 600 24-bit BMP of a drawn scene (flat areas and gradients), the
// kind of picture games pack with LZSS.
std::string picture_file() {
  graphics::DibSurface s;
  s.create(800, 600);
  // The seed is fixed, so every run builds the same picture and the packed ratios can be compared
  // between runs.
  std::mt19937 rng(5);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      std::uint8_t* p = s.row(y) + 3 * x;
      // Cells of 100 x 75 pixels alternate like a chessboard: x=250, y=80 gives 2 + 1 = 3, which
      // is odd, so that pixel belongs to a gradient cell.
      const bool flat = (x / 100 + y / 75) % 2 == 0;
      p[0] = static_cast<std::uint8_t>(flat ? 200 : x / 4);
      // The noise is drawn in gradient cells alone, since the flat arm never calls rng(). The
      // largest sums are 199, 202 and 233, so no channel wraps in its byte.
      p[1] = static_cast<std::uint8_t>(flat ? 180 : y / 3 + rng() % 4);
      p[2] = static_cast<std::uint8_t>(flat ? 40 : (x + y) / 6);
    }
  return graphics::decode::encode_bmp(s);
}

// Built on the first call and then shared, so both decoders work on identical bytes.
const std::string& unpacked() {
  static const std::string data = picture_file();
  return data;
}

void BM_LzssDecode(benchmark::State& state) {
  const std::string packed = archive::lzss_encode(unpacked());
  std::string out(unpacked().size(), '\0');
  for (auto _ : state) {
    archive::lzss_decode(packed, reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts unpacked bytes, as BM_ZlibInflate does, so the two figures are on one scale
  // whatever each format's packed size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out.size()));
  state.counters["ratio_packed"] = static_cast<double>(packed.size()) / static_cast<double>(out.size());
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  // bound goes in as the worst-case capacity and compress2 overwrites it with the real packed
  // length, which the resize below relies on.
  uLongf bound = compressBound(unpacked().size());
  std::string packed(bound, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &bound, reinterpret_cast<const Bytef*>(unpacked().data()),
            unpacked().size(), 6);
  packed.resize(bound);
  std::string out(unpacked().size(), '\0');
  for (auto _ : state) {
    // n is both input and output: uncompress reads it as the room in out and stores the length
    // produced, so it has to be set again on each pass.
    uLongf n = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out.size()));
  state.counters["ratio_packed"] = static_cast<double>(packed.size()) / static_cast<double>(out.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// A game folder with 100,000 entries in arc.zpa and arc1.zpa, indexed.
struct IndexedGame {
  std::string dir;
  // Declared before engine because the engine is built on *platform; members are destroyed in
  // reverse order, so the platform outlives it.
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  std::vector<std::string> names;

  IndexedGame() {
    std::string pattern = (fs::temp_directory_path() / "zephel-bench-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name only after this
    // call.
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    for (int a = 0; a < 2; ++a) {
      std::vector<archive::PackItem> items;
      for (int i = 0; i < 50000; ++i) {
        archive::PackItem it;
        // The archive number in the name keeps the two sets apart: image\cg0_7.bmp and
        // image\cg1_7.bmp are different entries, which makes 100,000 distinct names.
        it.name = "image\\cg" + std::to_string(a) + "_" + std::to_string(i) + ".bmp";
        it.data = "x";
        // The name must be copied here, before the next line moves the item away.
        names.push_back(it.name);
        items.push_back(std::move(it));
      }
      std::FILE* f = std::fopen((dir + (a ? "/arc1.zpa" : "/arc.zpa")).c_str(), "wb");
      const std::string bytes = archive::build_zpa(items);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    std::string error;
    platform = platform::make_headless(platform::HeadlessOptions{}, error);
    core::Options o;
    o.game_dir = dir;
    o.headless = true;
    engine = std::make_unique<Engine>(*platform, o);
    engine->archive.archive_mode = true;
    archive::build_archive_index(*engine);
    // Shuffling keeps the requests from following the order in which the entries were packed; the
    // fixed seed repeats the same order in every run.
    std::shuffle(names.begin(), names.end(), std::mt19937(9));
    // Image\cg0_7.bmp is requested while the archive holds image\cg0_7.bmp, so a lookup that
    // respected case would miss every name.
    for (std::string& n : names) n[0] = 'I';  // requests in any case
  }
  ~IndexedGame() {
    // The engine goes first, so it no longer exists when its folder is deleted. The error_code
    // form keeps a failed removal from throwing out of the destructor.
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_IndexedLookup100k(benchmark::State& state) {
  // Static, so the costly set-up is done once even if the benchmark function is called again, and
  // it happens before the timed loop.
  static IndexedGame game;
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    // Adds 1 for a hit and 0 for a miss, so found equals the iteration count only if every lookup
    // succeeded.
    found += archive::find_archive_entry(*game.engine, game.names[i]).has_value();
    if (++i == game.names.size()) i = 0;
  }
  if (found != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a name was not found");
  state.counters["entries"] = static_cast<double>(game.engine->archive.entries.size());
}
// 100,000 iterations match the number of names, so one run asks for each name exactly once.
BENCHMARK(BM_IndexedLookup100k)->Iterations(100000);

// 2,000 loose pictures, half of them with Japanese names in UTF-8 (a game
// unpacked on Linux), asked for by their CP932 names in another case.
struct LooseGame {
  std::string dir;
  std::vector<std::string> requests;

  LooseGame() {
    std::string pattern = (fs::temp_directory_path() / "zephel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    for (int i = 0; i < 1000; ++i) {
      const std::string n = std::to_string(i);
      // For i = 7 this creates cg7.bmp and 背景7a.bmp. The files stay empty, since the benchmarks
      // below resolve names and read no contents.
      for (const std::string& name : {"cg" + n + ".bmp", "背景" + n + "a.bmp"}) {
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        std::fclose(f);
      }
      // The file 背景7a.bmp is asked for as 背景7A.BMP in CP932, so a match needs both the change of
      // encoding and the folding of case. The cg files are never requested and only lengthen the
      // listing.
      requests.push_back(platform::utf8_to_cp932("背景" + n + "A.BMP"));
    }
    std::shuffle(requests.begin(), requests.end(), std::mt19937(3));
  }
  ~LooseGame() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_LooseResolveCp932(benchmark::State& state) {
  static LooseGame game;
  // One resolver serves the whole loop, and nothing here invalidates it between requests.
  platform::FileResolver files(game.dir);
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    found += files.resolve(game.requests[i]).has_value();
    if (++i == game.requests.size()) i = 0;
  }
  if (found != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a name was not found");
}
BENCHMARK(BM_LooseResolveCp932);

// The listing of that folder, both encodings of every name, built afresh.
void BM_LooseListing2000(benchmark::State& state) {
  // This static is separate from the one in BM_LooseResolveCp932, so each benchmark has a folder
  // of its own.
  static LooseGame game;
  platform::FileResolver files(game.dir);
  for (auto _ : state) {
    // Must come before each resolve, or later passes could reuse the listing made by the first
    // one.
    files.invalidate();
    benchmark::DoNotOptimize(files.resolve(game.requests[0]));
  }
}
BENCHMARK(BM_LooseListing2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
