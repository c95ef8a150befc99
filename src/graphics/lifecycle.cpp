#include "core/engine.h"

namespace zephel::graphics {

void init(Engine& e) {
  init_screen_state(e);
  ImageLoadState& images = e.graphics.images;
  images.default_mode = kLeftUp;
  images.blank_missing = false;
}

void reset(Engine& e) { reset_screen_state(e); }

}  // namespace zephel::graphics
