// Restoring the pictures of a saved game: the persistence folder's loader
// hands each picture place back as the file holds it.
#include "core/engine.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

namespace {

// Needs the picture loaded first, since the cell is checked against its cell_count. A cell out of
// range leaves the current one; an alpha outside -1 to 255 becomes -1, as 300 does.
void set_cell_and_alpha(ImageSlot& slot, int cell, int alpha) {
  if (slot.has_bitmap() && cell >= 0 && cell < slot.cell_count) slot.current_cell = cell;
  slot.opacity = alpha < -1 || alpha > 255 ? -1 : alpha;
}

}  // namespace

void restore_background(Engine& e, const std::string& name, const DibSurface* copied) {
  ScreenState& s = e.graphics.screen;
  std::string lower = name;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  // Without a valid copied picture, "*bgcpy" falls to the next branch and gives a black background
  // under the same name.
  if (name == "*bgcpy" && copied && copied->valid()) {
    s.background.surface = *copied;
    s.background.tag.clear();
    s.background.trans_mode = kCopy;
    s.background_name = name;
  } else if (name.empty() || name == "*bgcpy") {
    set_background_colour(e, 0x000000, name);
  } else {
    set_background_text(e, name);
    s.background_name = name;
  }
  // Clears all standing images, so restore_standing has to come after this call or its pictures
  // are lost.
  for (StandingImage& st : s.standing) {
    st.tag.clear();
    release_image(st.slot);
  }
  mark_screen_dirty(e);
}

void restore_standing(Engine& e, int i, const std::string& tag, int x, int y, int cell, int alpha) {
  if (i < 0 || i > 2 || tag.empty()) return;
  load_standing(e, i, tag);
  StandingImage& st = e.graphics.screen.standing[static_cast<std::size_t>(i)];
  // Set after the load, so the saved position stands whatever load_standing chose.
  st.x = x;
  st.y = y;
  set_cell_and_alpha(st.slot, cell, alpha);
  mark_screen_dirty(e);
}

void restore_sprite(Engine& e, int n, const std::string& tag, int x, int y, int visible, int cell, int alpha) {
  Sprite* s = sprite(e, n);
  if (!s) return;
  // With no picture saved, only the position is restored and the rest of the sprite is left alone.
  if (tag.empty()) {
    s->x = x;
    s->y = y;
    return;
  }
  load_sprite(e, n, tag, x, y, visible != 0, kKeepOpacity);
  // Written again after the load, so the saved values have the last word.
  s->x = x;
  s->y = y;
  s->visible = visible;
  set_cell_and_alpha(s->image, cell, alpha);
}

void restore_rotated(Engine& e, int n, const std::string& tag, const RotatedPlacement& p, int visible, int alpha,
                     int blend) {
  // This test also covers the dereference after the load, which looks the sprite up again by the
  // same n.
  if (tag.empty() || !rotated_sprite(e, n)) return;
  // An alpha of -1 is passed on as it is; only values outside -1 to 255 turn into kKeepOpacity.
  load_rotated(e, n, tag, p, blend, visible != 0, alpha < -1 || alpha > 255 ? kKeepOpacity : alpha);
  rotated_sprite(e, n)->visible = visible;
}

}  // namespace zephel::graphics
