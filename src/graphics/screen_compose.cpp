// RefreshScreen: the compositor. Draws the layers of an area afresh into the
// composition surface, back to front, each clipped to the area.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "graphics/effect_kernels.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

namespace {

// Copy mode at opacity 255 over the whole screen: the background beneath
// need not be drawn. (An unset opacity does not count, as games expect: a
// hidden sprite of that kind lets the background show.)
bool opaque_cover(const Engine& e, const ImageSlot& slot, int x, int y) {
  if (slot.trans_mode != kCopy || slot.opacity != 255) return false;
  if (!slot.has_bitmap() || (slot.surface.bit_count != 24 && slot.surface.colour_count() != 256)) return false;
  return x <= 0 && y <= 0 && x + cell_width(slot) >= e.shell.screen_width &&
         y + slot.surface.height >= e.shell.screen_height;
}

// Any visible sprite with a tag (hidden by allsphide or not) or standing
// picture covering the screen opaquely makes the background step needless.
bool background_covered(const Engine& e) {
  for (const Sprite& s : e.graphics.sprites.plain)
    if (!s.tag.empty() && s.visible && opaque_cover(e, s.image, s.x, s.y)) return true;
  for (const StandingImage& st : e.graphics.screen.standing)
    if (!st.tag.empty() && opaque_cover(e, st.slot, st.x, st.y)) return true;
  return false;
}

// Copies the background slot's pixels shown at (ox, oy) into the part of
// `clip` that both cover; clipped to source and destination.
void copy_background(ScreenState& s, const ClipRect& clip, int ox, int oy, int sw, int sh) {
  ImageSlot& bg = s.background;
  if (!bg.has_bitmap()) return;
  ClipRect r = clip;
  r.left = std::max(r.left, ox);
  r.top = std::max(r.top, oy);
  r.right = std::min(r.right, ox + bg.surface.width - 1);
  r.bottom = std::min(r.bottom, oy + bg.surface.height - 1);
  if (r.left > r.right || r.top > r.bottom) return;
  if (bg.surface.bit_count != 24) {  // paletted: through the drawing routine
    int keep = bg.current_cell;
    bg.current_cell = 0;
    draw_image(bg, s.composition, &r, ox, oy, sw, sh);
    bg.current_cell = keep;
    return;
  }
  std::size_t n = static_cast<std::size_t>(r.right - r.left + 1) * 3;
  for (int y = r.top; y <= r.bottom; ++y)
    std::memcpy(s.composition.row(y) + r.left * 3, bg.surface.row(y - oy) + (r.left - ox) * 3, n);
}

void draw_background(Engine& e, const ClipRect& area) {
  ScreenState& s = e.graphics.screen;
  const int sw = e.shell.screen_width, sh = e.shell.screen_height;
  if (s.bg_x == -1) {
    copy_background(s, area, 0, 0, sw, sh);
    return;
  }
  for (int y = area.top; y <= area.bottom; ++y)
    std::memset(s.composition.row(y) + area.left * 3, 0, static_cast<std::size_t>(area.right - area.left + 1) * 3);
  ClipRect inside{std::max(area.left, s.bg_x), std::max(area.top, s.bg_y),
                  std::min(area.right, s.bg_x + s.bg_width - 1), std::min(area.bottom, s.bg_y + s.bg_height - 1)};
  if (inside.left > inside.right || inside.top > inside.bottom) return;
  copy_background(s, inside, s.bg_x, s.bg_y, sw, sh);
}

// Whether the slot's picture at (x, y) reaches into the area at all; most
// sprites of a small refresh do not, and skip the drawing call.
bool meets(const ImageSlot& slot, int x, int y, const ClipRect& area) {
  if (x > area.right || y > area.bottom) return false;
  return std::int64_t{x} + cell_width(slot) > area.left && std::int64_t{y} + slot.surface.height > area.top;
}

void call_layer_draw(Engine& e, int n, const ClipRect& area) {
  if (n < 0) return;
  LayerPlugin& layer = e.graphics.screen.layers[static_cast<std::size_t>(n)];
  if (!layer.draw) return;
  std::int32_t rect[4] = {area.left, area.top, area.right, area.bottom};
  layer.draw(e.graphics.screen.composition.bits.data(), rect);
}

void draw_sprite(Engine& e, int n, const ClipRect& area) {
  Sprite& s = e.graphics.sprites.plain[static_cast<std::size_t>(n)];
  if (s.tag.empty() || !s.visible) return;
  const ScreenState& sc = e.graphics.screen;
  if (n >= sc.hide_lo && n <= sc.hide_hi) return;
  if (n <= 9 && e.graphics.mode_saya && e.input.rclick.menu_open) return;
  if (is_layer_tag(s.tag)) {
    call_layer_draw(e, layer_number(s.tag), area);
    return;
  }
  if (!meets(s.image, s.x, s.y, area)) return;
  draw_image(s.image, e.graphics.screen.composition, &area, s.x, s.y, e.shell.screen_width,
             e.shell.screen_height);
}

// Sprites hi down to lo (higher numbers further back).
void draw_sprites(Engine& e, int hi, int lo, const ClipRect& area) {
  for (int n = hi; n >= lo; --n) draw_sprite(e, n, area);
}

void draw_standing_one(Engine& e, int i, const ClipRect& area) {
  StandingImage& st = e.graphics.screen.standing[static_cast<std::size_t>(i)];
  if (st.tag.empty() || !meets(st.slot, st.x, st.y, area)) return;
  draw_image(st.slot, e.graphics.screen.composition, &area, st.x, st.y, e.shell.screen_width,
             e.shell.screen_height);
}

void draw_standing(Engine& e, const ClipRect& area) {
  const std::string& order = e.graphics.screen.order;
  if (order.empty()) {
    for (int i = kLeft; i <= kRight; ++i) draw_standing_one(e, i, area);
    return;
  }
  // From the third letter to the first, so the first ends on top; a shorter
  // order draws only what it names.
  int n = static_cast<int>(std::min<std::size_t>(order.size(), 3));
  for (int k = n - 1; k >= 0; --k) {
    int i = standing_index(order[static_cast<std::size_t>(k)]);
    if (i >= 0) draw_standing_one(e, i, area);
  }
}

// The rotated routine draws over its whole box; pixels of the box outside
// the area are put back afterwards, so that an area's refresh never blends a
// sprite twice into pixels composed before.
void draw_rotated_clipped(Engine& e, RotatedSprite& s, const ClipRect& area, std::vector<std::uint8_t>& saved) {
  DibSurface& comp = e.graphics.screen.composition;
  int w = cell_width(s.image), h = s.image.surface.height;
  // Products in doubles: scales run to the integer limit.
  double sx = static_cast<double>(h) * s.yscale * 0.01, sy = static_cast<double>(w) * s.xscale * 0.01;
  int half = static_cast<int>(std::min(0.5 * std::sqrt(sx * sx + sy * sy), 1e9)) + 2;
  ClipRect box{edge(std::int64_t{s.x} - half), edge(std::int64_t{s.y} - half), edge(std::int64_t{s.x} + half),
               edge(std::int64_t{s.y} + half)};
  if (!cut_to_screen(e, box)) return;
  if (box.right < area.left || box.left > area.right || box.bottom < area.top || box.top > area.bottom) return;
  bool inside = box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom;
  std::size_t n = static_cast<std::size_t>(box.right - box.left + 1) * 3;
  if (!inside) {
    saved.resize(n * static_cast<std::size_t>(box.bottom - box.top + 1));
    for (int y = box.top; y <= box.bottom; ++y)
      std::memcpy(saved.data() + n * static_cast<std::size_t>(y - box.top), comp.row(y) + box.left * 3, n);
  }
  draw_image_rotated(s.image, comp, s.x, s.y, s.xscale, s.yscale, s.rotation, static_cast<Blend>(s.blend));
  if (inside) return;
  for (int y = box.top; y <= box.bottom; ++y) {
    const std::uint8_t* from = saved.data() + n * static_cast<std::size_t>(y - box.top);
    std::uint8_t* to = comp.row(y) + box.left * 3;
    if (y < area.top || y > area.bottom) {
      std::memcpy(to, from, n);
      continue;
    }
    if (box.left < area.left) std::memcpy(to, from, static_cast<std::size_t>(area.left - box.left) * 3);
    if (box.right > area.right) {
      std::size_t skip = static_cast<std::size_t>(area.right + 1 - box.left) * 3;
      std::memcpy(to + skip, from + skip, n - skip);
    }
  }
}

void draw_rotated(Engine& e, const ClipRect& area) {
  if (e.graphics.screen.rotated_hidden) return;
  std::vector<std::uint8_t> saved;
  for (int n = kRotatedCount - 1; n >= 0; --n) {
    RotatedSprite& s = e.graphics.sprites.rotated[static_cast<std::size_t>(n)];
    if (s.tag.empty() || !s.visible || !s.image.has_bitmap()) continue;
    draw_rotated_clipped(e, s, area, saved);
  }
}

void apply_filters(Engine& e, const ClipRect& area) {
  ScreenState& s = e.graphics.screen;
  if (s.negative == 1) kernels::negate(s.composition, area);
  if (s.monochrome) kernels::monochrome(s.composition, area, s.tone_red, s.tone_green, s.tone_blue);
  if (s.negative == 2) kernels::negate(s.composition, area);
}

void draw_text_window(Engine& e, const ClipRect& area) {
  if (e.graphics.screen.text.draw_window) e.graphics.screen.text.draw_window(e, e.graphics.screen.composition, area);
}

void compose(Engine& e, const ClipRect& area, bool covered) {
  ScreenState& s = e.graphics.screen;
  const int hz = std::clamp(s.humanz, 0, kSpriteCount - 1);  // out of range is reported, drawn clamped
  if (!covered) draw_background(e, area);
  if (!s.sprites_hidden) {
    draw_sprites(e, kSpriteCount - 1, hz + 1, area);
    draw_standing(e, area);
  } else if (s.standing_stay) {
    draw_standing(e, area);
  }
  if (s.window_back) {
    apply_filters(e, area);
    draw_rotated(e, area);
    draw_text_window(e, area);
  }
  if (!s.sprites_hidden) draw_sprites(e, hz, 0, area);
  if (!s.window_back) {
    draw_rotated(e, area);
    apply_filters(e, area);
  }
  if (!(e.graphics.mode_saya && e.input.rclick.menu_open)) {
    platform::Rect r{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
    interaction::draw_overlays(e, s.composition, r);
  }
  if (!s.window_back) draw_text_window(e, area);
}

}  // namespace

void refresh_screen(Engine& e, const ClipRect* rect) { refresh_pieces(e, rect ? rect : nullptr, rect ? 1 : 0); }

void refresh_pieces(Engine& e, const ClipRect* pieces, int count) {
  if (!e.graphics.screen.composition.valid()) return;
  const bool covered = background_covered(e);  // the same for every piece
  if (count == 0) {
    compose(e, screen_rect(e), covered);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const ClipRect& p = pieces[i];
    ClipRect area{p.left, p.top, p.right + 1, p.bottom + 1};
    if (cut_to_screen(e, area)) compose(e, area, covered);
  }
}

}  // namespace zephel::graphics
