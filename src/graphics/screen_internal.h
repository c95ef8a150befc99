// Private to src/graphics: helpers the screen, sprite and effect files share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "graphics/graphics.h"

namespace zephel::graphics {

// A report that does not end the run: the message box with the script
// position, and the command goes on.
void warn(Engine& e, std::string_view title, std::string_view message);

// The current millisecond clock.
std::uint32_t now_ms(Engine& e);

// A procedure of a plug-in library, opened on first use and kept for the
// run; null when plug-ins are not allowed, the library is missing or lacks
// the procedure. `why` says which of these it was (for the report).
void* plugin_procedure(Engine& e, const std::string& library, const char* procedure, std::string& why);

// Loads a picture into a slot through the image loader.
void load_picture(Engine& e, ImageSlot& slot, const std::string& tag);

// Standing picture i gets `tag`, placed on the baseline at its centre x.
void load_standing(Engine& e, int i, const std::string& tag);
// bg's forms: a colour (with its name), the string form (black, white,
// #rrggbb or a picture tag); then the standing pictures go and the whole
// screen is dirty.
void set_background_colour(Engine& e, std::uint32_t rgb, const std::string& name);
void set_background_text(Engine& e, const std::string& text);
void finish_background(Engine& e);

// Reads `%n` / `$n` result arguments: `syntax` is the message when the
// argument does not begin with the sigil; the number must be 0..4095.
int read_num_var(Engine& e, std::string_view syntax);
int read_str_var(Engine& e, std::string_view syntax);

// HideTextWindow through the text folder's seam.
void hide_text_window(Engine& e, bool standing);

// A picture may sit anywhere in the integer range: its edges are summed in
// 64 bits and held to that range (the screen cut follows), so they never wrap.
inline int edge(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// 0xRRGGBB as fill_image_rect takes it (red + green * 256 + blue * 65536).
inline std::uint32_t fill_colour(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

}  // namespace zephel::graphics
