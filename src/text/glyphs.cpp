// Story-text glyphs: the font made from the window settings, the 3x work
// picture, the cache of filtered cells, and the drawing of a cell.
#include "text/glyphs.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/sjis.h"
#include "platform/text_convert.h"
#include "text/glyph_kernels.h"

namespace zephel::text {

namespace {

// The cache is emptied when it grows past this; a game uses a few thousand
// distinct cells, which take a few megabytes.
constexpr std::size_t kCacheLimit = std::size_t{64} << 20;

// What a cell's bytes stand for. With no code points the cell is blank, but it still has its
// coverage and its place in the cache.
struct CellText {
  std::u32string code_points;
  bool full_width = false;
};

// One double-byte character, or up to two single-byte ones. Bytes that are
// not characters (a lead byte in second place, control bytes) draw nothing.
CellText cell_text(std::string_view bytes) {
  // The first byte decides: a lead byte makes the whole cell one full-width character, anything
  // else makes it up to two single-byte characters.
  CellText t;
  if (bytes.empty()) return t;
  auto b0 = static_cast<unsigned char>(bytes[0]);
  if (core::is_sjis_lead(b0)) {
    if (bytes.size() < 2) return t;
    std::u32string cps = platform::utf8_to_code_points(platform::cp932_to_utf8(bytes.substr(0, 2)));
    // Anything but a single code point, or the replacement character U+FFFD, counts as a failed
    // conversion and leaves the cell blank.
    if (cps.size() == 1 && cps[0] != 0xFFFD) t.code_points = cps;
    t.full_width = true;
    return t;
  }
  // The half-width range 0xA1 to 0xDF maps straight onto U+FF61 to U+FF9F, for example 0xB1 to
  // U+FF71. Bytes outside both ranges add nothing.
  for (std::size_t i = 0; i < bytes.size() && i < 2; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b < 0x7F) t.code_points.push_back(b);
    else if (b >= 0xA1 && b <= 0xDF) t.code_points.push_back(0xFF61 + (b - 0xA1));  // half-width kana
  }
  return t;
}

// The glyph source used when GlyphState has none of its own. If the font cannot be opened the
// canvas is left as it was, which the callers have already cleared.
void installed_source(const platform::FontSpec& desc, std::string_view bytes, platform::GrayCanvas& work,
                      int x, int y) {
  platform::FontId id = platform::open_font(desc);
  if (id == platform::kNoFont) return;
  CellText t = cell_text(bytes);
  if (!t.code_points.empty()) platform::draw_text(id, t.code_points, t.full_width, work, x, y);
}

// Numbers fonts in the order they are first seen: emplace leaves an existing entry alone, so equal
// descriptions get the same number again. The zero byte keeps face and height apart; without it
// face "A1" at height 2 would run together like face "A" at height 12.
std::uint32_t font_id(GlyphState& g, const platform::FontSpec& desc) {
  std::string key = desc.face;
  key += '\0';
  key += std::to_string(desc.height) + ',' + std::to_string(desc.width) + ',' +
         (desc.bold ? 'b' : '-') + (desc.vertical ? 'v' : '-');
  auto [it, added] = g.font_ids.emplace(std::move(key), static_cast<std::uint32_t>(g.font_ids.size()));
  return it->second;
}

// Packs font, size and bytes into 64 bits: the font key from bit 40, width from bit 28, height
// from bit 16, then the two bytes. Width and height have 12 bits each, so both must stay below
// 4096 or they would spill into the next field. A missing byte counts as 0.
std::uint64_t cache_key(const GlyphFont& f, std::string_view cell) {
  auto b0 = static_cast<std::uint64_t>(static_cast<unsigned char>(cell.size() > 0 ? cell[0] : 0));
  auto b1 = static_cast<std::uint64_t>(static_cast<unsigned char>(cell.size() > 1 ? cell[1] : 0));
  return static_cast<std::uint64_t>(f.key) << 40 | static_cast<std::uint64_t>(f.glyph_w) << 28 |
         static_cast<std::uint64_t>(f.glyph_h) << 16 | b0 << 8 | b1;
}

}  // namespace

// The lower bound of 1 keeps cells from being empty, and lets a width of 0 mark a font that has
// not been made, as render_glyph tests.
int clamp_glyph(int v) { return std::clamp(v, 1, kMaxGlyphSize); }

GlyphFont make_glyph_font(GlyphState& g, std::string face_utf8, int glyph_w, int glyph_h, bool bold,
                          bool vertical) {
  GlyphFont f;
  f.glyph_w = clamp_glyph(glyph_w);
  f.glyph_h = clamp_glyph(glyph_h);
  f.bold = bold;
  f.vertical = vertical;
  f.desc.face = std::move(face_utf8);
  // The font is three times the cell's size for filter_3x3, and its width is that of half a cell.
  // A 26 x 26 cell asks for height 78 and width 39. Vertical text swaps the two sides of the cell.
  f.desc.height = vertical ? 3 * f.glyph_w : 3 * f.glyph_h;
  f.desc.width = vertical ? (3 * f.glyph_h) / 2 : (3 * f.glyph_w) / 2;
  f.desc.bold = bold;
  f.desc.vertical = vertical;
  assign_font_key(g, f);
  return f;
}

// For menu styles drawn without the filter: the font has the cell's real size, so a 26 x 26 cell
// asks for height 26 and width 13.
GlyphFont make_plain_font(GlyphState& g, std::string face_utf8, int glyph_w, int glyph_h, bool bold) {
  GlyphFont f;
  f.glyph_w = clamp_glyph(glyph_w);
  f.glyph_h = clamp_glyph(glyph_h);
  f.bold = bold;
  f.desc.face = std::move(face_utf8);
  f.desc.height = f.glyph_h;
  f.desc.width = f.glyph_w / 2;
  f.desc.bold = bold;
  assign_font_key(g, f);
  f.key |= 0x800000;  // never the key of a 3x font
  return f;
}

// Draws straight into the cache, with no work picture. The pointer it returns holds until the next
// miss, here or in cell_coverage, because growing or emptying the cache may move the pixels.
const std::uint8_t* plain_cell_coverage(GlyphState& g, const GlyphFont& f, std::string_view cell) {
  std::uint64_t key = cache_key(f, cell);
  auto it = g.cache.index.find(key);
  if (it != g.cache.index.end()) {
    ++g.cache.hits;
    return g.cache.pixels.data() + it->second;
  }
  ++g.cache.misses;
  std::size_t size = static_cast<std::size_t>(f.glyph_w) * static_cast<std::size_t>(f.glyph_h);
  // Pixels and index go together, since the index holds offsets into the pixels. The limit also
  // keeps those offsets well within 32 bits.
  if (g.cache.pixels.size() + size > kCacheLimit) {
    g.cache.pixels.clear();
    g.cache.index.clear();
  }
  auto offset = static_cast<std::uint32_t>(g.cache.pixels.size());
  // New bytes start at 0, which the source needs as a blank canvas. The canvas is made after the
  // resize because the buffer may have moved.
  g.cache.pixels.resize(g.cache.pixels.size() + size, 0);
  platform::GrayCanvas canvas{g.cache.pixels.data() + offset, f.glyph_w, f.glyph_h, f.glyph_w};
  (g.source ? g.source : installed_source)(f.desc, cell, canvas, 0, 0);
  g.cache.index.emplace(key, offset);
  return g.cache.pixels.data() + offset;
}

// Keeps 23 bits of the number; bit 23 is left free for make_plain_font to set.
void assign_font_key(GlyphState& g, GlyphFont& f) { f.key = font_id(g, f.desc) & 0x7FFFFF; }

// Does nothing while the buffer is large enough, so the real row distance is `work_w`, not the
// width asked for. When one side is too small both are replaced: a 100 x 50 buffer asked for 60 x
// 80 becomes 60 x 80.
void ensure_work(std::vector<std::uint8_t>& work, int& work_w, int& work_h, int w, int h) {
  if (work_w >= w && work_h >= h) return;
  work_w = w;
  work_h = h;
  work.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
}

// On a miss the cell is drawn at three times its size into a work picture, filtered down and
// stored. The returned pointer is to be used at once, as with plain_cell_coverage.
const std::uint8_t* cell_coverage(GlyphState& g, const GlyphFont& f, std::string_view cell, bool ruby) {
  std::uint64_t key = cache_key(f, cell);
  auto it = g.cache.index.find(key);
  if (it != g.cache.index.end()) {
    ++g.cache.hits;
    return g.cache.pixels.data() + it->second;
  }
  ++g.cache.misses;
  std::vector<std::uint8_t>& work = ruby ? g.ruby_work : g.work;
  int& ww = ruby ? g.ruby_work_w : g.work_w;
  int& wh = ruby ? g.ruby_work_h : g.work_h;
  const int w3 = 3 * f.glyph_w, h3 = 3 * f.glyph_h;
  ensure_work(work, ww, wh, w3, h3);
  // Clears just the part this cell uses, row by row at the buffer's own stride. Without it the
  // previous glyph would show through.
  for (int r = 0; r < h3; ++r) std::memset(work.data() + static_cast<std::size_t>(r) * ww, 0, w3);
  platform::GrayCanvas canvas{work.data(), w3, h3, ww};
  GlyphSource source = g.source ? g.source : installed_source;
  // A vertical font is drawn from the right edge of the work picture, a horizontal one from the
  // left.
  int x = f.vertical ? w3 : 0;
  source(f.desc, cell, canvas, x, 0);
  // Bold text is drawn a second time one work pixel to the right, a third of a screen pixel, which
  // thickens the strokes before filtering.
  if (f.bold && !ruby) source(f.desc, cell, canvas, x + 1, 0);
  std::size_t size = static_cast<std::size_t>(f.glyph_w) * static_cast<std::size_t>(f.glyph_h);
  if (g.cache.pixels.size() + size > kCacheLimit) {
    g.cache.pixels.clear();
    g.cache.index.clear();
  }
  auto offset = static_cast<std::uint32_t>(g.cache.pixels.size());
  g.cache.pixels.resize(g.cache.pixels.size() + size);
  filter_3x3(work.data(), ww, f.glyph_w, f.glyph_h, g.cache.pixels.data() + offset);
  g.cache.index.emplace(key, offset);
  return g.cache.pixels.data() + offset;
}

// A distance set by the script replaces the default shadow on the next pixel, but neither appears
// unless the window has its shadow switched on.
ShadowRule window_shadow(const Engine& e) {
  const GlyphState& g = e.text.glyphs;
  if (!e.text.window.shadow) return {};
  if (g.distance_set) return {ShadowRule::Distance, g.shadow_dx, g.shadow_dy};
  return {ShadowRule::NextPixel, 0, 0};
}

graphics::DibSurface& display_surface(Engine& e) { return e.graphics.display; }

// Keeps the layer's text while its size matches the display; a change of size starts an empty
// layer.
void ensure_text_layer(Engine& e) {
  TextLayer& l = e.text.glyphs.layer;
  const graphics::DibSurface& d = display_surface(e);
  if (l.width == d.width && l.height == d.height && l.colour.width == d.width) return;
  clear_text_layer(e);
}

void clear_text_layer(Engine& e) {
  TextLayer& l = e.text.glyphs.layer;
  const graphics::DibSurface& d = display_surface(e);
  if (l.width != d.width || l.height != d.height || l.colour.width != d.width) {
    l.width = d.width;
    l.height = d.height;
    l.colour.create(d.width, d.height);
    l.mask.assign(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), 0);
    return;
  }
  // Same size, so the buffers are reused. The zero mask is what hides the old text, as
  // blend_text_layer skips pixels with no coverage.
  std::fill(l.colour.bits.begin(), l.colour.bits.end(), 0);
  std::fill(l.mask.begin(), l.mask.end(), 0);
}

// Has to run again after the window's glyph size, weight, face or direction changes, since
// render_glyph goes on using the stored font until then.
void prepare_glyph_font(Engine& e) {
  const WindowSettings& w = e.text.window;
  GlyphState& g = e.text.glyphs;
  g.text_font = make_glyph_font(g, e.platform.to_utf8(e.text.font_face), w.glyph_w, w.glyph_h, w.bold,
                                e.text.vertical);
  // Grows the work picture now, so that drawing the first glyph does not have to.
  ensure_work(g.work, g.work_w, g.work_h, 3 * g.text_font.glyph_w, 3 * g.text_font.glyph_h);
}

void render_glyph(Engine& e, int x, int y, std::string_view cell) {
  GlyphState& g = e.text.glyphs;
  if (g.text_font.glyph_w == 0) prepare_glyph_font(e);
  // Must come before the blend, which writes coverage and colour into the layer at screen
  // positions.
  ensure_text_layer(e);
  const GlyphFont& f = g.text_font;
  const std::uint8_t* cov = cell_coverage(g, f, cell, false);
  Rgb colour{e.text.colour_r, e.text.colour_g, e.text.colour_b};
  if (g.trace)
    g.trace->push_back({x, y, std::string(cell), static_cast<std::uint32_t>(colour.r) << 16 |
                                                     static_cast<std::uint32_t>(colour.g) << 8 | colour.b,
                        false});
  blend_glyph(display_surface(e), &g.layer, x, y, cov, f.glyph_w, f.glyph_h, colour, window_shadow(e));
}

// Lays the stored text over any target with the window's present shadow setting, so a shadow
// switched on or off since the text was drawn takes effect here.
void blend_text_layer(Engine& e, graphics::DibSurface& target, int left, int top, int right, int bottom) {
  ensure_text_layer(e);
  text::blend_text_layer(target, e.text.glyphs.layer, left, top, right, bottom, window_shadow(e));
}

}  // namespace zephel::text
