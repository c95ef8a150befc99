// Transition effects: what carries the composed area of the composition
// surface onto the display surface and the window buffer, over time. Every
// screen change ends in run_effect. Included from graphics/graphics.h.
//
// Timing is on the platform clock: the virtual clock in headless runs, so
// every frame of an effect is reproducible there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/draw.h"
#include "graphics/surface.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

constexpr int kEffectCount = 256;
constexpr int kEffectUndefined = -1;
constexpr int kEffectNone = 0, kEffectInstant = 1, kEffectCrossFade = 10, kEffectMosaicOut = 16,
              kEffectMosaicIn = 17, kEffectRuleHard = 15, kEffectRuleSoft = 18, kEffectHold = 90,
              kEffectPlugin = 99;

struct EffectEntry {
  int type = kEffectUndefined;
  int duration = 0;  // ms
  std::string rule;  // rule image tag (15, 18) or "dll/params" (99)
};

struct EffectState {
  std::array<EffectEntry, kEffectCount> table;
  EffectEntry window{kEffectInstant, 0, {}};  // windoweffect
  int speed = 0;                 // 0 normal, 1 half durations, 2 all instant
  bool click_cuts = false;       // effectskip
  bool cut_while_skipping = false;  // effectcut (cannot be turned off)
  int blank_ms = 30;             // effectblank

  // Scratch of the rule effects, kept between runs.
  ImageSlot rule_slot;
  DibSurface snapshot;
  std::vector<std::uint8_t> done;
};

// The table's start-up contents: 0 nothing, 1 instant, the rest undefined.
void init_effects(EffectState& fx);

// RunEffect: runs effect `type` over the inclusive rectangle (null = whole
// screen); the caller has composed the area. Empties the dirty region.
void run_effect(Engine& e, int type, int duration, std::string_view rule, const ClipRect* rect);
// The entry of an effect number for ShowChanges: the table's, or (outside
// 0..255, after the undefined-effect message) the instant effect.
EffectEntry numbered_effect(Engine& e, int n);
// Composes the dirty region and shows it with an effect: an effect that
// turns out instant recomposes and copies only the dirty pieces.
void show_dirty_with(Engine& e, int type, int duration, std::string_view rule);
// The window effect (text window shown or hidden) over the dirty region.
void show_dirty_with_window_effect(Engine& e);

// Skipping for effects: the text-skip mode, or Control held while the
// window is in the foreground.
bool effect_skipping(Engine& e);

}  // namespace zephel::graphics
