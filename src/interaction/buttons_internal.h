// Private to src/interaction: the button table, the sprite button set and
// the pieces the two button waits share.
#pragma once

#include <cstdint>
#include <string>

#include "interaction/input_internal.h"

namespace zephel::interaction {

enum class SpriteButtonRule { Plain, Replace, NotOneCell };

// btndef: settings back to their defaults, text buttons on, table empty;
// null `file` (btndef clear) keeps the picture, "" releases it.
void buttons_define(Engine& e, const std::string* file);
// After a btnwait that chose a button: table emptied, picture released.
void release_buttons(Engine& e);
void add_image_button(Engine& e, int number, int x, int y, int w, int h, int sx, int sy);
void add_sprite_button(Engine& e, int sprite, int number, SpriteButtonRule rule);
void add_ext_button(Engine& e, int sprite, int number, std::string ext, bool need_cells);
void add_choice_button(Engine& e, int choice, int number, int x, int y);
void delete_buttons(Engine& e, int number);
void cancel_buttons(Engine& e, int n);
void set_text_button_ext(Engine& e, int number, const std::string& ext);

void sprite_set_clear(Engine& e);
// bsp: `strings` null gives the default strings (three entries otherwise).
void sprite_set_add(Engine& e, int sprite, const std::string* strings);

// Loads the btndef picture through the image loader.
void load_button_image(Engine& e, const std::string& file, graphics::ImageSlot& out);

// DrawTextButton: text button j in link colour 2 (highlighted) or 1.
void draw_text_button(Engine& e, int j, bool highlighted);
// The draw of a wrapped text button's two pieces, as byte ranges: the first
// piece is [0, split), the second [split, size). A split never falls inside
// a double-byte character.
std::size_t wrapped_split(std::string_view text, int right_x, int origin_x, int pitch_x);

// A key acted on at most once per 125 ms (or at once when the clock ran
// backwards); "never pressed" is its own state, not time 0.
struct KeyRepeat {
  bool used = false;
  std::uint32_t last = 0;
  bool ready(std::uint32_t now) const {
    if (!used) return true;
    auto d = static_cast<std::int32_t>(now - last);
    return d < 0 || d >= 125;
  }
  void mark(std::uint32_t now) {
    used = true;
    last = now;
  }
};

}  // namespace zephel::interaction
