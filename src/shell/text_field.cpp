// The one-line field of `textfield`, laid over the game picture in the
// window buffer. It keeps the keyboard while it is up (Tab, Return and
// Escape end or clear it); pointer messages and accelerators still reach
// the window, and the animation tick runs so sprites move under it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "platform/font.h"
#include "shell/shell_internal.h"
#include "shell/ui.h"

namespace zephel::shell {

namespace {

struct Field {
  Engine& e;
  const TextFieldRequest& rq;
  platform::Rect r;         // cut to the screen
  std::string text;
  bool finished = false, by_tab = false;
  bool changed = true;
  int last_key = 0;

  platform::FontId font = platform::kNoFont;
  std::vector<std::uint8_t> coverage;  // the field's text, r.w x r.h

  // The field's font: the fixed-pitch face at the script's cell size.
  void open_font() {
    platform::FontSpec request;
    request.face = e.platform.to_utf8("ＭＳ ゴシック");
    request.height = std::clamp(rq.font_h, 1, 512);
    request.width = std::clamp(rq.font_w, 0, 512);
    font = platform::open_font(request);
  }

  // The text in the font, the end kept in view (automatic horizontal
  // scrolling), over the white field.
  void draw_in_font(graphics::DibSurface& s) {
    std::u32string cps = platform::utf8_to_code_points(e.platform.to_utf8(text));
    platform::FontMetrics fm = platform::font_metrics(font);
    int tw = fm.half_advance * static_cast<int>(text.size());  // fixed pitch: a byte is half a cell
    int x = 1;
    if (tw + 3 > r.w) x = r.w - 3 - tw;
    coverage.assign(static_cast<std::size_t>(r.w) * r.h, 0);
    platform::GrayCanvas canvas{coverage.data(), r.w, r.h, r.w};
    int y = std::max(0, (r.h - fm.ascent - fm.descent) / 2);
    platform::draw_text(font, cps, false, canvas, x, y);
    for (int row = 0; row < r.h; ++row) {
      std::uint8_t* p = s.row(r.y + row) + r.x * 3;
      const std::uint8_t* cov = coverage.data() + static_cast<std::size_t>(row) * r.w;
      for (int col = 0; col < r.w; ++col, p += 3) {
        int a = cov[col];
        if (a != 0) p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - a);  // black on white
      }
    }
    int caret = r.x + std::min(x + tw + 1, r.w - 2);
    ui::vline(s, caret, r.y + y, r.y + std::min(r.h - 1, y + fm.ascent + fm.descent - 1), ui::kText);
  }

  // Without the face: the engine's UI text at the field's height.
  void draw_in_ui_font(graphics::DibSurface& s) {
    int px = std::clamp(rq.font_h, 6, 256);
    int tw = ui::text_width(e, text, px);
    int x = r.x + 1;
    if (tw + 3 > r.w) x = r.x + r.w - 3 - tw;
    ui::text_in_row(e, s, x, r.y, r.h, text, ui::kText, r, px);
    ui::vline(s, std::min(x + tw + 1, r.x + r.w - 2), r.y + 1, r.y + r.h - 2, ui::kText);
  }

  void draw() {
    graphics::DibSurface& s = e.graphics.window_buffer;
    if (r.empty() || !s.valid()) return;
    ui::fill(s, r, ui::kWhite);
    if (font != platform::kNoFont) draw_in_font(s);
    else draw_in_ui_font(s);
    add_damage(r);
    changed = false;
  }

  void add_damage(const platform::Rect& a) {
    graphics::GraphicsState& g = e.graphics;
    if (!g.damaged || g.damage.empty()) {
      g.damage = a;
    } else {
      int x0 = std::min(g.damage.x, a.x), y0 = std::min(g.damage.y, a.y);
      int x1 = std::max(g.damage.x + g.damage.w, a.x + a.w), y1 = std::max(g.damage.y + g.damage.h, a.y + a.h);
      g.damage = {x0, y0, x1 - x0, y1 - y0};
    }
    g.damaged = true;
  }

  // The game picture back where the field was.
  void remove() {
    graphics::GraphicsState& g = e.graphics;
    graphics::DibSurface& w = g.window_buffer;
    if (r.empty() || !w.valid() || g.display.width != w.width || g.display.height != w.height) return;
    for (int y = r.y; y < r.y + r.h; ++y)
      std::memcpy(w.row(y) + r.x * 3, g.display.row(y) + r.x * 3, static_cast<std::size_t>(r.w) * 3);
    g.damage = {0, 0, w.width, w.height};
    g.damaged = true;
    graphics::present(e);
  }

  void key(int k) {
    using namespace platform::vk;
    last_key = k;
    if (k == kTab) {
      by_tab = true;
      finished = true;
    } else if (k == kReturn) {
      finished = true;
    } else if (k == kEscape) {
      if (text.empty()) finished = true;
      text.clear();
    } else if (k == kBack && !text.empty()) {
      std::size_t i = 0, last = 0;
      while (i < text.size()) {
        last = i;
        i += (core::is_sjis_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
      }
      text.resize(last);
    }
    changed = true;
  }

  void character(const core::Message& m) {
    if (m.text.empty() || static_cast<unsigned char>(m.text[0]) < 0x20 || m.text[0] == 0x7F) return;
    if (text.size() + m.text.size() > core::kMaxLiteral) return;  // what a string variable holds
    text += m.text;
    changed = true;
  }

  // One message: keys are the field's, the rest the window's.
  void handle(core::Message& m) {
    using K = core::MessageKind;
    translate_accelerator(m);
    bool system_key = (m.kind == K::KeyDown || m.kind == K::KeyUp) && m.alt;
    if (m.kind == K::KeyDown && !system_key) return key(m.key);
    if (m.kind == K::Char) return character(m);
    if (m.kind == K::KeyUp && !system_key) return;
    if (m.kind == K::ForeignChar) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(m.key));
      message_box(e, "文字列入力", std::string("この文字は入力できません（") + code + "）。");
      changed = true;
      return;
    }
    e.input.last_message = m;
    window_procedure(e, m);
    changed = true;  // the window may have redrawn under the field
  }
};

bool all_full_width(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); i += 2)
    if (!core::is_sjis_lead(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

platform::Rect cut_to_screen(const Engine& e, platform::Rect r) {
  const graphics::DibSurface& s = e.graphics.window_buffer;
  int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  int x1 = std::min(s.width, r.x + r.w), y1 = std::min(s.height, r.y + r.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

void text_field(Engine& e, const TextFieldRequest& rq, std::string& out, bool& left_by_tab) {
  Field f{e, rq, cut_to_screen(e, rq.r), rq.text};
  f.open_font();
  for (;;) {
    if (f.changed || e.graphics.damaged) f.draw();
    interaction::collect_events(e);
    core::Message m;
    if (e.messages.take(m)) {
      f.handle(m);
      if (!f.finished) continue;
      ui::drop_typed_char(e, f.last_key);
      if (rq.full_width && !all_full_width(f.text)) {
        message_box(e, "文字列入力", "全て全角文字で入力してください。");
        f.finished = false;  // a Tab before stays told in the result value
        f.changed = true;
        continue;
      }
      f.remove();
      out = f.text;
      left_by_tab = f.by_tab;
      return;
    }
    run_timer_if_due(e);
    interaction::animation_tick(e);
    interaction::idle(e, 1, true);
  }
}

}  // namespace zephel::shell
