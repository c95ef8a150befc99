// Plug-in libraries of the screen: the effect plug-ins of effect 99 and the
// layer plug-ins of `setlayer`. Native code runs only when the player
// allowed plug-ins; otherwise the game's request is reported by name.
#include <cstdlib>

#include "core/engine.h"
#include "core/error.h"
#include "graphics/effect_run.h"
#include "graphics/effect_kernels.h"
#include "graphics/screen_internal.h"
#include "zephel/plugin.h"

namespace zephel::graphics {

// Through the engine's one DLL cache (plugin/plugin.h), which also keeps
// every library inside the game folder.
void* plugin_procedure(Engine& e, const std::string& library, const char* procedure, std::string& why) {
  return plugin::find_procedure(e, library, procedure, &why);
}

// ---------------------------------------------------------------- effect 99

namespace {

// Called back by the plug-in with the engine pointer that run_plugin_effect put into the window
// record. A rectangle wholly off the screen shows nothing.
void plugin_update(void* engine, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Engine& e = *static_cast<Engine*>(engine);
  ClipRect rect{l, t, r, b};
  if (!cut_to_screen(e, rect)) return;
  damage_window(e, rect);
  present(e);
}

std::uint32_t plugin_ticks(void* engine) { return static_cast<Engine*>(engine)->platform.ticks_ms(); }

// Waits through interaction::idle until the engine's clock has moved on by ms, so an idle call
// that returns early only leads to another one.
void plugin_sleep(void* engine, std::uint32_t ms) {
  Engine& e = *static_cast<Engine*>(engine);
  std::uint32_t t0 = e.platform.ticks_ms();
  while (e.platform.ticks_ms() - t0 < ms) interaction::idle(e, ms - (e.platform.ticks_ms() - t0), false);
}

// Copies no pixels: the record points into the surface's own buffer and must not outlive it or a
// reallocation. The callbacks stay null; the window record gets its own afterwards.
ZephelSurface surface_of(DibSurface& s) {
  return ZephelSurface{s.bits.data(), s.width, s.height, s.stride, nullptr, nullptr, nullptr, nullptr};
}

}  // namespace

void run_plugin_effect(Engine& e, int duration, std::string_view desc, const ClipRect* rect, bool skipping) {
  EffectState& fx = e.graphics.effects;
  ClipRect r = rect ? *rect : screen_rect(e);
  bool has_area = cut_to_screen(e, r);
  // The two cuts add up: 1600 ms becomes 800 at speed 1, then 100 while skipping.
  if (fx.speed == 1) duration /= 2;
  if (skipping && !fx.cut_while_skipping) duration /= 8;
  // Without a slash, find gives npos, so the whole of desc is the library name and the parameters
  // are empty.
  std::size_t slash = desc.find('/');
  std::string library(desc.substr(0, slash));
  std::string params(slash == std::string_view::npos ? std::string_view{} : desc.substr(slash + 1));
  std::string why;
  auto proc = reinterpret_cast<ZephelEffectProc>(plugin_procedure(e, library, "Effect", why));
  // A missing procedure only warns. The steps below still run, so the new picture appears without
  // the animation. The lookup comes before the area test, so the warning does not depend on the
  // rectangle.
  if (!proc) {
    warn(e, "エラー", "エフェクトに指定したDLLが不正です\n" + why);
  } else if (has_area) {
    GraphicsState& g = e.graphics;
    ZephelSurface window = surface_of(g.window_buffer), display = surface_of(g.display),
                  comp = surface_of(g.screen.composition);
    window.engine = &e;
    window.update = plugin_update;
    window.ticks_ms = plugin_ticks;
    window.sleep_ms = plugin_sleep;
    std::int32_t box[4] = {r.left, r.top, r.right, r.bottom};
    proc(&window, &display, &comp, g.display.bits.data(), g.screen.composition.bits.data(), box, params.c_str(),
         duration);
  }
  // Whatever the plug-in left in the display, the composition replaces it inside r and goes to the
  // window, so the end state does not rely on the plug-in drawing its last frame.
  if (has_area) {
    kernels::copy_rect(e.graphics.display, e.graphics.screen.composition, r);
    copy_to_window(e, e.graphics.display, r);
  }
  clear_dirty(e);
  update_window(e);
  EffectRun run{e, kEffectInstant, 0, {}, {}, {}, false, false};
  run.pause_after();
}

// ---------------------------------------------------------------- layers

int layer_number(std::string_view tag) {
  // One leading character and one to three digits, so n stays at 999 or below and cannot overflow:
  // "*12" gives 12, a bare "*" gives -1.
  if (!is_layer_tag(tag) || tag.size() < 2 || tag.size() > 4) return -1;
  int n = 0;
  for (char c : tag.substr(1)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n < kLayerCount ? n : -1;
}

// n is used as an index unchecked, so the caller must pass a valid layer number, such as a
// non-negative result of layer_number.
void register_layer(Engine& e, int n, int interval, const std::string& desc) {
  LayerPlugin& layer = e.graphics.screen.layers[static_cast<std::size_t>(n)];
  // Emptied first, so no procedure or timing of an earlier registration remains when the new
  // library lacks one.
  layer = LayerPlugin{};
  std::size_t slash = desc.find('/');
  std::string library = desc.substr(0, slash);
  layer.params = slash == std::string::npos ? std::string{} : desc.substr(slash + 1);
  layer.interval = interval;
  layer.registered = true;
  std::string why;
  // Procedures the library lacks are skipped; one missing library is said once.
  layer.initialize = reinterpret_cast<LayerInitialize>(plugin_procedure(e, library, "Initialize", why));
  // With plug-ins allowed, a null Initialize is accepted as an optional procedure. With them
  // disallowed, the return saves three more lookups.
  if (!layer.initialize && !e.plugin.allowed) {
    warn(e, "エラー", "レイヤプラグインを読み込めません\n" + why);
    return;
  }
  layer.finalize = reinterpret_cast<LayerFinalize>(plugin_procedure(e, library, "Finalize", why));
  layer.timer = reinterpret_cast<LayerTimer>(plugin_procedure(e, library, "Timer", why));
  layer.draw = reinterpret_cast<LayerDraw>(plugin_procedure(e, library, "Draw", why));
  layer.message = reinterpret_cast<LayerMessage>(plugin_procedure(e, library, "Message", why));
}

void start_layers(Engine& e) {
  for (LayerPlugin& layer : e.graphics.screen.layers) {
    if (!layer.registered || layer.initialized) continue;
    // Set even without an Initialize procedure, so that the layer is not started twice and
    // finalize_layers still calls its Finalize.
    layer.initialized = true;
    if (layer.initialize) layer.initialize(layer.params.c_str());
  }
}

// Fires when more than interval has passed: with interval 50 and last_call 1000, 1050 is too early
// and 1051 fires. A clock reading below last_call fires too, so a restarted clock cannot stall the
// layer. Interval 0 turns the timer off.
bool run_layer_timer(Engine& e, int n, std::uint32_t now) {
  if (n < 0) return false;
  LayerPlugin& layer = e.graphics.screen.layers[static_cast<std::size_t>(n)];
  if (layer.interval == 0) return false;
  // Elapsed in 64 bits: a long interval cannot wrap round.
  if (!(std::uint64_t{static_cast<std::uint32_t>(layer.interval)} + layer.last_call < now || now < layer.last_call))
    return false;
  // Noted even when there is no Timer procedure. The result is true only if the procedure returned
  // non-zero.
  layer.last_call = now;
  return layer.timer && layer.timer() != 0;
}

void finalize_layers(Engine& e) {
  for (LayerPlugin& layer : e.graphics.screen.layers) {
    if (layer.initialized && layer.finalize) layer.finalize();
    // Cleared so that a second call does not finalize again; the registration stays, and
    // start_layers can initialize the layer anew.
    layer.initialized = false;
  }
}

}  // namespace zephel::graphics
