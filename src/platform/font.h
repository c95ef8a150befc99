// Glyph rasterising through FreeType, faces found with fontconfig. The
// engine's own text drawing (message boxes, menus, the text window) builds
// on this. Main thread only.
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

// Path of a font file for a face name (UTF-8): the engine's alias table
// first ("ＭＳ ゴシック" and the other default Japanese names map to the IPA
// faces), then a fontconfig match that asks for Japanese coverage. Empty if
// nothing suitable is installed.
std::string find_font_file(std::string_view face);

// Draws one line of UTF-8 text at `pixel_height` into a coverage bitmap.
// False when no font could be loaded (the bitmap is then empty).
bool rasterize_line(std::string_view utf8, int pixel_height, CoverageBitmap& out);

// ---- fonts made as the Windows font mapper makes them

// An 8-bit picture, rows top-down, that glyphs are drawn into. Coverage is
// combined by maximum, so drawing the same glyph twice never changes it.
struct GrayCanvas {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
};

struct FontSpec {
  std::string face;      // UTF-8, without a leading '@'
  int height = 0;        // > 0: cell height (ascent + descent); < 0: em height; 0: 16
  int width = 0;         // > 0: average half-width advance; 0: in proportion
  bool bold = false;     // weight 700: emboldened unless the face is bold itself
  bool vertical = false; // the "@" face turned by -90 degrees
};

using FontId = int;
constexpr FontId kNoFont = -1;

// A font for the desc, made once and kept for the run (kNoFont when no face
// could be loaded). Ids stay valid for the process.
FontId open_font(const FontSpec& desc);

struct FontMetrics {
  int ascent = 0, descent = 0;  // pixels of the cell above and below the baseline
  int half_advance = 0;         // pixels
};
FontMetrics font_metrics(FontId font);

// Draws code points as the system's text output does, with the reference
// point (x, y): horizontal fonts put the top-left of the cell there; vertical
// fonts put the top of a column whose right edge is x, and advance down.
// In a vertical font `full_width` glyphs stand upright (their vertical forms
// when the face has them) and the others are turned clockwise. Returns the
// advance in pixels.
int draw_text(FontId font, std::u32string_view text, bool full_width, GrayCanvas& canvas, int x,
              int y);

// The installed scalable, fixed-pitch faces that cover Japanese, each with
// its family names (a Japanese name first when the face has one), in
// fontconfig's order.
std::vector<std::vector<std::string>> japanese_fixed_pitch_faces();

// UTF-8 to code points (malformed bytes become U+FFFD).
std::u32string utf8_to_code_points(std::string_view utf8);

}  // namespace zephel::platform
