#include "core/engine.h"

namespace zephel::text {

void init(Engine& e) {
  e.text.page_tag_mode = e.text.english_mode = e.text.zenkakko = false;
  e.text.linepage = e.text.linepage2 = false;
  e.text.font_face = e.text.pending_face = e.text.default_face = "ＭＳ ゴシック";
}

void reset(Engine& e) { e.text.column = e.text.row = 0; }

}  // namespace zephel::text
