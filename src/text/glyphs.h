// Private to text/: the pieces the glyph drawers share.
#pragma once

#include <string>
#include <string_view>

#include "text/glyph_kernels.h"
#include "text/text.h"

namespace zephel::text {

int clamp_glyph(int v);

// A font for cells of glyph_w x glyph_h drawn at three times the size
// (vertical fonts turn the sizes as the "@" faces do).
GlyphFont make_glyph_font(GlyphState& g, std::string face_utf8, int glyph_w, int glyph_h, bool bold,
                          bool vertical);

// The font of menu text drawn plainly (styles 1 and 2): the glyph size
// itself, and its coverage as the rasteriser gives it (no 3x filter).
GlyphFont make_plain_font(GlyphState& g, std::string face_utf8, int glyph_w, int glyph_h, bool bold);
const std::uint8_t* plain_cell_coverage(GlyphState& g, const GlyphFont& f, std::string_view cell);

// Gives the font its part of the glyph cache's key (after its desc changed).
void assign_font_key(GlyphState& g, GlyphFont& f);

struct RubyLayout {
  int step = 0, first = 0;
};
// Spacing along the line of `bytes` ruby bytes over a base whose half
// length is `half_base` (pixels). A one-byte ruby in vertical text counts
// as one character rather than dividing by zero.
RubyLayout ruby_layout(bool vertical, int bytes, int half_base, int rw, int rh);

// Grows a work picture to at least w x h (made anew, exactly that size).
void ensure_work(std::vector<std::uint8_t>& work, int& work_w, int& work_h, int w, int h);

// The filtered coverage of a cell (glyph_w x glyph_h), from the cache or
// drawn now; valid until the next cell is made. Ruby cells use the ruby work
// picture and are never drawn twice for bold.
const std::uint8_t* cell_coverage(GlyphState& g, const GlyphFont& f, std::string_view cell, bool ruby);

// The shadow rule of the window settings.
ShadowRule window_shadow(const Engine& e);

graphics::DibSurface& display_surface(Engine& e);
void ensure_text_layer(Engine& e);

}  // namespace zephel::text
