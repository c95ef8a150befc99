// Glyph rasterising through FreeType, faces found with fontconfig. The
// engine's own text drawing (message boxes, menus, the text window) builds
// on this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::platform {

// An 8-bit coverage picture, rows top-down.
struct CoverageBitmap {
  int width = 0, height = 0;
  int baseline = 0;  // rows from the top to the baseline
  std::vector<std::uint8_t> pixels;
};

// Path of a font file for a face name ("MS Gothic" and the other default
// Japanese names map to the IPA faces); empty if nothing is installed.
std::string find_font_file(std::string_view face);

// Draws one line of UTF-8 text at `pixel_height` into a coverage bitmap.
// False when no font could be loaded (the bitmap is then empty).
bool rasterize_line(std::string_view utf8, int pixel_height, CoverageBitmap& out);

}  // namespace zephel::platform
