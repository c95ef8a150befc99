// Offscreen drawing commands: scripts paint straight onto the display surface
// and present it with `draw`, bypassing composition; `blt` and the copies
// between the window, the display surface and the background.
#include <algorithm>

#include "core/engine.h"
#include "core/readers.h"
#include "graphics/effect_kernels.h"
#include "graphics/offscreen.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {
namespace {

int arg(Engine& e) {
  core::expect_comma(e);
  return core::read_int_arg(e);
}

int clamp_cell(const ImageSlot& slot, int cell) { return std::clamp(cell, 0, std::max(slot.cell_count, 1) - 1); }

// The window buffer repainted from the display surface and shown at once.
void present_display(Engine& e) {
  copy_to_window(e, e.graphics.display, screen_rect(e));
  present(e);
}

// The display surface as a copy of what the window shows now.
void window_to_display(Engine& e) {
  GraphicsState& g = e.graphics;
  if (!g.display.valid() || !g.window_buffer.valid()) return;
  kernels::copy_block(g.display, 0, 0, g.window_buffer, 0, 0, g.display.width, g.display.height);
}

// Reads n, cell, opacity, x, y of the sprite forms; null when n is outside
// the table (the remaining arguments are still consumed by the caller).
struct SpriteDraw {
  Sprite* s = nullptr;
  int cell = 0, opacity = 0, x = 0, y = 0;
};
SpriteDraw read_sprite_draw(Engine& e) {
  SpriteDraw d;
  int n = core::read_int_arg(e);
  d.cell = arg(e);
  d.opacity = arg(e);
  d.x = arg(e);
  d.y = arg(e);
  d.s = sprite(e, n);
  return d;
}

}  // namespace
}  // namespace zephel::graphics

namespace zephel {

using namespace graphics;

// drawclear
void cmd_drawclear(Engine& e) { fill_surface(e.graphics.display, 0); }

// drawfill red, green, blue
void cmd_drawfill(Engine& e) {
  int r = core::read_int_arg(e);
  int g = arg(e);
  int b = arg(e);
  auto byte = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  fill_surface(e.graphics.display, byte(r) << 16 | byte(g) << 8 | byte(b));
}

// drawbg
void cmd_drawbg(Engine& e) {
  ImageSlot& bg = e.graphics.screen.background;
  DibSurface& d = e.graphics.display;
  if (!bg.has_bitmap() || !d.valid()) return;
  if (bg.surface.bit_count == 24) {
    kernels::copy_block(d, 0, 0, bg.surface, 0, 0, bg.surface.width, bg.surface.height);
    return;
  }
  // Paletted: through the drawing routine, as a plain copy of the first cell.
  const int mode = bg.trans_mode, opacity = bg.opacity, cell = bg.current_cell;
  bg.trans_mode = kCopy, bg.opacity = -1, bg.current_cell = 0;
  draw_image(bg, d, nullptr, 0, 0, e.shell.screen_width, e.shell.screen_height);
  bg.trans_mode = mode, bg.opacity = opacity, bg.current_cell = cell;
}

// drawbg2 x, y, xscale, yscale, rotation
void cmd_drawbg2(Engine& e) {
  int x = core::read_int_arg(e);
  int y = arg(e);
  int xs = arg(e);
  int ys = arg(e);
  int rot = arg(e);
  ImageSlot& bg = e.graphics.screen.background;
  bg.trans_mode = kCopy;
  bg.cell_count = 1;
  bg.current_cell = 0;
  bg.opacity = 255;
  draw_image_rotated(bg, e.graphics.display, x, y, xs, ys, rot, Blend::Normal);
}

// drawsp n, cell, opacity, x, y
void cmd_drawsp(Engine& e) {
  SpriteDraw d = read_sprite_draw(e);
  if (!d.s) return;
  ImageSlot& img = d.s->image;
  img.current_cell = clamp_cell(img, d.cell);
  img.opacity = std::clamp(d.opacity, 0, 255);
  draw_image(img, e.graphics.display, nullptr, d.x, d.y, e.shell.screen_width, e.shell.screen_height);
}

// drawsp2 n, cell, opacity, x, y, xscale, yscale, rotation
void cmd_drawsp2(Engine& e) {
  SpriteDraw d = read_sprite_draw(e);
  int xs = arg(e);
  int ys = arg(e);
  int rot = arg(e);
  if (!d.s) return;
  ImageSlot& img = d.s->image;
  img.current_cell = clamp_cell(img, d.cell);
  const int keep = img.opacity;
  img.opacity = std::clamp(d.opacity, 0, 255);
  draw_image_rotated(img, e.graphics.display, d.x, d.y, xs, ys, rot, Blend::Normal);
  img.opacity = keep;
}

// drawsp3 n, cell, opacity, x, y, m11, m12, m21, m22
void cmd_drawsp3(Engine& e) {
  SpriteDraw d = read_sprite_draw(e);
  int m11 = arg(e);
  int m12 = arg(e);
  int m21 = arg(e);
  int m22 = arg(e);
  if (!d.s) return;
  ImageSlot& img = d.s->image;
  img.current_cell = clamp_cell(img, d.cell);
  const int keep = img.opacity;
  img.opacity = std::clamp(d.opacity, 0, 255);
  draw_image_affine(img, e.graphics.display, d.x, d.y, m11, m12, m21, m22);
  img.opacity = keep;
}

// drawtext
void cmd_drawtext(Engine& e) {
  if (!e.graphics.display.valid() || !e.graphics.screen.text.draw_window) return;
  e.graphics.screen.text.draw_window(e, e.graphics.display, screen_rect(e));
}

// draw
void cmd_draw(Engine& e) { present_display(e); }

// blt dx, dy, dw, dh, sx, sy[, sw, sh]
void cmd_blt(Engine& e) {
  int dx = core::read_int_arg(e);
  int dy = arg(e);
  int dw = arg(e);
  int dh = arg(e);
  int sx = arg(e);
  int sy = arg(e);
  int sw = dw, sh = dh;
  if (core::comma_follows(e)) {
    sw = arg(e);
    sh = arg(e);
  }
  GraphicsState& g = e.graphics;
  const ImageSlot& src = e.input.buttons.image;
  if (!src.has_bitmap() || !g.window_buffer.valid()) return;
  ClipRect r{edge(dx), edge(dy), edge(std::int64_t{dx} + dw - 1), edge(std::int64_t{dy} + dh - 1)};
  if (dw <= 0 || dh <= 0 || !cut_to_screen(e, r)) return;
  stretch_copy(g.window_buffer, r, dx, dy, dw, dh, src.surface, sx, sy, sw, sh);
  damage_window(e, r);
  present(e);
}

// ofscpy (ofscopy)
void cmd_ofscpy(Engine& e) { window_to_display(e); }
void cmd_ofscopy(Engine& e) { window_to_display(e); }

// bgcpy (bgcopy)
void cmd_bgcpy(Engine& e) {
  window_to_display(e);
  ScreenState& s = e.graphics.screen;
  const DibSurface& d = e.graphics.display;
  if (!d.valid()) return;
  reset_image(s.background);
  create_blank_image(s.background, d.width, d.height);
  copy_to_image(s.background, 0, 0, d.width, d.height, d, 0, 0);
  s.background.trans_mode = kCopy;
  s.background_name = "*bgcpy";
}
void cmd_bgcopy(Engine& e) { cmd_bgcpy(e); }

}  // namespace zephel
