// DrawString: a line of menu text (choices, text buttons, the right-click
// menu, the save and load menus) at a cell or pixel position.
#include <algorithm>

#include "core/engine.h"
#include "core/sjis.h"
#include "text/glyphs.h"
#include "text/layout.h"
#include "text/window.h"

namespace zephel::text {

namespace {

// What one draw_string call needs to place and size its cells, gathered once so that the drawing
// loop need not choose between window and menu for each size. `clip` is inclusive on all four
// sides.
struct StringSettings {
  int origin_x = 0, origin_y = 0, columns = 1;
  int glyph_w = 26, glyph_h = 26, pitch_x = 26, pitch_y = 28;
  bool bold = false, shadow = false, menu = false;
  graphics::ClipRect clip;
};

// Sizes, weight, shadow and clip come from the right-click menu while it is open, else from the
// text window. The origin and the column count are the window's in both cases.
StringSettings settings(const Engine& e) {
  const TextState& t = e.text;
  const WindowSettings& w = t.window;
  StringSettings s;
  s.origin_x = w.x;
  s.origin_y = w.y;
  s.columns = t.chars_per_line;
  s.menu = e.input.rclick.menu_open;
  if (s.menu) {
    const interaction::MenuWindow& m = e.input.rclick.window;
    s.glyph_w = m.glyph_w;
    s.glyph_h = m.glyph_h;
    s.pitch_x = m.pitch_x;
    s.pitch_y = m.pitch_y;
    s.bold = m.bold;
    s.shadow = m.shadow;
    s.clip = {0, 0, e.shell.screen_width - 1, e.shell.screen_height - 1};
  } else {
    s.glyph_w = w.glyph_w;
    s.glyph_h = w.glyph_h;
    s.pitch_x = w.pitch_x;
    s.pitch_y = w.pitch_y;
    s.bold = w.bold;
    s.shadow = w.shadow;
    s.clip = {w.left, w.top, w.right, w.bottom};
  }
  // The font makers clamp in the same way; without this the area restored for a cell could differ
  // in size from the glyph drawn into it.
  s.glyph_w = clamp_glyph(s.glyph_w);
  s.glyph_h = clamp_glyph(s.glyph_h);
  return s;
}

// A cell number of 0 or more counts pitches from the origin; a negative one is a pixel position
// with its sign turned. With origin 10 and pitch 26, cell 3 gives 88, while cell -200 gives pixel
// 200. The clamp to half the int range leaves room to add a glyph size afterwards.
int start(long long origin, long long cell, long long pitch) {
  long long v = cell >= 0 ? origin + cell * pitch : -cell;
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN / 2, INT32_MAX / 2));
}

ShadowRule shadow_rule(const Engine& e, bool shadow) {
  const GlyphState& g = e.text.glyphs;
  if (!shadow) return {};
  if (g.distance_set) return {ShadowRule::Distance, g.shadow_dx, g.shadow_dy};
  return {ShadowRule::NextPixel, 0, 0};
}

struct Painter {
  Engine& e;
  const StringSettings& s;
  int style;
  Rgb colour;
  GlyphFont font;

  // Puts the scene back, draws the glyph over it, then shows the result. `area` starts as the bare
  // cell and grows by what a style or shadow paints beyond it, so that show_area covers those
  // pixels too.
  void cell(int x, int y, std::string_view bytes) {
    graphics::ClipRect area{x, y, x + s.glyph_w - 1, y + s.glyph_h - 1};
    restore(area);
    graphics::DibSurface& d = display_surface(e);
    GlyphState& g = e.text.glyphs;
    if (g.trace)
      g.trace->push_back({x, y, std::string(bytes),
                          static_cast<std::uint32_t>(colour.r) << 16 | static_cast<std::uint32_t>(colour.g) << 8 |
                              colour.b,
                          false});
    if (style == 0) {
      const std::uint8_t* cov = cell_coverage(g, font, bytes, false);
      blend_glyph(d, &g.layer, x, y, cov, font.glyph_w, font.glyph_h, colour, shadow_rule(e, s.shadow));
      if (s.shadow && g.distance_set) widen(area, g.shadow_dx, g.shadow_dy);
      else if (s.shadow) ++area.right;
    } else {
      const std::uint8_t* cov = plain_cell_coverage(g, font, bytes);
      if (style == 2) {
        // The glyph in black at the four direct neighbours of (1, 1), where the coloured one then
        // goes on top. The picture is thus two pixels wider and higher than the cell, which the
        // area has to follow.
        static constexpr int kOutline[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};
        for (const auto& o : kOutline)
          blend_coverage(d, x + o[0], y + o[1], cov, font.glyph_w, font.glyph_h, font.glyph_w, Rgb{0, 0, 0});
        blend_coverage(d, x + 1, y + 1, cov, font.glyph_w, font.glyph_h, font.glyph_w, colour);
        area.right += 2;
        area.bottom += 2;
      } else {
        blend_coverage(d, x, y, cov, font.glyph_w, font.glyph_h, font.glyph_w, colour);
      }
    }
    show_area(e, area.left, area.top, area.right, area.bottom);
  }

  // The cell's scene first, so that drawing it again in another colour
  // does not darken it.
  void restore(const graphics::ClipRect& area) {
    // With the menu open the composition is taken as it stands; otherwise it is refreshed for this
    // cell before being copied.
    if (!s.menu) graphics::refresh_screen(e, &area);
    graphics::ClipRect r = area;
    if (!graphics::cut_to_screen(e, r)) return;
    graphics::DibSurface& d = display_surface(e);
    const graphics::DibSurface& c = e.graphics.screen.composition;
    // The copy uses the same row and column in both surfaces, so it needs them to be of equal
    // size.
    if (c.width != d.width || c.height != d.height) return;
    for (int y = r.top; y <= r.bottom; ++y)
      std::copy_n(c.row(y) + 3 * r.left, 3 * (r.right - r.left + 1), d.row(y) + 3 * r.left);
  }

  // Grows the rectangle only on the sides the shadow falls to: dx = 2 moves the right edge by 2,
  // dx = -2 the left edge.
  static void widen(graphics::ClipRect& a, int dx, int dy) {
    a.left = std::min(a.left, a.left + dx);
    a.top = std::min(a.top, a.top + dy);
    a.right = std::max(a.right, a.right + dx);
    a.bottom = std::max(a.bottom, a.bottom + dy);
  }
};

bool inside(const graphics::ClipRect& clip, long long x, long long y, int w, int h) {
  return x >= clip.left && y >= clip.top && x + w - 1 <= clip.right && y + h - 1 <= clip.bottom;
}

}  // namespace

// A column of 0 or more selects grid mode, where column and row are moved on for the caller; a
// negative one selects pixel mode, where both are left unchanged. Returns the number of cells on
// the last line, capped at the column count, and 0 in pixel mode.
int draw_string(Engine& e, std::string_view text, int& column, int& row, std::uint32_t rgb) {
  StringSettings s = settings(e);
  GlyphState& g = e.text.glyphs;
  int style = (g.mojitype == 1 || g.mojitype == 2) ? g.mojitype : 0;
  std::string face = e.platform.to_utf8(e.text.font_face);
  GlyphFont font = make_glyph_font(g, face, s.glyph_w, s.glyph_h, s.bold, false);
  if (style != 0) font = make_plain_font(g, face, s.glyph_w, s.glyph_h, s.bold);
  ensure_text_layer(e);
  Painter p{e, s, style,
            Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb)},
            font};
  const bool grid = column >= 0;
  long long x = start(s.origin_x, column, s.pitch_x), y = start(s.origin_y, row, s.pitch_y);
  int on_line = 0;
  Kinsoku rules{e.text.no_start, e.text.no_end, !e.text.kinsoku_off};
  for (std::size_t i = 0; i < text.size() && text[i] != '\0';) {
    // Blanks between cells take no room. A blank that is the second byte of a pair is not seen
    // here and belongs to that cell.
    if (text[i] == '\t' || text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t n = i + 1 < text.size() && text[i + 1] != '\0' ? 2 : 1;
    if (n == 1) break;  // an odd last byte is no cell
    std::string_view bytes = text.substr(i, 2);
    i += 2;
    // A cell that does not fit the clip whole is left out, but the position still moves on as if
    // it had been drawn.
    if (inside(s.clip, x, y, s.glyph_w, s.glyph_h)) p.cell(static_cast<int>(x), static_cast<int>(y), bytes);
    if (!grid) {
      x += s.pitch_x;
      continue;
    }
    ++column;
    on_line = std::min(on_line + 1, std::max(s.columns, 0));
    LookAhead la = look_ahead(text, i, rules, e.text.english_mode);
    // The column already counts the cell just drawn. With 20 columns and a keep of 0 the line
    // breaks after the 20th cell; a keep of 1 breaks it after the 19th. Menu text does not wrap.
    if (!s.menu && static_cast<long long>(column) + la.keep >= s.columns) {
      column = 0;
      ++row;
      on_line = 0;
    }
    x = start(s.origin_x, column, s.pitch_x);
    y = start(s.origin_y, row, s.pitch_y);
  }
  // Leaves the caller at the start of a fresh line. When the last cell has just wrapped, column is
  // already 0 and no empty row is added.
  if (grid && column != 0) {
    column = 0;
    ++row;
  }
  return on_line;
}

}  // namespace zephel::text
