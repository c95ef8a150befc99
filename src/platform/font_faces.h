// Private to the platform's font code: loaded faces and their tables.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zephel::platform::fonts {

// One font file, loaded once, with what the sizing rules need.
struct Face {
  FT_Face ft = nullptr;
  int units_per_em = 2048;
  int win_ascent = 0, win_descent = 0;  // the cell of the Windows mapper
  int avg_width = 0;                    // average half-width advance, font units
  int em_top = 0;                       // top of the ideographic em box above the baseline
  bool bold_face = false;
  std::unordered_map<std::uint32_t, std::uint32_t> vertical_forms;  // glyph -> vert glyph
};

FT_Library library();
// The face of a font file (nullptr when it cannot be loaded); kept for the run.
Face* face_for_file(const std::string& path);

// Reads the single substitutions of the 'vert' feature (or 'vrt2') from a
// GSUB table; bounds-checked, a damaged table gives fewer entries.
void read_vertical_forms(const std::uint8_t* gsub, std::size_t size,
                         std::unordered_map<std::uint32_t, std::uint32_t>& out);

}  // namespace zephel::platform::fonts
