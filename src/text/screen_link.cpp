// The text window over the composed screen: what the compositor calls to
// draw it, and the redraws the window asks of the screen. The only file of
// this folder that drives the compositor.
#include <algorithm>

#include "core/engine.h"
#include "text/glyphs.h"
#include "text/window.h"

namespace zephel::text {

namespace {

// Only the right and bottom edges grow; the top left corner stays where it is.
graphics::ClipRect window_rect_grown(const Engine& e, int grow) {
  const WindowSettings& w = e.text.window;
  return {w.left, w.top, w.right + grow, w.bottom + grow};
}

// The window's background over the scene: its picture, or the colour
// multiplied into the scene (white leaves it as it is).
void draw_background(Engine& e, graphics::DibSurface& target, const graphics::ClipRect& r) {
  TextState& t = e.text;
  const WindowSettings& w = t.window;
  // A colour of -1 selects the picture. Without a loaded bitmap nothing is painted, and the text
  // lies directly on the scene.
  if (w.colour == -1) {
    if (t.window_image.has_bitmap())
      graphics::draw_image(t.window_image, target, &r, w.left, w.top, e.shell.screen_width,
                           e.shell.screen_height);
    return;
  }
  auto rgb = static_cast<std::uint32_t>(w.colour);
  if (rgb == 0xFFFFFF) return;
  // Surface pixels are stored blue, green, red, so cb belongs to p[0]. The default 0x999999 scales
  // each channel by 153 / 255: a value of 200 becomes 120.
  const std::uint32_t cb = rgb & 0xFF, cg = (rgb >> 8) & 0xFF, cr = (rgb >> 16) & 0xFF;
  for (int y = r.top; y <= r.bottom; ++y) {
    std::uint8_t* p = target.row(y) + 3 * r.left;
    for (int x = r.left; x <= r.right; ++x, p += 3) {
      p[0] = static_cast<std::uint8_t>(mul255(p[0], cb));
      p[1] = static_cast<std::uint8_t>(mul255(p[1], cg));
      p[2] = static_cast<std::uint8_t>(mul255(p[2], cr));
    }
  }
}

// The hide is not forced, so hide_window still leaves the window up when erase_window is off.
void seam_hide(Engine& e, bool standing) {
  if (standing && e.text.erase_exempts_standing) return;
  hide_window(e, false);
}

void seam_draw(Engine& e, graphics::DibSurface& target, const graphics::ClipRect& area) {
  draw_text_window(e, target, area);
}

graphics::ImageSlot* seam_frame(Engine& e) {
  return e.text.window_image.has_bitmap() ? &e.text.window_image : nullptr;
}

bool seam_rect(const Engine& e, graphics::ClipRect& out) {
  const WindowSettings& w = e.text.window;
  out = {w.left, w.top, w.right, w.bottom};
  return true;
}

}  // namespace

void draw_text_window(Engine& e, graphics::DibSurface& target, const graphics::ClipRect& area) {
  TextState& t = e.text;
  if (!t.window_drawn || t.text_mode == 0) return;
  const WindowSettings& w = t.window;
  // Edges are inclusive, hence the - 1 on the sizes below and the <= in the loops. reset sets the
  // right edge to the full screen width, for example 640, and the clipping brings it back to 639.
  graphics::ClipRect r{std::max(w.left, area.left), std::max(w.top, area.top), std::min(w.right, area.right),
                       std::min(w.bottom, area.bottom)};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min({r.right, target.width - 1, e.shell.screen_width - 1});
  r.bottom = std::min({r.bottom, target.height - 1, e.shell.screen_height - 1});
  if (r.left > r.right || r.top > r.bottom) return;
  draw_background(e, target, r);
  // window_drawn is the wish to have the window, window_shown the record that it was painted. Only
  // a draw that gets past the clipping sets the record here, and show_window and hide_window
  // decide by it.
  t.window_shown = true;
  if (!t.text_hidden && !t.history_shown) blend_text_layer(e, target, r.left, r.top, r.right, r.bottom);
}

void hide_window(Engine& e, bool force) {
  TextState& t = e.text;
  if (!t.window_shown || !(t.erase_window || force)) return;
  // Both flags are cleared before the redraw, so that draw_text_window returns at once if the
  // compositor calls it, and the scene appears without the window.
  t.window_shown = t.window_drawn = false;
  graphics::ClipRect r = window_rect_grown(e, 0);
  graphics::mark_dirty(e, r.left, r.top, r.right, r.bottom);
  graphics::show_dirty_with_window_effect(e);
}

void show_window(Engine& e) {
  TextState& t = e.text;
  if (t.window_shown) return;
  // window_drawn has to be set before the redraw, since draw_text_window does nothing without it.
  // window_shown is left to that draw to set.
  t.window_drawn = true;
  redraw_window(e, 2, true);
}

void redraw_window(Engine& e, int grow, bool effect) {
  graphics::ClipRect r = window_rect_grown(e, grow);
  graphics::mark_dirty(e, r.left, r.top, r.right, r.bottom);
  if (effect) graphics::show_dirty_with_window_effect(e);
  else graphics::show_dirty_now(e);
}

void show_window_area(Engine& e) {
  const WindowSettings& w = e.text.window;
  show_area(e, w.left, w.top, w.right, w.bottom);
}

// Copies what the display surface already holds; no area is marked dirty here, so a changed scene
// needs redraw_window instead.
void show_area(Engine& e, int left, int top, int right, int bottom) {
  graphics::copy_to_window(e, display_surface(e), graphics::ClipRect{left, top, right, bottom});
  graphics::update_window(e);
}

void set_chips_visible(Engine& e, bool shown) {
  for (int n : e.text.window_chips) graphics::set_sprite_visible(e, n, shown ? 1 : 0);
}

// These are plain assignments, so running them again at each init does no harm. The layout and
// render_box hooks of the same seam are filled by install_sprite_text_seams.
void install_seams(Engine& e) {
  graphics::TextSeam& s = e.graphics.screen.text;
  s.hide_window = seam_hide;
  s.draw_window = seam_draw;
  s.frame_slot = seam_frame;
  s.window_rect = seam_rect;
  install_sprite_text_seams(e);
}

}  // namespace zephel::text
