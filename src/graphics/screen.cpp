// The screen surfaces, the window buffer and its presentation, and the
// dirty region.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/error.h"
#include "graphics/effect_kernels.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

namespace {

// A display refresh: the window is presented at most this often, apart from
// the present before each sleep.
constexpr std::uint32_t kRefreshMs = 16;

std::int64_t area(const ClipRect& r) {
  return std::int64_t{r.right - r.left + 1} * (r.bottom - r.top + 1);
}

ClipRect unite(const ClipRect& a, const ClipRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Overlapping or touching: one rectangle serves both without growing much.
bool meet(const ClipRect& a, const ClipRect& b) {
  return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

void add_piece(DirtyRegion& d, ClipRect p) {
  // Swallow every piece the new one meets, until none is left to meet.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < d.count; ++i) {
      if (!meet(d.pieces[i], p)) continue;
      p = unite(p, d.pieces[i]);
      d.pieces[i] = d.pieces[--d.count];
      merged = true;
      break;
    }
  }
  if (d.count < kMaxDirtyPieces) {
    d.pieces[d.count++] = p;
    return;
  }
  // Full: join the piece whose union grows least.
  int best = 0;
  std::int64_t growth = INT64_MAX;
  for (int i = 0; i < d.count; ++i) {
    std::int64_t g = area(unite(d.pieces[i], p)) - area(d.pieces[i]);
    if (g < growth) growth = g, best = i;
  }
  ClipRect joined = unite(d.pieces[best], p);
  d.pieces[best] = d.pieces[--d.count];
  add_piece(d, joined);
}

}  // namespace

std::uint32_t now_ms(Engine& e) { return e.platform.ticks_ms(); }

void warn(Engine& e, std::string_view title, std::string_view message) {
  shell::message_box(e, title, core::format_report(e, message));
}

ClipRect screen_rect(const Engine& e) { return {0, 0, e.shell.screen_width - 1, e.shell.screen_height - 1}; }

bool cut_to_screen(const Engine& e, ClipRect& r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, e.shell.screen_width - 1);
  r.bottom = std::min(r.bottom, e.shell.screen_height - 1);
  return r.left <= r.right && r.top <= r.bottom;
}

void create_screen(Engine& e) {
  GraphicsState& g = e.graphics;
  ScreenState& s = g.screen;
  const int w = e.shell.screen_width, h = e.shell.screen_height;
  g.display.create(w, h);
  g.window_buffer.create(w, h);
  s.composition.create(w, h);
  s.work.create(w, h);
  // Until the first bg the background is black.
  create_blank_image(s.background, w, h);
  s.background.trans_mode = kCopy;
  s.centre_x = {w / 4, w / 2, 3 * (w / 4)};
  s.baseline = h;
  g.damage = {0, 0, w, h};
  g.damaged = true;
  s.presented_once = false;
}

// ---------------------------------------------------------------- the window buffer

void damage_window(Engine& e, const ClipRect& r) {
  GraphicsState& g = e.graphics;
  platform::Rect add{r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
  if (add.empty()) return;
  if (!g.damaged || g.damage.empty()) {
    g.damage = add;
  } else {
    int x0 = std::min(g.damage.x, add.x), y0 = std::min(g.damage.y, add.y);
    int x1 = std::max(g.damage.x + g.damage.w, add.x + add.w), y1 = std::max(g.damage.y + g.damage.h, add.y + add.h);
    g.damage = {x0, y0, x1 - x0, y1 - y0};
  }
  g.damaged = true;
}

void copy_to_window(Engine& e, const DibSurface& src, const ClipRect& rect) {
  ClipRect r = rect;
  if (!cut_to_screen(e, r)) return;
  kernels::copy_rect(e.graphics.window_buffer, src, r);
  damage_window(e, r);
}

void present(Engine& e) {
  GraphicsState& g = e.graphics;
  if (g.screen.overlay) g.screen.overlay(e);
  if (!g.damaged) return;
  e.platform.present(g.window_buffer.view(), g.damage);
  if (g.screen.frame_observer) g.screen.frame_observer(g.window_buffer, e.platform.ticks_ms());
  g.damaged = false;
  g.damage = {};
  g.screen.last_present = e.platform.ticks_ms();
  g.screen.presented_once = true;
}

void update_window(Engine& e) {
  GraphicsState& g = e.graphics;
  if (!g.damaged) return;
  if (g.screen.presented_once && e.platform.ticks_ms() - g.screen.last_present < kRefreshMs &&
      !e.platform.wants_every_frame())
    return;
  present(e);
}

// ---------------------------------------------------------------- the dirty region

void mark_dirty(Engine& e, int left, int top, int right, int bottom) {
  DirtyRegion& d = e.graphics.screen.dirty;
  ClipRect r{left, top, right, bottom};
  d.bounds = d.empty ? r : unite(d.bounds, r);
  d.empty = false;
  // Clipped after the union, as scripts have always seen it.
  d.bounds.left = std::max(d.bounds.left, 0);
  d.bounds.top = std::max(d.bounds.top, 0);
  d.bounds.right = std::min(d.bounds.right, e.shell.screen_width - 1);
  d.bounds.bottom = std::min(d.bounds.bottom, e.shell.screen_height - 1);
  if (cut_to_screen(e, r)) add_piece(d, r);
}

void mark_screen_dirty(Engine& e) {
  mark_dirty(e, 0, 0, e.shell.screen_width - 1, e.shell.screen_height - 1);
}

void clear_dirty(Engine& e) {
  DirtyRegion& d = e.graphics.screen.dirty;
  d.empty = true;
  d.bounds = {};
  d.count = 0;
}

void refresh_dirty(Engine& e) {
  const DirtyRegion& d = e.graphics.screen.dirty;
  // Nothing dirty refreshes the corner pixel, as an unset rectangle of
  // zeros always did.
  ClipRect r = d.empty ? ClipRect{} : d.bounds;
  refresh_screen(e, &r);
}

}  // namespace zephel::graphics
