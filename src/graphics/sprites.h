// Sprites: 1000 plain sprites drawn with draw_image and 256 rotatable ones
// drawn with draw_image_rotated, each an ImageSlot with a place on the
// screen; text sprites; the animation tick. Included from graphics/graphics.h.
// The compositor (graphics/screen.h) draws them; buttons and plug-ins read
// them through sprite() / rotated_sprite().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/screen.h"
#include "graphics/surface.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

constexpr int kSpriteCount = 1000;
constexpr int kRotatedCount = 256;
constexpr int kCleared = -1000;          // x and y of every sprite after csp -1
constexpr char kTextSpriteTag[] = "bklg"; // the tag of a text sprite

struct Sprite {
  std::string tag;  // empty: no sprite; *n: layer n; bklg: text sprite
  int visible = 0;  // as the script gave it; non-zero is shown
  int x = 0, y = 0; // top-left corner
  ImageSlot image;
};

struct RotatedSprite {
  int x = 0, y = 0;                // centre
  int xscale = 100, yscale = 100;  // percent
  int rotation = 0;                // degrees
  std::string tag;
  int visible = 0;
  int blend = 0;                   // 0 normal, 1 additive, 2 subtractive
  ImageSlot image;
};

struct SpriteState {
  std::vector<Sprite> plain = std::vector<Sprite>(kSpriteCount);
  std::vector<RotatedSprite> rotated = std::vector<RotatedSprite>(kRotatedCount);
};

// The sprite of a number, or null outside the table (commands then consume
// their arguments and do nothing).
Sprite* sprite(Engine& e, int n);
RotatedSprite* rotated_sprite(Engine& e, int n);

// Marks a plain sprite's rectangle dirty (the whole screen for a `*` tag).
void mark_sprite_dirty(Engine& e, const Sprite& s);
void mark_rotated_dirty(Engine& e, const RotatedSprite& s);

// lsp / lsph: loads tag into sprite n at (x, y); `opacity` >= -1 sets it
// after loading, anything below leaves the slot's (kKeepOpacity).
constexpr int kKeepOpacity = -2;
void load_sprite(Engine& e, int n, const std::string& tag, int x, int y, bool shown, int opacity);
// lsp2 and its forms.
struct RotatedPlacement {
  int x = 0, y = 0, xscale = 100, yscale = 100, rotation = 0;
};
void load_rotated(Engine& e, int n, const std::string& tag, const RotatedPlacement& p, int blend, bool shown,
                  int opacity);
// csp / csp2: n, or -1 for every sprite.
void clear_sprites(Engine& e, int n);
void clear_rotated(Engine& e, int n);
// msp / amsp: `relative` adds to the position (and opacity); `opacity` is
// kKeepOpacity when not given.
void move_sprite(Engine& e, int n, int x, int y, int opacity, bool relative);
void move_rotated(Engine& e, int n, const RotatedPlacement& p, int opacity, bool relative);
void set_sprite_visible(Engine& e, int n, int flag);
void set_rotated_visible(Engine& e, int n, int flag);
void set_sprite_cell(Engine& e, int n, int cell);
// Reloads the sprite's picture from its tag (-1: the text window's frame).
void reload_sprite(Engine& e, int n);

// sp_rgb_gradation: key-coloured pixels of the first cell recoloured by a
// vertical gradient between two colours (0xRRGGBB); mask value into the
// mask half.
void rgb_gradation(ImageSlot& slot, std::uint32_t top, std::uint32_t bottom, std::uint32_t key, int mask);

// Text sprites: the text laid out as a text box, one cell per colour.
void make_text_sprite(Engine& e, int n, std::string_view text, int x, int y, const TextBoxLayout& layout,
                      const std::vector<std::uint32_t>& colours, bool shown);

// The animation tick, run on every pass of a waiting loop: advances the
// animated cells of the visible sprites and standing pictures, calls the
// layer timers, and shows what changed at once (also when `changed` says a
// step before it, the Lua step, changed something).
void animation_tick(Engine& e, bool changed = false);
// One cell step of an animated slot at `now` (sprites and standing
// pictures alike); true when the cell changed.
bool advance_cell(ImageSlot& slot, std::uint32_t now);

}  // namespace zephel::graphics
