// Glyphs drawn into the text window: the first time (rasterised at 3x with
// the installed font, filtered, blended) and again from the glyph cache
// (blended only). A page is an 800x600 screen filled with 26 px cells at a
// 26 x 28 pitch: 30 columns by 21 lines, 630 cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/engine.h"
#include "platform/text_convert.h"

namespace zephel {
namespace {

struct Rig {
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> e;
  Rig() {
    platform::HeadlessOptions h;
    std::string error;
    platform = platform::make_headless(h, error);
    core::Options o;
    o.headless = true;
    e = std::make_unique<Engine>(*platform, o);
    e->shell.screen_width = 800;
    e->shell.screen_height = 600;
    graphics::init(*e);
    text::init(*e);
    graphics::create_screen(*e);
    text::reset(*e);
    text::prepare_glyph_font(*e);
  }
};

// Distinct double-byte characters: hiragana, katakana and the first kanji.
std::vector<std::string> characters(int n) {
  std::vector<std::string> out;
  for (int lead = 0x82; lead <= 0x9F && static_cast<int>(out.size()) < n; ++lead)
    for (int trail = 0x40; trail <= 0xFC && static_cast<int>(out.size()) < n; ++trail) {
      if (trail == 0x7F) continue;
      std::string c{static_cast<char>(lead), static_cast<char>(trail)};
      if (platform::cp932_to_utf8(c) == "\xEF\xBF\xBD") continue;  // unassigned
      out.push_back(c);
    }
  return out;
}

constexpr int kColumns = 30, kLines = 21, kPage = kColumns * kLines;

void draw_page(Engine& e, const std::vector<std::string>& cells) {
  for (int i = 0; i < kPage; ++i)
    text::render_glyph(e, 10 + (i % kColumns) * 26, 10 + (i / kColumns) * 28, cells[static_cast<std::size_t>(i) % cells.size()]);
}

void BM_PageFromCache(benchmark::State& state) {
  Rig rig;
  std::vector<std::string> cells = characters(kPage);
  draw_page(*rig.e, cells);  // fills the cache
  for (auto _ : state) draw_page(*rig.e, cells);
  state.SetItemsProcessed(state.iterations() * kPage);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPage,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageFromCache)->Unit(benchmark::kMillisecond);

void BM_PageFirstTime(benchmark::State& state) {
  Rig rig;
  std::vector<std::string> cells = characters(kPage);
  for (auto _ : state) {
    state.PauseTiming();
    rig.e->text.glyphs.cache = text::GlyphCache{};
    state.ResumeTiming();
    draw_page(*rig.e, cells);
  }
  state.SetItemsProcessed(state.iterations() * kPage);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPage,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageFirstTime)->Unit(benchmark::kMillisecond);

// The compositor's share: the whole text layer laid over an 800x600 scene.
void BM_TextLayerOverScreen(benchmark::State& state) {
  Rig rig;
  std::vector<std::string> cells = characters(kPage);
  draw_page(*rig.e, cells);
  graphics::DibSurface scene;
  scene.create(800, 600);
  for (auto _ : state) {
    text::blend_text_layer(*rig.e, scene, 0, 0, 799, 599);
    benchmark::DoNotOptimize(scene.bits.data());
  }
}
BENCHMARK(BM_TextLayerOverScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zephel

BENCHMARK_MAIN();
