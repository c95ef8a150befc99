// Text drawn into pictures: string images (`:s` tags) and the text boxes of
// text sprites. The loader and the sprite code lay the pictures out; the
// glyphs come from here through their seams.
#include <algorithm>

#include "core/engine.h"
#include "core/sjis.h"
#include "text/glyphs.h"
#include "text/layout.h"
#include "text/window.h"
#include "zephel/plugin.h"

namespace zephel::text {

namespace {

// ---------------------------------------------------------------- string images

struct StringFont {
  // pitch is the advance for one two-byte unit and may be smaller than glyph_w, in which case
  // neighbouring cells overlap.
  int glyph_w = 26, glyph_h = 26, pitch = 26, style = 0;
  bool bold = false, shadow = false;
  bool window_settings = true;  // the text window's, not the sprite-text font's
  std::string face;             // CP932
};

// Measuring and drawing both resolve the font here, so they agree on it. The size comes from the
// tag if it has one, then from spfont, then from the window. Bold, shadow and face ignore the
// tag's size part: they come from spfont when that is set, otherwise from the window settings and
// the current text face.
StringFont string_font(const Engine& e, const graphics::StringImageSpec& desc) {
  const TextState& t = e.text;
  const SpriteFont& sp = t.glyphs.spfont;
  const bool sprite_font = sp.size_x != -1;
  StringFont f;
  f.window_settings = !sprite_font;
  f.bold = sprite_font ? sp.bold : t.window.bold;
  f.shadow = sprite_font ? sp.shadow : t.window.shadow;
  f.face = sprite_font && !sp.face.empty() ? sp.face : t.font_face;
  f.style = t.glyphs.mojitype;
  if (desc.has_size) {
    f.glyph_w = desc.glyph_width;
    f.glyph_h = desc.glyph_height;
    // The sum is made in 64 bits and clamped, so that extreme values in a tag cannot overflow int.
    f.pitch = static_cast<int>(std::clamp<long long>(static_cast<long long>(desc.glyph_width) + desc.extra_pitch,
                                                     -65536, 65536));
    // A negative style means the tag names none, and the mojitype setting stays in force.
    if (desc.style >= 0) f.style = desc.style;
  } else if (sprite_font) {
    f.glyph_w = sp.size_x;
    f.glyph_h = sp.size_y;
    f.pitch = sp.pitch_x;
  } else {
    f.glyph_w = t.window.glyph_w;
    f.glyph_h = t.window.glyph_h;
    f.pitch = t.window.pitch_x;
  }
  return f;
}

bool measure_string(Engine& e, const graphics::StringImageSpec& desc, std::string_view text, int& w, int& h) {
  StringFont f = string_font(e, desc);
  const GlyphState& g = e.text.glyphs;
  // Each byte counts half a pitch: 6 bytes at pitch 26 give 78 pixels.
  long long width = static_cast<long long>(text.size()) * f.pitch / 2;
  // The last glyph sticks out past its pitch when the pitch is the smaller. Three characters at
  // pitch 20 with 26-pixel glyphs need 60 + 6 = 66.
  if (f.pitch < f.glyph_w) width += f.glyph_w - f.pitch;
  long long height = f.glyph_h;
  // With a size part the text window's shadow decides the size.
  bool shadow = desc.has_size ? e.text.window.shadow : f.shadow;
  // Without a set distance the shadow lies one pixel to the right, so one more column is enough.
  if (shadow && !g.distance_set) {
    width += 1;
  } else if (shadow) {
    // With the window's font a negative distance adds nothing. With spfont it is added as it is,
    // so a distance of -2 makes the picture 2 pixels smaller.
    bool positive_only = f.window_settings;
    width += positive_only ? std::max(g.shadow_dx, 0) : g.shadow_dx;
    height += positive_only ? std::max(g.shadow_dy, 0) : g.shadow_dy;
  }
  // The outline reaches one pixel beyond the glyph on every side; draw_string_text uses the two
  // extra pixels by drawing the text itself at (1, 1).
  if (f.style == 2) {
    width += 2;
    height += 2;
  }
  // The upper bound is one past the largest side, so an oversized string still measures as too
  // large after narrowing to int.
  w = static_cast<int>(std::clamp<long long>(width, -1, graphics::kMaxSurfaceSide + 1LL));
  h = static_cast<int>(std::clamp<long long>(height, -1, graphics::kMaxSurfaceSide + 1LL));
  return true;
}

// One half of a cell: w x h pixels at (x0, 0) of the picture.
struct Half {
  graphics::DibSurface& s;
  int x0, w, h;
  // Does no bounds check of its own; pixel writes at computed positions have to pass inside()
  // first.
  std::uint8_t* at(int x, int y) { return s.row(y) + 3 * (x0 + x); }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Scales the pixel towards black by the coverage: 255 makes it black, 0 leaves it unchanged.
void darken(std::uint8_t* p, std::uint32_t a) {
  for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(mul255(p[k], 255 - a));
}

// Blends coverage (cw x ch) at (x, y) of the half in a colour; style 0's
// shadows as its rules say.
void blend_unit(Half& half, int x, int y, const std::uint8_t* cov, int cw, int ch, Rgb c, ShadowRule shadow) {
  const std::uint8_t col[3] = {c.b, c.g, c.r};
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) {
      std::uint32_t a = cov[static_cast<std::size_t>(j) * cw + i];
      int px = x + i, py = y + j;
      if (!half.inside(px, py)) continue;
      if (a != 0) {
        std::uint8_t* p = half.at(px, py);
        for (int k = 0; k < 3; ++k) {
          // The two products are made separately, so their sum is capped before it is narrowed to
          // a byte, where it would wrap round to dark.
          std::uint32_t v = mul255(p[k], 255 - a) + mul255(col[k], a);
          p[k] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
      }
      // The shadow is cast while the glyph is still being drawn, row by row from the left. A
      // shadow to the right or below falls on pixels whose turn comes later, so the glyph ends up
      // on top of it. One that points up, or left on the same row, darkens glyph pixels already
      // drawn.
      int sx = px + (shadow.kind == ShadowRule::Distance ? shadow.dx : 1);
      int sy = py + (shadow.kind == ShadowRule::Distance ? shadow.dy : 0);
      if (shadow.kind != ShadowRule::None && a != 0 && half.inside(sx, sy)) darken(half.at(sx, sy), a);
    }
}

// Style 3: the font library draws each unit into w x h pixels of B,G,R
// and a coverage byte, rows from the top; its colour goes into the colour
// half and 255 minus the coverage into the mask half.
void draw_library_text(Engine& e, Half& colour_half, Half& mask_half, const StringFont& f, std::string_view text,
                       Rgb colour) {
  // The pointer is not tested here: render_string takes this path only when font_proc is set.
  auto font = reinterpret_cast<ZprFontProc>(e.text.font_proc);
  const int w = f.glyph_w, h = f.glyph_h;
  // Has to come before the buffer is sized, because a negative side would turn into a huge
  // unsigned count.
  if (w <= 0 || h <= 0) return;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  long long x = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\t' || text[i] == ' ') {
      ++i;
      continue;
    }
    // A zero byte or a single byte left over ends the text, as in draw_string_text. Tabs and
    // blanks are passed over without moving x.
    if (text[i] == '\0' || i + 1 >= text.size() || text[i + 1] == '\0') break;
    const char unit[3] = {text[i], text[i + 1], '\0'};
    i += 2;
    if (x < colour_half.w) {
      // The buffer is shared by all units, so the last glyph has to be wiped before the next one
      // is drawn into it.
      std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
      font(unit, buffer.data(), w, h, colour.r, colour.g, colour.b, f.face.c_str());
      for (int y = 0; y < h; ++y)
        for (int u = 0; u < w; ++u) {
          const int px = static_cast<int>(x) + u;
          if (!colour_half.inside(px, y)) continue;
          const std::uint8_t* p = buffer.data() + (static_cast<std::size_t>(y) * w + u) * 4;
          std::uint8_t* c = colour_half.at(px, y);
          // String images keep their colour half as drawn on black.
          for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(mul255(p[k], p[3]));
          // Both halves are overwritten, not blended, even where the coverage is 0. When cells
          // overlap, the later one therefore replaces the earlier. Coverage 51 with a channel of
          // 200 stores 40 in the colour half and 204 in the mask.
          std::fill_n(mask_half.at(px, y), 3, static_cast<std::uint8_t>(255 - p[3]));
        }
    }
    x += f.pitch;
  }
}

void draw_string_text(Engine& e, Half& half, const StringFont& f, std::string_view text, Rgb colour) {
  GlyphState& g = e.text.glyphs;
  std::string face = e.platform.to_utf8(f.face);
  const int style = (f.style == 1 || f.style == 2) ? f.style : 0;  // style 3 is drawn by draw_library_text
  GlyphFont font = style == 0 ? make_glyph_font(g, face, f.glyph_w, f.glyph_h, f.bold, false)
                              : make_plain_font(g, face, f.glyph_w, f.glyph_h, f.bold);
  ShadowRule shadow;
  // Only style 0 casts shadows; for the others the rule stays at its default and is not passed on.
  if (style == 0 && f.shadow)
    shadow = g.distance_set ? ShadowRule{ShadowRule::Distance, g.shadow_dx, g.shadow_dy}
                            : ShadowRule{ShadowRule::NextPixel, 0, 0};
  long long x = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\t' || text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] == '\0' || i + 1 >= text.size() || text[i + 1] == '\0') break;
    std::string_view unit = text.substr(i, 2);
    i += 2;
    // A unit that starts past the right edge is not drawn, which spares the glyph work; one that
    // crosses the edge is clipped in blend_unit.
    if (x < half.w) {
      int ux = static_cast<int>(x);
      if (style == 0) {
        blend_unit(half, ux, 0, cell_coverage(g, font, unit, false), font.glyph_w, font.glyph_h, colour, shadow);
      } else {
        const std::uint8_t* cov = plain_cell_coverage(g, font, unit);
        if (style == 2) {
          // Four black copies, one to each side of (1, 1), form the outline. The text goes over
          // them last, or they would cover it.
          static constexpr int kOutline[4][2] = {{1, 0}, {0, 1}, {2, 1}, {1, 2}};
          for (const auto& o : kOutline)
            blend_unit(half, ux + o[0], o[1], cov, font.glyph_w, font.glyph_h, Rgb{0, 0, 0}, {});
          blend_unit(half, ux + 1, 1, cov, font.glyph_w, font.glyph_h, colour, {});
        } else {
          blend_unit(half, ux, 0, cov, font.glyph_w, font.glyph_h, colour, {});
        }
      }
    }
    x += f.pitch;
  }
}

// Each colour takes a strip 2 * w wide, the colour half on the left and the mask half on the
// right. With w = 50 the second colour's halves start at x = 100 and x = 150.
void render_string(Engine& e, graphics::ImageSlot& slot, const graphics::StringImageSpec& desc,
                   std::string_view text, int w, int h) {
  StringFont f = string_font(e, desc);
  graphics::DibSurface& s = slot.surface;
  const int colours = static_cast<int>(desc.colours.size());
  // A picture of another depth, or too small for all the strips, is left untouched. The fills
  // below write whole rows without bounds checks and depend on this test.
  if (!slot.has_bitmap() || s.bit_count != 24 || s.width < 2 * w * colours || s.height < h) return;
  // Style 3 without a font procedure falls through to draw_string_text, which treats it as style
  // 0.
  const bool library = f.style == 3 && e.text.font_proc;
  for (int c = 0; c < colours; ++c) {
    if (library) {
      // Both halves are prepared first, because draw_library_text fills the two in a single pass.
      Half mask{s, 2 * w * c + w, w, h}, colour{s, 2 * w * c, w, h};
      for (int y = 0; y < h; ++y) std::fill_n(mask.at(0, y), 3 * w, 255);
      for (int y = 0; y < h; ++y) std::fill_n(colour.at(0, y), 3 * w, 0);
      std::uint32_t rgb = desc.colours[static_cast<std::size_t>(c)];
      draw_library_text(e, colour, mask, f, text,
                        Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                            static_cast<std::uint8_t>(rgb)});
      continue;
    }
    // The mask half: black text on white, so that 255 stays where nothing is.
    Half mask{s, 2 * w * c + w, w, h};
    for (int y = 0; y < h; ++y) std::fill_n(mask.at(0, y), 3 * w, 255);
    draw_string_text(e, mask, f, text, Rgb{0, 0, 0});
    Half colour{s, 2 * w * c, w, h};
    for (int y = 0; y < h; ++y) std::fill_n(colour.at(0, y), 3 * w, 0);
    std::uint32_t rgb = desc.colours[static_cast<std::size_t>(c)];
    // The same glyphs and shadows are drawn a second time, now on black. A shadow that darkened
    // the white mask changes nothing on the black ground, so in the finished picture it is covered
    // but black.
    draw_string_text(e, colour, f, text,
                     Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                         static_cast<std::uint8_t>(rgb)});
  }
}

// ---------------------------------------------------------------- text boxes

void box_layout(const Engine& e, graphics::TextBoxLayout& out) {
  // Everything here comes from the window's settings, even when spfont is set; render_box takes
  // only the face from spfont. The distances are 0 unless one was set, which leaves the kind of
  // shadow to the receiver.
  const TextState& t = e.text;
  const WindowSettings& w = t.window;
  out.columns = t.chars_per_line;
  out.rows = t.rows;
  out.glyph_width = w.glyph_w;
  out.glyph_height = w.glyph_h;
  out.pitch_x = w.pitch_x;
  out.pitch_y = w.pitch_y;
  out.bold = w.bold;
  out.shadow = w.shadow;
  out.shadow_dx = t.glyphs.distance_set ? t.glyphs.shadow_dx : 0;
  out.shadow_dy = t.glyphs.distance_set ? t.glyphs.shadow_dy : 0;
  out.vertical = t.vertical;
}

void put_coverage(graphics::TextCoverage& out, int x, int y, const std::uint8_t* cov, int w, int h) {
  for (int j = 0; j < h; ++j) {
    int py = y + j;
    if (py < 0 || py >= out.height) continue;
    for (int i = 0; i < w; ++i) {
      int px = x + i;
      if (px < 0 || px >= out.width) continue;
      std::uint8_t& d = out.alpha[static_cast<std::size_t>(py) * out.width + px];
      // Keeps the larger value instead of adding, so that ruby or tight cells overlapping a glyph
      // neither wrap round nor erase it.
      d = std::max(d, cov[static_cast<std::size_t>(j) * w + i]);
    }
  }
}

// The cells of a text box: wrapping, the line-break rules and ruby as the
// text window lays them out; newline and `\` start a line.
void render_box(Engine& e, const graphics::TextBoxLayout& l, std::string_view text, graphics::TextCoverage& out) {
  TextState& t = e.text;
  GlyphState& g = t.glyphs;
  const SpriteFont& sp = g.spfont;
  std::string face = e.platform.to_utf8(sp.size_x != -1 && !sp.face.empty() ? sp.face : t.font_face);
  GlyphFont font = make_glyph_font(g, face, l.glyph_width, l.glyph_height, l.bold, l.vertical);
  bool ruby = g.ruby_on || (g.ruby_per_line && text.find('(') != std::string_view::npos);
  int rw = clamp_glyph(g.ruby_w == -1 ? l.glyph_width / 2 : g.ruby_w);
  int rh = clamp_glyph(g.ruby_h == -1 ? l.glyph_height / 2 : g.ruby_h);
  GlyphFont ruby_font = make_glyph_font(g, face, rw, rh, true, false);
  Grid grid;
  // Positions are relative to the box, not to the window, so the grid's default origin has to be
  // cleared.
  grid.x = grid.y = 0;
  grid.columns = l.columns;
  grid.rows = l.rows;
  grid.pitch_x = l.pitch_x;
  grid.pitch_y = l.pitch_y;
  grid.glyph_w = l.glyph_width;
  grid.glyph_h = l.glyph_height;
  grid.vertical = l.vertical;
  grid.ruby = ruby;
  grid.ruby_per_line = g.ruby_per_line;
  grid.ruby_h = rh;
  Kinsoku rules{t.no_start, t.no_end, !t.kinsoku_off};
  int column = 0, line = 0;
  Point pos = line_start(grid, 0, 0);
  // True while the last move to a new line was an automatic one. A line break that follows
  // directly is then swallowed, so a line that exactly fills the box leaves no empty line after
  // it. A second break, or one after another cell, counts again.
  bool wrapped = false;
  bool in_ruby = false;
  std::size_t open = 0;
  Point base{};
  for (std::size_t i = 0; i < text.size() && text[i] != '\0';) {
    char c = text[i];
    if (c == '\n' || c == '\\') {
      ++i;
      if (!wrapped) pos = after_wrap(grid, column = 0, ++line);
      wrapped = false;
      continue;
    }
    // Opens ruby only if a slash and a closing bracket both follow. Otherwise the bracket is read
    // below as the first byte of a pair.
    if (c == '(' && !in_ruby && text.find('/', i) != std::string_view::npos &&
        text.find(')', text.find('/', i)) != std::string_view::npos) {
      in_ruby = true;
      // The base is drawn before its ruby is read, so its starting position is kept for placing
      // the ruby afterwards.
      base = pos;
      open = i;
      ++i;
      continue;
    }
    if (in_ruby && c == '/') {
      // The ruby over its base, spread as the text window spreads it.
      std::size_t close = text.find(')', i);
      std::string_view rt = text.substr(i + 1, close - i - 1);
      // i - open counts the bracket as well as the base bytes. For a base of two characters at
      // pitch 26 that is 5 * 26 / 2 = 65.
      long long half = static_cast<long long>(i - open) * l.pitch_x / 2;
      RubyLayout rl = ruby_layout(l.vertical, static_cast<int>(std::min<std::size_t>(rt.size(), 4096)),
                                  static_cast<int>(std::clamp<long long>(half, 0, 1 << 20)), rw, rh);
      // Draws at most 64 ruby characters, and whole pairs only.
      for (std::size_t k = 0; 2 * k + 1 < rt.size() && k < 64; ++k) {
        long long off = rl.first + static_cast<long long>(k) * rl.step;
        // Vertical text has its ruby to the right of the base, running down; horizontal text has
        // it one ruby height above, running right.
        int rx = l.vertical ? base.x + l.glyph_width : static_cast<int>(base.x + off);
        int ry = l.vertical ? static_cast<int>(base.y + off) : base.y - rh;
        put_coverage(out, rx, ry, cell_coverage(g, ruby_font, rt.substr(2 * k, 2), true), ruby_font.glyph_w,
                     ruby_font.glyph_h);
      }
      // Goes on after the closing bracket. pos was not moved by the ruby, so the next cell follows
      // the base.
      i = close + 1;
      in_ruby = false;
      continue;
    }
    if (i + 1 >= text.size() || text[i + 1] == '\0') break;
    std::string_view bytes = text.substr(i, 2);
    i += 2;
    put_coverage(out, pos.x, pos.y, cell_coverage(g, font, bytes, false), font.glyph_w, font.glyph_h);
    // i is already past this cell, as look_ahead expects. keep tells how many of the coming cells
    // may not be parted from the next one.
    LookAhead la = look_ahead(text, i, rules, t.english_mode);
    if (grid.vertical) pos.y += grid.pitch_y;
    else pos.x += grid.pitch_x;
    ++column;
    wrapped = false;
    // Tested after the advance, so that the next cell and those bound to it go to the new line
    // together. line is not checked against the rows here; put_coverage drops what falls outside
    // the picture.
    if (must_wrap(grid, pos, la.keep)) {
      pos = after_wrap(grid, column = 0, ++line);
      wrapped = true;
    }
  }
}

}  // namespace

// Fills two seams: the image loader's, for measuring and drawing string images, and the screen's,
// for text boxes. It reaches init through install_seams.
void install_sprite_text_seams(Engine& e) {
  graphics::StringImageSeam& s = e.graphics.images.string_seam;
  s.measure = measure_string;
  s.render = render_string;
  graphics::TextSeam& t = e.graphics.screen.text;
  t.layout = box_layout;
  t.render_box = render_box;
}

}  // namespace zephel::text
