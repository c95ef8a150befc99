#include "core/engine.h"

namespace zephel::graphics {

void init(Engine& e) {
  init_screen_state(e);
  e.graphics.jpeg_mode = e.graphics.mode_saya = false;  // the define block sets them again
  ImageLoadState& images = e.graphics.images;
  images.default_mode = kLeftUp;
  images.blank_missing = false;
}

void reset(Engine& e) { reset_screen_state(e); }

}  // namespace zephel::graphics
