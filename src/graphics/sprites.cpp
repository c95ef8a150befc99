// The sprite tables: loading, moving, showing and clearing sprites, their
// dirty rectangles, and the animation tick.
#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

// Keeps plain and rotatable sprites in two fixed tables and changes them by number; a number
// outside its table gives null and the command does nothing. Loading, moving and reloading a shown
// sprite mark its rectangle dirty before the change and again after it, so that both the old and
// the new place are redrawn. The rectangle is worked out from the sprite's current tag, position
// and picture, which makes that order essential. animation_tick steps the animated cells and layer
// timers against one clock reading, then has the gathered dirty area shown.
Sprite* sprite(Engine& e, int n) {
  if (n < 0 || n >= kSpriteCount) return nullptr;
  return &e.graphics.sprites.plain[static_cast<std::size_t>(n)];
}

RotatedSprite* rotated_sprite(Engine& e, int n) {
  if (n < 0 || n >= kRotatedCount) return nullptr;
  return &e.graphics.sprites.rotated[static_cast<std::size_t>(n)];
}

// ---------------------------------------------------------------- dirty rectangles

void mark_sprite_dirty(Engine& e, const Sprite& s) {
  if (is_layer_tag(s.tag)) {
    mark_screen_dirty(e);
    return;
  }
  // The sums are made in 64 bits, so a position near the int limit does not overflow before edge()
  // takes it.
  mark_dirty(e, s.x, s.y, edge(std::int64_t{s.x} + cell_width(s.image) + 1),
             edge(std::int64_t{s.y} + s.image.surface.height + 1));
}

// Marks a square around the centre whose half side is half the diagonal of the scaled picture,
// which covers it at any rotation. A 300 x 400 picture at 100 percent has diagonal 500, so half is
// 501 / 2 = 250.
void mark_rotated_dirty(Engine& e, const RotatedSprite& s) {
  if (is_layer_tag(s.tag)) {
    mark_screen_dirty(e);
    return;
  }
  // In doubles: a scale near the integer limit squares past 64 bits.
  double w = static_cast<double>(std::int64_t{cell_width(s.image)} * s.xscale / 100);
  double h = static_cast<double>(std::int64_t{s.image.surface.height} * s.yscale / 100);
  double d = std::sqrt(w * w + h * h) + 1;
  // The cap keeps the conversion from double within int range.
  int half = static_cast<int>(std::min(d, 1e9)) / 2;
  mark_dirty(e, edge(std::int64_t{s.x} - half), edge(std::int64_t{s.y} - half), edge(std::int64_t{s.x} + half),
             edge(std::int64_t{s.y} + half));
}

// ---------------------------------------------------------------- plain sprites

void load_sprite(Engine& e, int n, const std::string& tag, int x, int y, bool shown, int opacity) {
  Sprite* s = sprite(e, n);
  if (!s) return;
  if (!s->tag.empty() && s->visible) mark_sprite_dirty(e, *s);
  // A layer sprite ignores the given position and keeps the slot's old one.
  if (!is_layer_tag(tag)) {
    s->x = x;
    s->y = y;
  }
  s->tag = tag;
  load_picture(e, s->image, tag);
  s->image.anim_epoch = now_ms(e);
  s->visible = shown ? 1 : 0;
  // An opacity of -1 is stored as it is and means unset; change_opacity later counts it as 255.
  if (opacity != kKeepOpacity) s->image.opacity = opacity;
  if (s->visible) mark_sprite_dirty(e, *s);
}

namespace {

// Marks before clearing, while the tag and picture size are still there to read. An empty slot
// returns first, so its position stays even with to_corner, and the visible flag is never touched.
void clear_one(Engine& e, Sprite& s, bool to_corner) {
  if (s.tag.empty()) return;
  if (s.visible) mark_sprite_dirty(e, s);
  s.tag.clear();
  if (to_corner) s.x = s.y = kCleared;
  release_image(s.image);
}

void clear_one(Engine& e, RotatedSprite& s, bool to_corner) {
  if (s.tag.empty()) return;
  if (s.visible) mark_rotated_dirty(e, s);
  s.tag.clear();
  if (to_corner) s.x = s.y = kCleared;
  release_image(s.image);
}

// An opacity change: an unset opacity counts as 255; the result 0..255.
void change_opacity(ImageSlot& slot, int value, bool relative) {
  if (value == kKeepOpacity) return;
  // A relative -55 on an unset opacity gives 200, and +40 on 240 stops at 255.
  int base = slot.opacity == -1 ? 255 : slot.opacity;
  std::int64_t v = relative ? std::int64_t{base} + value : value;
  slot.opacity = static_cast<int>(std::clamp<std::int64_t>(v, 0, 255));
}

// A relative sum stops at the int limits instead of overflowing.
int add(int a, int b, bool relative) {
  if (!relative) return b;
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

}  // namespace

void clear_sprites(Engine& e, int n) {
  if (n == -1) {
    for (Sprite& s : e.graphics.sprites.plain) clear_one(e, s, true);
    return;
  }
  // Clearing a single sprite leaves its position, unlike -1, which moves the cleared ones to
  // kCleared.
  if (Sprite* s = sprite(e, n)) clear_one(e, *s, false);
}

void move_sprite(Engine& e, int n, int x, int y, int opacity, bool relative) {
  Sprite* s = sprite(e, n);
  if (!s) return;
  // The warning does not end the command here: the empty slot's position and opacity are still
  // changed below.
  if (s->tag.empty()) warn(e, "エラー", "定義されていないスプライト" + std::to_string(n) + "を使おうとしました。");
  if (s->visible) mark_sprite_dirty(e, *s);
  s->x = add(s->x, x, relative);
  s->y = add(s->y, y, relative);
  change_opacity(s->image, opacity, relative);
  if (s->visible) mark_sprite_dirty(e, *s);
}

void set_sprite_visible(Engine& e, int n, int flag) {
  Sprite* s = sprite(e, n);
  if (!s || s->tag.empty()) return;
  // Compares the raw flags, so going from 1 to 2 is stored and redrawn too. One mark is enough, as
  // the rectangle is the same shown or hidden.
  if (s->visible == flag) return;
  s->visible = flag;
  mark_sprite_dirty(e, *s);
}

void set_sprite_cell(Engine& e, int n, int cell) {
  Sprite* s = sprite(e, n);
  if (!s || cell < 0) return;  // a negative cell would read before the picture
  s->image.current_cell = cell;
  // Restarts the wait, so the chosen cell gets its full interval.
  s->image.anim_epoch = now_ms(e);
  if (s->visible && !s->tag.empty()) mark_sprite_dirty(e, *s);
}

void reload_sprite(Engine& e, int n) {
  if (n == -1) {
    ImageSlot* frame = e.graphics.screen.text.frame_slot ? e.graphics.screen.text.frame_slot(e) : nullptr;
    if (!frame || frame->tag.empty()) return;
    // The tag is copied first because clearing the slot's own tag, which forces a real reload,
    // would lose it.
    std::string tag = frame->tag;
    frame->tag.clear();
    load_picture(e, *frame, tag);
    return;
  }
  Sprite* s = sprite(e, n);
  if (!s || s->tag.empty()) return;
  if (s->visible) mark_sprite_dirty(e, *s);
  s->image.tag.clear();  // no shortcut for an unchanged tag
  load_picture(e, s->image, s->tag);
  // Marked again because the reloaded picture may differ in size.
  if (s->visible) mark_sprite_dirty(e, *s);
}

// ---------------------------------------------------------------- rotatable sprites

namespace {

int normal_rotation(int r) {
  // One step each way, as scripts rely on: 725 stays 365.
  if (r >= 360) r -= 360;
  // -400 becomes -40, so the result can lie outside 0..359 on this side too.
  if (r < 0) r += 360;
  return r;
}

}  // namespace

void load_rotated(Engine& e, int n, const std::string& tag, const RotatedPlacement& p, int blend, bool shown,
                  int opacity) {
  RotatedSprite* s = rotated_sprite(e, n);
  if (!s) return;
  if (!s->tag.empty() && s->visible) mark_rotated_dirty(e, *s);
  s->blend = blend;
  s->x = p.x;
  s->y = p.y;
  s->xscale = p.xscale;
  s->yscale = p.yscale;
  s->rotation = p.rotation;
  s->tag = tag;
  load_picture(e, s->image, tag);
  s->image.anim_epoch = now_ms(e);
  // Unlike a plain sprite, a rotatable one starts each load opaque, so kKeepOpacity here means 255
  // and not the former value.
  s->image.opacity = 255;
  if (opacity != kKeepOpacity) s->image.opacity = opacity;
  s->visible = shown ? 1 : 0;
  if (s->visible) mark_rotated_dirty(e, *s);
}

void clear_rotated(Engine& e, int n) {
  if (n == -1) {
    for (RotatedSprite& s : e.graphics.sprites.rotated) clear_one(e, s, true);
    return;
  }
  if (RotatedSprite* s = rotated_sprite(e, n)) clear_one(e, *s, false);
}

void move_rotated(Engine& e, int n, const RotatedPlacement& p, int opacity, bool relative) {
  RotatedSprite* s = rotated_sprite(e, n);
  if (!s) return;
  if (s->tag.empty()) warn(e, "エラー", "定義されていないスプライト２" + std::to_string(n) + "を使おうとしました。");
  if (s->visible) mark_rotated_dirty(e, *s);
  s->x = add(s->x, p.x, relative);
  s->y = add(s->y, p.y, relative);
  // Relative scales add percentage points: 100 and 50 give 150.
  s->xscale = add(s->xscale, p.xscale, relative);
  s->yscale = add(s->yscale, p.yscale, relative);
  s->rotation = normal_rotation(add(s->rotation, p.rotation, relative));
  change_opacity(s->image, opacity, relative);
  if (s->visible) mark_rotated_dirty(e, *s);
}

void set_rotated_visible(Engine& e, int n, int flag) {
  RotatedSprite* s = rotated_sprite(e, n);
  if (!s || s->tag.empty()) return;
  if (s->visible == flag) return;
  s->visible = flag;
  mark_rotated_dirty(e, *s);
}

// ---------------------------------------------------------------- the animation tick

bool advance_cell(ImageSlot& slot, std::uint32_t now) {
  if (slot.cell_count <= 1 || slot.anim_mode == kAnimNone) return false;
  int interval = slot.interval;
  // An interval of -1 means each cell has its own. A cell without an entry in the list gets
  // kNeverAdvance.
  if (interval == -1) {
    auto i = static_cast<std::size_t>(std::clamp(slot.current_cell, 0, slot.cell_count - 1));
    interval = i < slot.cell_intervals.size() ? slot.cell_intervals[i] : kNeverAdvance;
  }
  std::uint32_t elapsed = now - slot.anim_epoch;
  // The wait must be exceeded, not just reached: with interval 100, 100 ms does nothing and 101 ms
  // advances. A clock reading behind the epoch, as after a wrap, advances at once.
  if (!(static_cast<std::uint32_t>(interval) < elapsed || now < slot.anim_epoch)) return false;
  int cell = slot.current_cell + slot.anim_step;
  if (cell >= slot.cell_count || cell < 0) {
    switch (slot.anim_mode) {
      case kAnimStop:
        slot.current_cell = slot.cell_count - 1;
        return false;  // stays on its last cell; nothing to redraw
      case kAnimBackAndForth:
        // Turns round and steps back inside without repeating the end cell. With three cells at
        // cell 2, cell is 3, the step becomes -1 and 3 - 2 = 1, giving 0 1 2 1 0. The clamp
        // catches steps too long for the cell count.
        slot.anim_step = -slot.anim_step;
        cell += 2 * slot.anim_step;
        cell = std::clamp(cell, 0, slot.cell_count - 1);
        break;
      default:
        cell = 0;
        break;
    }
  }
  slot.current_cell = cell;
  slot.anim_epoch = now;
  return true;
}

void animation_tick(Engine& e, bool changed) {
  GraphicsState& g = e.graphics;
  // Without a composition there is nothing to show, so timers and cells stand still as well.
  if (!g.screen.composition.valid()) return;
  const std::uint32_t now = now_ms(e);
  for (Sprite& s : g.sprites.plain) {
    if (s.tag.empty() || !s.visible) continue;
    // A layer sprite is driven by its timer and not by cells, and a change redraws the whole
    // screen.
    if (is_layer_tag(s.tag)) {
      if (run_layer_timer(e, layer_number(s.tag), now)) {
        mark_screen_dirty(e);
        changed = true;
      }
      continue;
    }
    if (s.image.cell_count > 1 && advance_cell(s.image, now)) {
      mark_sprite_dirty(e, s);
      changed = true;
    }
  }
  for (StandingImage& st : g.screen.standing) {
    if (st.tag.empty() || st.slot.cell_count <= 1 || !advance_cell(st.slot, now)) continue;
    mark_dirty(e, st.x, st.y, st.x + 1 + cell_width(st.slot), st.y + 1 + st.slot.surface.height);
    changed = true;
  }
  // All changes of one tick are shown together, and a caller's `changed` has them shown even if no
  // cell moved.
  if (changed) show_dirty_now(e);
}

}  // namespace zephel::graphics
