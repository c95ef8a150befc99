// Start-up defaults and the reset of the screen, the sprites and the effects.
#include "core/engine.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

void init_screen_state(Engine& e) {
  GraphicsState& g = e.graphics;
  // Libraries stay in the DLL cache (plugin/); a new load starts unregistered.
  finalize_layers(e);
  TextSeam seam = g.screen.text;  // filled in by the text folder
  auto observer = std::move(g.screen.frame_observer);
  g.screen = ScreenState{};
  g.screen.text = seam;
  g.screen.frame_observer = std::move(observer);
  g.sprites = SpriteState{};
  init_effects(g.effects);
}

void reset_screen_state(Engine& e) {
  ScreenState& s = e.graphics.screen;
  s.sprites_hidden = false;
  s.rotated_hidden = false;
  s.hide_lo = 9999;
  s.hide_hi = -9999;
  s.order.clear();
  s.negative = 0;
  s.monochrome = false;
  s.tone_red = s.tone_green = s.tone_blue = 255;
  clear_sprites(e, -1);
  // The layers of the define block start with the game.
  start_layers(e);
}

}  // namespace zephel::graphics
