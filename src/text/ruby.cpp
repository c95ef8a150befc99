// Ruby: small characters spread over (or beside) their base.
#include <algorithm>

#include "core/engine.h"
#include "text/glyphs.h"

namespace zephel::text {

// Returns the offset of the first ruby character and the step to the next. With half_base 65, 4
// bytes and a 13 by 13 ruby cell, horizontal text gets step 130 / 5 = 26 and first (26 - 13) / 2 =
// 6; vertical text gets step 65 / 2 / 2 = 16 and first 1.
RubyLayout ruby_layout(bool vertical, int bytes, int half_base, int rw, int rh) {
  RubyLayout l;
  long long h = half_base;
  if (!vertical) {
    l.step = static_cast<int>((2 * h) / (bytes + 1));
    l.first = l.step > rw ? (l.step - rw) / 2 : 0;
  } else {
    int chars = std::max(bytes / 2, 1);
    l.step = static_cast<int>((h / chars) / 2);
    // Vertical ruby never steps by less than its own height, so long ruby runs past its base
    // instead of overlapping. The horizontal branch has no such floor.
    if (l.step < rh) l.step = rh;
    l.first = l.step > rh ? (l.step - rh) / 2 : 0;
  }
  return l;
}

void draw_ruby(Engine& e, int x, int y, std::string_view ruby, bool record, std::uint32_t rgb,
               int half_base) {
  GlyphState& g = e.text.glyphs;
  const WindowSettings& w = e.text.window;
  int gw = clamp_glyph(w.glyph_w), gh = clamp_glyph(w.glyph_h);
  int rw = clamp_glyph(g.ruby_w == -1 ? gw / 2 : g.ruby_w);
  int rh = clamp_glyph(g.ruby_h == -1 ? gh / 2 : g.ruby_h);
  const std::string& face = g.ruby_face.empty() ? e.text.font_face : g.ruby_face;
  GlyphFont f = make_glyph_font(g, e.platform.to_utf8(face), rw, rh, true, false);
  if (e.text.vertical) {
    // Ruby keeps its horizontal proportions and is turned by the "@" face.
    f.desc.vertical = f.vertical = true;
    // The key identifies desc in the glyph cache, and desc has just changed, so it needs a key of
    // its own.
    assign_font_key(g, f);
  }
  ensure_work(g.ruby_work, g.ruby_work_w, g.ruby_work_h, 3 * rw, 3 * rh);
  if (e.text.vertical) x += gw;
  else y -= rh;
  int bytes = static_cast<int>(std::min<std::size_t>(ruby.size(), 4096));
  RubyLayout l = ruby_layout(e.text.vertical, bytes, half_base, rw, rh);
  ensure_text_layer(e);
  Rgb colour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
             static_cast<std::uint8_t>(rgb)};
  // Only whole byte pairs are drawn: with 5 bytes, k stops after 1 and the last byte is left out.
  for (int k = 0; 2 * k + 1 < bytes; ++k) {
    const std::uint8_t* cov = cell_coverage(g, f, ruby.substr(2 * static_cast<std::size_t>(k), 2), true);
    long long off = l.first + static_cast<long long>(k) * l.step;
    int cx = e.text.vertical ? x : static_cast<int>(std::clamp<long long>(x + off, -65536, 65536));
    int cy = e.text.vertical ? static_cast<int>(std::clamp<long long>(y + off, -65536, 65536)) : y;
    if (g.trace) g.trace->push_back({cx, cy, std::string(ruby.substr(2 * static_cast<std::size_t>(k), 2)), rgb, true});
    blend_ruby(display_surface(e), record ? &g.layer : nullptr, cx, cy, cov, f.glyph_w, f.glyph_h, colour,
               w.shadow);
  }
}

}  // namespace zephel::text
