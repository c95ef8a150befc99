// Private to src/graphics: one running effect, shared by the preamble
// (effects.cpp), the built-in types (effect_types.cpp) and the plug-in
// effect (effect_plugin.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/graphics.h"

namespace zephel::graphics {

struct EffectRun {
  Engine& e;
  int type = kEffectInstant;
  int duration = 0;        // ms, after speed and skipping
  std::string rule;
  ClipRect rect;           // cut to the screen
  DirtyRegion pieces;      // an instant show of the dirty region: what to copy
  bool skipping = false;   // at the start of the effect
  bool cut = false;        // ended early by a click (or a reset or quit)

  // The tail of every step: show the window, take one message; false when a
  // click (with effectskip) or a reset or quit ends the effect now. Else
  // sleeps until `step_ms` after `t0` have passed.
  bool step_done(std::uint32_t t0, std::uint32_t step_ms);
  // The first half of step_done: show the window, take one message; false
  // when the effect is to end now.
  bool take_message();
  void sleep_until(std::uint32_t t0, std::uint32_t step_ms);
  // The pause after an effect (effectblank).
  void pause_after();
  // Shows the composition's rectangle on the display and the window.
  void finish();
};

// Runs the type's steps; true when the finish is to follow (all but the
// mosaic-out and hold types, which end on their own).
bool run_effect_type(EffectRun& run);

// Effect 99: a plug-in's Effect procedure.
void run_plugin_effect(Engine& e, int duration, std::string_view desc, const ClipRect* rect, bool skipping);

}  // namespace zephel::graphics
