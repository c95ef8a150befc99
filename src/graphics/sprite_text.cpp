// Text sprites (a text box rendered into a sprite, one cell per colour) and
// the colour gradient of sp_rgb_gradation.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

namespace {

// Caps that keep a text sprite's picture a sensible size whatever the
// script asks: a text box is never larger than a few screens.
constexpr int kMaxTextColours = 11;
constexpr int kMaxBoxCells = 512;
constexpr int kMaxGlyph = 512;

// Works on its own copy, so the caller's layout stays as given. Cell counts and glyph sides come
// out at least 1, but a pitch may be 0.
TextBoxLayout capped(TextBoxLayout l) {
  l.columns = std::clamp(l.columns, 1, kMaxBoxCells);
  l.rows = std::clamp(l.rows, 1, kMaxBoxCells);
  l.glyph_width = std::clamp(l.glyph_width, 1, kMaxGlyph);
  l.glyph_height = std::clamp(l.glyph_height, 1, kMaxGlyph);
  l.pitch_x = std::clamp(l.pitch_x, 0, 2 * kMaxGlyph);
  l.pitch_y = std::clamp(l.pitch_y, 0, 2 * kMaxGlyph);
  l.shadow_dx = std::clamp(l.shadow_dx, -64, 64);
  l.shadow_dy = std::clamp(l.shadow_dy, -64, 64);
  return l;
}

struct Offset {
  int dx, dy;
};

// An offset of (0, 0) would hide the shadow under its glyph, so it becomes one pixel to the right.
// Both passes ask here, which keeps the shadow's colour and its mask in the same place.
Offset shadow_offset(const TextBoxLayout& l) {
  if (l.shadow_dx == 0 && l.shadow_dy == 0) return {1, 0};
  return {l.shadow_dx, l.shadow_dy};
}

// Rows top-down of a w x h picture held in `px` (3 bytes a pixel).
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  // Does no range check: shifted coordinates must pass inside() first. Widening y before the
  // multiplication keeps the index out of int arithmetic.
  std::uint8_t* at(int x, int y) { return px.data() + (static_cast<std::size_t>(y) * w + x) * 3; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // 0xRRGGBB: its low byte is blue, as the first byte of a pixel.
  void fill(std::uint32_t rgb) {
    for (std::size_t i = 0; i < px.size(); i += 3) {
      px[i] = static_cast<std::uint8_t>(rgb);
      px[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
      px[i + 2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  }
};

// Lowers a mask pixel to 255 - a and never raises it, so where a glyph and a shadow overlap the
// stronger coverage wins in either order. Coverage 200 gives 55, and a later 100 (155) leaves the
// 55.
void darken_to(std::uint8_t* p, int a) {
  for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min<int>(p[c], 255 - a));
}

Canvas mask_pass(const TextCoverage& cov, const TextBoxLayout& l) {
  Canvas m{cov.width, cov.height, std::vector<std::uint8_t>(static_cast<std::size_t>(cov.width) * cov.height * 3)};
  // White is fully transparent in the mask, so pixels that no glyph or shadow reaches stay
  // invisible.
  m.fill(0xFFFFFF);
  Offset sh = shadow_offset(l);
  for (int y = 0; y < cov.height; ++y)
    for (int x = 0; x < cov.width; ++x) {
      int a = cov.alpha[static_cast<std::size_t>(y) * cov.width + x];
      if (a == 0) continue;
      darken_to(m.at(x, y), a);
      if (l.shadow && m.inside(x + sh.dx, y + sh.dy)) darken_to(m.at(x + sh.dx, y + sh.dy), a);
    }
  return m;
}

// Every pixel starts in the full text colour and the mask alone shapes the glyph edges. Only where
// black shadow lies under a glyph is the colour scaled by coverage, so that the edge blends into
// the shadow.
Canvas colour_pass(const TextCoverage& cov, const TextBoxLayout& l, std::uint32_t colour) {
  Canvas c{cov.width, cov.height, std::vector<std::uint8_t>(static_cast<std::size_t>(cov.width) * cov.height * 3)};
  c.fill(colour);
  const auto& T = multiply_table();
  Offset sh = shadow_offset(l);
  auto coverage = [&](int x, int y) { return cov.alpha[static_cast<std::size_t>(y) * cov.width + x]; };
  // The shadow must be stamped over the whole picture before the glyph loop, which finds it by its
  // zero bytes. Coverage below 16 stamps nothing.
  if (l.shadow)
    for (int y = 0; y < cov.height; ++y)
      for (int x = 0; x < cov.width; ++x)
        if (coverage(x, y) >= 16 && c.inside(x + sh.dx, y + sh.dy)) std::memset(c.at(x + sh.dx, y + sh.dy), 0, 3);
  const std::uint8_t channel[3] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour >> 16)};  // B, G, R
  for (int y = 0; y < cov.height; ++y)
    for (int x = 0; x < cov.width; ++x) {
      int a = coverage(x, y);
      std::uint8_t* p = c.at(x, y);
      // One zero byte is enough to go on, so a colour with a zero channel, such as 0xFF0000, is
      // also scaled at every covered pixel outside the shadow.
      if (a == 0 || (p[0] != 0 && p[1] != 0 && p[2] != 0)) continue;
      for (int k = 0; k < 3; ++k) p[k] = T[static_cast<std::size_t>(channel[k]) * 256 + a];
    }
  return c;
}

// Copies without clipping: the surface must have room for c.w columns from x0 and for c.h rows.
void put(DibSurface& s, int x0, const Canvas& c) {
  for (int y = 0; y < c.h; ++y)
    std::memcpy(s.row(y) + x0 * 3, c.px.data() + static_cast<std::size_t>(y) * c.w * 3, static_cast<std::size_t>(c.w) * 3);
}

}  // namespace

void make_text_sprite(Engine& e, int n, std::string_view text, int x, int y, const TextBoxLayout& layout_in,
                      const std::vector<std::uint32_t>& colours_in, bool shown) {
  Sprite* s = sprite(e, n);
  if (!s) return;
  // Must come before the position and picture change, because the old rectangle is worked out from
  // them.
  if (!s->tag.empty() && s->visible) mark_sprite_dirty(e, *s);
  s->x = x;
  s->y = y;
  TextBoxLayout l = capped(layout_in);
  std::vector<std::uint32_t> colours = colours_in;
  if (colours.empty()) colours.push_back(0xFFFFFF);
  if (colours.size() > kMaxTextColours) colours.resize(kMaxTextColours);

  TextCoverage cov;
  // Ten columns at pitch 24 give a width of 242. With three colours the picture is 2 * 242 * 3 =
  // 1452 wide, and cell 1 has its colours at column 484 and its mask at 726.
  cov.width = l.columns * l.pitch_x + 2;
  cov.height = l.rows * l.pitch_y + 2;
  // Coverage starts at zero, so without a render_box callback the sprite is made but wholly
  // transparent.
  cov.alpha.assign(static_cast<std::size_t>(cov.width) * cov.height, 0);
  if (e.graphics.screen.text.render_box) e.graphics.screen.text.render_box(e, l, text, cov);

  reset_image(s->image);
  const int cells = static_cast<int>(colours.size());
  // If the picture cannot be made, the sprite still gets its tag, cell count and visibility below.
  if (create_blank_image(s->image, 2 * cov.width * cells, cov.height)) {
    // The mask does not depend on the colour, so one serves all cells.
    Canvas mask = mask_pass(cov, l);
    for (int i = 0; i < cells; ++i) {
      put(s->image.surface, 2 * cov.width * i, colour_pass(cov, l, colours[static_cast<std::size_t>(i)]));
      put(s->image.surface, 2 * cov.width * i + cov.width, mask);
    }
  }
  ImageSlot& slot = s->image;
  slot.trans_mode = kAlpha;
  slot.cell_count = cells;
  slot.current_cell = 0;
  slot.interval = 16777215;
  // advance_cell leaves a slot in this mode alone, so the colour changes only when a cell is set
  // explicitly.
  slot.anim_mode = kAnimNone;
  slot.opacity = 255;
  slot.anim_epoch = now_ms(e);
  // The tag has to be in place before the rectangle is marked, since a layer tag left from before
  // would dirty the whole screen.
  s->tag = kTextSpriteTag;
  s->visible = shown ? 1 : 0;
  if (s->visible) mark_sprite_dirty(e, *s);
}

void rgb_gradation(ImageSlot& slot, std::uint32_t top, std::uint32_t bottom, std::uint32_t key, int mask) {
  DibSurface& s = slot.surface;
  if (!slot.has_bitmap() || s.bit_count != 24) return;
  const int cw = std::min(cell_width(slot), s.width);
  const std::uint8_t kb = static_cast<std::uint8_t>(key), kg = static_cast<std::uint8_t>(key >> 8),
                     kr = static_cast<std::uint8_t>(key >> 16);
  auto is_key = [&](const std::uint8_t* p) { return p[0] == kb && p[1] == kg && p[2] == kr; };
  auto row_has_key = [&](int y) {
    const std::uint8_t* p = s.row(y);
    for (int x = 0; x < cw; ++x, p += 3)
      if (is_key(p)) return true;
    return false;
  };
  // The key rows are found before any pixel changes. The gradient runs from the first to the last
  // of them, and rows between without a key pixel still take up a step.
  int first = -1, last = -1;
  for (int y = 0; y < s.height; ++y)
    if (row_has_key(y)) {
      if (first < 0) first = y;
      last = y;
    }
  if (first < 0) return;
  const int span = last - first;  // N - 1
  const auto m = static_cast<std::uint8_t>(std::clamp(mask, 0, 255));
  for (int i = 0; i <= span; ++i) {
    std::uint8_t px[3];
    for (int c = 0; c < 3; ++c) {
      // Each channel is interpolated separately, rounding down. From 0 to 255 over five rows (span
      // 4), row 1 gets 255 / 4 = 63 and row 4 gets exactly 255.
      std::int64_t t = (top >> (8 * c)) & 0xFF, b = (bottom >> (8 * c)) & 0xFF;
      // One row only: the top colour, not a division by zero.
      px[c] = static_cast<std::uint8_t>(span == 0 ? t : (t * (span - i) + b * i) / span);
    }
    std::uint8_t* row = s.row(first + i);
    for (int x = 0; x < cw; ++x) {
      std::uint8_t* p = row + x * 3;
      if (!is_key(p)) continue;
      p[0] = px[0], p[1] = px[1], p[2] = px[2];  // px is B, G, R
      if (x + cw < s.width) std::memset(row + (x + cw) * 3, m, 3);  // the mask half, inside the picture
    }
  }
}

}  // namespace zephel::graphics
