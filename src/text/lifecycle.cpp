#include "core/engine.h"

namespace zephel::text {

void init(Engine& e) {
  e.text.page_tag_mode = e.text.english_mode = e.text.zenkakko = false;
  e.text.linepage = e.text.linepage2 = false;
  e.text.font_face = e.text.pending_face = e.text.default_face = "ＭＳ ゴシック";
  GlyphState& g = e.text.glyphs;
  g.distance_set = false;
  g.shadow_dx = g.shadow_dy = 0;
  g.ruby_on = g.ruby_per_line = false;
  g.ruby_w = g.ruby_h = -1;
  g.ruby_face.clear();
  g.mojitype = 0;
  g.spfont = SpriteFont{};
}

void reset(Engine& e) { e.text.column = e.text.row = 0; }

}  // namespace zephel::text
