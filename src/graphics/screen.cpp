#include "core/engine.h"

namespace zephel::graphics {

void create_screen(Engine& e) {
  GraphicsState& g = e.graphics;
  g.display.create(e.shell.screen_width, e.shell.screen_height);
  g.window_buffer.create(e.shell.screen_width, e.shell.screen_height);
  g.damage = {0, 0, e.shell.screen_width, e.shell.screen_height};
  g.damaged = true;
}

void present(Engine& e) {
  GraphicsState& g = e.graphics;
  if (!g.damaged) return;
  e.platform.present(g.window_buffer.view(), g.damage);
  g.damaged = false;
  g.damage = {};
}

}  // namespace zephel::graphics
