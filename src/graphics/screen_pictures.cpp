// The background and the three standing pictures: what bg, ld and cl change.
#include <algorithm>

#include "core/engine.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

// Swaps pictures in the screen state and marks what has to be redrawn; nothing here composes or
// presents. A standing picture's dirty rectangle comes from its current slot and position, so it
// is marked before the old image goes and again once the new one is placed. The background setters
// mark nothing themselves: finish_background has to follow them, dropping the standing pictures
// and dirtying the whole screen.
void load_picture(Engine& e, ImageSlot& slot, const std::string& tag) { load_image(e, slot, tag); }

int standing_index(char letter) {
  switch (letter) {
    case 'l': case 'L': return kLeft;
    case 'c': case 'C': return kCentre;
    case 'r': case 'R': return kRight;
    default: return -1;
  }
}

void mark_standing_dirty(Engine& e, int i) {
  const StandingImage& st = e.graphics.screen.standing[static_cast<std::size_t>(i)];
  mark_dirty(e, st.x, st.y, st.x + cell_width(st.slot) + 1, st.y + st.slot.surface.height + 1);
}

void clear_standing(Engine& e, int i) {
  StandingImage& st = e.graphics.screen.standing[static_cast<std::size_t>(i)];
  if (st.tag.empty()) return;
  // Must precede the release, since the rectangle is measured from the slot's picture.
  mark_standing_dirty(e, i);
  release_image(st.slot);
  st.tag.clear();
}

void load_standing(Engine& e, int i, const std::string& tag) {
  ScreenState& s = e.graphics.screen;
  StandingImage& st = s.standing[static_cast<std::size_t>(i)];
  if (!st.tag.empty()) mark_standing_dirty(e, i);
  st.tag = tag;
  load_picture(e, st.slot, tag);
  st.slot.anim_epoch = now_ms(e);
  // With centre 320 and baseline 480, a 200 by 400 picture lands at x 220, y 80, its last row
  // being 479.
  st.x = s.centre_x[static_cast<std::size_t>(i)] - cell_width(st.slot) / 2;
  st.y = s.baseline - st.slot.surface.height;
  mark_standing_dirty(e, i);
}

namespace {

// Marks nothing dirty, so the caller must cover the area the pictures leave.
void remove_all_standing(Engine& e) {
  for (StandingImage& st : e.graphics.screen.standing) {
    st.tag.clear();
    release_image(st.slot);
  }
}

// A hexadecimal `#rrggbb` text; false when it is not one.
bool parse_hex_colour(std::string_view text, std::uint32_t& rgb) {
  // Characters after the seventh are ignored. On a bad digit rgb keeps the digits read so far, so
  // callers must not use it after false.
  if (text.size() < 7 || text[0] != '#') return false;
  rgb = 0;
  for (int i = 1; i <= 6; ++i) {
    char c = text[static_cast<std::size_t>(i)];
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    rgb = rgb * 16 + static_cast<std::uint32_t>(d);
  }
  return true;
}

}  // namespace

void set_background_colour(Engine& e, std::uint32_t rgb, const std::string& name) {
  ScreenState& s = e.graphics.screen;
  const bool area = s.bg_x != -1;
  // While bgalia is on, the image is only as large as its area; draw_background places it there
  // and blacks the rest.
  const int w = area ? s.bg_width : e.shell.screen_width, h = area ? s.bg_height : e.shell.screen_height;
  create_blank_image(s.background, w, h);
  fill_image_rect(s.background, 0, 0, e.shell.screen_width, e.shell.screen_height, fill_colour(rgb));
  s.background.trans_mode = kCopy;
  s.background_name = name;
}

void set_background_picture(Engine& e, const std::string& tag) {
  ScreenState& s = e.graphics.screen;
  const int sw = e.shell.screen_width, sh = e.shell.screen_height;
  s.background_name = tag;
  load_picture(e, s.background, tag);
  s.background.trans_mode = kCopy;
  const int pw = cell_width(s.background), ph = s.background.surface.height;
  if (pw == sw && ph == sh) return;
  // Another size: centred on black at screen size.
  ImageSlot framed;
  create_blank_image(framed, sw, sh);
  if (s.background.has_bitmap()) {
    s.background.opacity = -1;
    // On a 640-wide screen a 400-wide picture starts at x 120, and an 800-wide one at -80, so its
    // middle shows.
    draw_image(s.background, framed.surface, nullptr, sw / 2 - pw / 2, sh / 2 - ph / 2, sw, sh);
  }
  // Copied before the move below takes the pixels out of framed.
  s.work = framed.surface;
  create_blank_image(s.background, sw, sh);
  s.background.surface = std::move(framed.surface);
  s.background.trans_mode = kCopy;
}

// The string form of bg: black / white in any case, #rrggbb, or a picture.
void set_background_text(Engine& e, const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::uint32_t rgb = 0;
  if (lower == "black") {
    set_background_colour(e, 0x000000, "#000000");
  } else if (lower == "white") {
    set_background_colour(e, 0xFFFFFF, "#FFFFFF");
  } else if (!text.empty() && text[0] == '#') {
    // A malformed colour gives black, yet the name keeps the first seven characters as written.
    if (!parse_hex_colour(text, rgb)) rgb = 0;
    set_background_colour(e, rgb, text.substr(0, 7));
  } else {
    set_background_picture(e, text);
  }
}

void finish_background(Engine& e) {
  remove_all_standing(e);
  mark_screen_dirty(e);
}

}  // namespace zephel::graphics
