// font2bmp's test sheet: a row of single-byte characters in one face, so
// that an author can see how a face looks at a size.
#include <algorithm>

#include "core/engine.h"
#include "text/glyphs.h"

namespace zephel::text {

bool draw_font_sheet(Engine& e, std::string_view face, int w, int h, std::string_view chars,
                     graphics::DibSurface& out) {
  const long long width = static_cast<long long>(chars.size()) * w;
  if (w <= 0 || h <= 0 || width > graphics::kMaxSurfaceSide || !out.create(static_cast<int>(width), h)) {
    out.clear();
    return false;
  }
  GlyphState& g = e.text.glyphs;
  // A plain font's cell is two characters wide: glyph width 2w gives w.
  GlyphFont font = make_plain_font(g, e.platform.to_utf8(face), 2 * w, h, false);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const std::uint8_t* cov = plain_cell_coverage(g, font, chars.substr(i, 1));
    const int x0 = static_cast<int>(i) * w;
    for (int y = 0; y < std::min(h, font.glyph_h); ++y) {
      std::uint8_t* row = out.row(y);
      for (int u = 0; u < font.glyph_w; ++u) {
        const int x = x0 + u;
        if (x >= out.width) break;
        const std::uint8_t a = cov[static_cast<std::size_t>(y) * font.glyph_w + u];
        // White over a transparent background: the brighter wins.
        for (int k = 0; k < 3; ++k) row[x * 3 + k] = std::max(row[x * 3 + k], a);
      }
    }
  }
  return true;
}

}  // namespace zephel::text
