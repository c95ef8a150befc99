// Fonts sized by the rules of the Windows font mapper, and glyphs drawn from
// their outlines. Outlines are loaded unscaled and unhinted and scaled by our
// own matrix, so a glyph's pixels depend only on the font file and the size,
// never on FreeType's hinting configuration.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "platform/font.h"
#include "platform/font_faces.h"
#include "platform/text_convert.h"

namespace zephel::platform {

namespace {

// A sized font: the scale of each axis as 26.6 pixels per font unit in 16.16.
struct Font {
  fonts::Face* face = nullptr;
  FT_Fixed sx = 0, sy = 0;  // local x (advance) and local y scales
  int ascent = 0, descent = 0, half_advance = 0;
  int cell = 0;             // ascent + descent, pixels
  bool embolden = false;
  bool vertical = false;
};

using FontKey = std::tuple<std::string, int, int, bool, bool>;

struct Fonts {
  std::vector<Font> list;
  std::map<FontKey, FontId> by_key;
};

Fonts& all_fonts() {
  static Fonts f;
  return f;
}

constexpr long long kMaxPixels = 4096;  // no font is made larger than this

// pixels * 64 * 65536 / units, kept in range.
FT_Fixed scale_for(long long pixels, long long units) {
  pixels = std::clamp(pixels, 1LL, kMaxPixels);
  units = std::max(units, 1LL);
  return static_cast<FT_Fixed>((pixels << 22) / units);
}

int to_pixels(long long units, FT_Fixed scale) {
  // units * scale is 26.6 in 16.16; round to whole pixels.
  long long v = units * static_cast<long long>(scale);
  return static_cast<int>((v + (1LL << 21)) >> 22);
}

Font make_font(fonts::Face* face, const FontSpec& desc) {
  Font f;
  f.face = face;
  f.vertical = desc.vertical;
  long long cell_units = face->win_ascent + face->win_descent;
  if (desc.height > 0) f.sy = scale_for(desc.height, cell_units);
  else if (desc.height < 0) f.sy = scale_for(-static_cast<long long>(desc.height), face->units_per_em);
  else f.sy = scale_for(16, cell_units);
  f.sx = desc.width > 0 ? scale_for(desc.width, face->avg_width) : f.sy;
  f.ascent = to_pixels(face->win_ascent, f.sy);
  f.descent = to_pixels(face->win_descent, f.sy);
  f.cell = f.ascent + f.descent;
  f.half_advance = to_pixels(face->avg_width, f.sx);
  f.embolden = desc.bold && !face->bold_face;
  return f;
}

struct SpanTarget {
  GrayCanvas* canvas;
};

// Raster rows count upward from the canvas top edge: canvas row = -y - 1.
void blend_spans(int y, int count, const FT_Span* spans, void* user) {
  GrayCanvas& c = *static_cast<SpanTarget*>(user)->canvas;
  int row = -y - 1;
  if (row < 0 || row >= c.height) return;
  std::uint8_t* line = c.pixels + static_cast<std::size_t>(row) * c.stride;
  for (int i = 0; i < count; ++i) {
    int x0 = std::max<int>(spans[i].x, 0);
    int x1 = std::min<int>(spans[i].x + spans[i].len, c.width);
    for (int x = x0; x < x1; ++x) line[x] = std::max(line[x], spans[i].coverage);
  }
}

// Loads a glyph's outline in font units; null for glyphs without one.
FT_Outline* load_outline(const Font& f, FT_UInt gid) {
  FT_Face ft = f.face->ft;
  if (FT_Load_Glyph(ft, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  FT_Outline* o = &ft->glyph->outline;
  if (f.embolden) {
    // Windows widens simulated bold strokes sideways only.
    long long cell_units = f.face->win_ascent + f.face->win_descent;
    FT_Outline_EmboldenXY(o, static_cast<FT_Pos>(std::max(1LL, cell_units / 28)), 0);
  }
  return o;
}

void render(FT_Outline* o, const FT_Matrix& m, FT_Pos dx, FT_Pos dy, GrayCanvas& canvas) {
  FT_Outline_Transform(o, &m);
  FT_Outline_Translate(o, dx, dy);
  SpanTarget target{&canvas};
  FT_Raster_Params params{};
  params.source = o;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = blend_spans;
  params.user = &target;
  params.clip_box = {0, -canvas.height, canvas.width, 0};
  FT_Outline_Render(fonts::library(), o, &params);
}

// Advance of a glyph in font units.
long long advance_units(const Font& f, FT_UInt gid) {
  FT_Fixed adv = 0;
  if (FT_Get_Advance(f.face->ft, gid, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
  return adv;
}

// 26.6 position to whole pixels, as pens advance on the pixel grid.
int pen_step(long long units, FT_Fixed scale) { return to_pixels(units, scale); }

int draw_horizontal(const Font& f, std::u32string_view text, GrayCanvas& canvas, int x, int y) {
  int pen = x;
  FT_Matrix m{f.sx, 0, 0, f.sy};
  for (char32_t cp : text) {
    FT_UInt gid = FT_Get_Char_Index(f.face->ft, cp);
    long long units = advance_units(f, gid);
    FT_Outline* o = load_outline(f, gid);
    if (o) render(o, m, static_cast<FT_Pos>(pen) * 64, -static_cast<FT_Pos>(y + f.ascent) * 64, canvas);
    pen += pen_step(units, f.sx);
  }
  return pen - x;
}

int draw_vertical(const Font& f, std::u32string_view text, bool full_width, GrayCanvas& canvas,
                  int x, int y) {
  int pen = y;
  for (char32_t cp : text) {
    FT_UInt gid = FT_Get_Char_Index(f.face->ft, cp);
    if (full_width) {
      auto it = f.face->vertical_forms.find(gid);
      if (it != f.face->vertical_forms.end()) gid = it->second;
      FT_Outline* o = load_outline(f, gid);
      // Upright: across the column goes the cell height, down it the advance.
      long long em = f.face->units_per_em;
      FT_Matrix m{f.sy, 0, 0, f.sx};
      FT_Pos column = static_cast<FT_Pos>(f.cell) * 64;
      FT_Pos em_across = static_cast<FT_Pos>((em * f.sy) >> 16);
      FT_Pos left = static_cast<FT_Pos>(x - f.cell) * 64 + (column - em_across) / 2;
      FT_Pos top = static_cast<FT_Pos>(pen) * 64 + static_cast<FT_Pos>((f.face->em_top * f.sx) >> 16);
      if (o) render(o, m, left, -top, canvas);
      pen += pen_step(em, f.sx);
    } else {
      long long units = advance_units(f, gid);
      FT_Outline* o = load_outline(f, gid);
      // Turned clockwise: glyph x runs down the column, glyph up points right.
      FT_Matrix m{0, f.sy, -f.sx, 0};
      if (o) render(o, m, static_cast<FT_Pos>(x - f.ascent) * 64, -static_cast<FT_Pos>(pen) * 64, canvas);
      pen += pen_step(units, f.sx);
    }
  }
  return pen - y;
}

}  // namespace

FontId open_font(const FontSpec& desc) {
  Fonts& all = all_fonts();
  FontKey key{desc.face, desc.height, desc.width, desc.bold, desc.vertical};
  auto it = all.by_key.find(key);
  if (it != all.by_key.end()) return it->second;
  fonts::Face* face = fonts::face_for_file(find_font_file(desc.face));
  FontId id = kNoFont;
  if (face) {
    all.list.push_back(make_font(face, desc));
    id = static_cast<FontId>(all.list.size() - 1);
  }
  all.by_key.emplace(std::move(key), id);
  return id;
}

FontMetrics font_metrics(FontId font) {
  Fonts& all = all_fonts();
  if (font < 0 || font >= static_cast<FontId>(all.list.size())) return {};
  const Font& f = all.list[static_cast<std::size_t>(font)];
  return {f.ascent, f.descent, f.half_advance};
}

int draw_text(FontId font, std::u32string_view text, bool full_width, GrayCanvas& canvas, int x,
              int y) {
  Fonts& all = all_fonts();
  if (font < 0 || font >= static_cast<FontId>(all.list.size()) || !fonts::library()) return 0;
  if (!canvas.pixels || canvas.width <= 0 || canvas.height <= 0) return 0;
  const Font& f = all.list[static_cast<std::size_t>(font)];
  return f.vertical ? draw_vertical(f, text, full_width, canvas, x, y)
                    : draw_horizontal(f, text, canvas, x, y);
}

}  // namespace zephel::platform
