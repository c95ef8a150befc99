// The text-input dialog of `input`, `inputstr` and `inputnum`: a prompt, an
// edit field and the button "決定", drawn by the engine like the other
// panels. The entry is checked when the button is pressed; a refused entry
// keeps the dialog open.
#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "shell/panel.h"
#include "shell/shell_internal.h"

namespace zephel::shell {

namespace {

constexpr int kIdButton = 1000, kIdEdit = 1001, kIdPrompt = 1002;
constexpr int kTitleRows = 20;  // the panel's title bar, outside its client area

// Points to pixels at the 96 pixels per inch the engine draws for.
int points_to_px(std::int32_t pt) {
  return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(pt) * 96 / 72, 0, 1 << 16));
}

panel::Control control(panel::Kind kind, int id, platform::Rect r, std::string text = {}) {
  panel::Control c;
  c.kind = kind;
  c.id = id;
  c.r = r;
  c.text = std::move(text);
  return c;
}

panel::Panel make_dialog(Engine& e, const TextInputRequest& rq) {
  using resources::dlu_x, resources::dlu_y;
  panel::Panel p;
  p.title = rq.max_length == -1 ? "数値入力" : "文字列入力";
  p.w = dlu_x(227);
  p.h = dlu_y(53);
  platform::Rect edit{dlu_x(7), dlu_y(26), dlu_x(153), dlu_y(17)};
  platform::Rect button{dlu_x(180), dlu_y(25), dlu_x(40), dlu_y(20)};
  if (rq.sized) {
    int sw = e.graphics.window_buffer.width, sh = e.graphics.window_buffer.height;
    p.w = std::clamp(points_to_px(rq.dialog_w), 80, std::max(80, sw - 2));
    p.h = std::clamp(points_to_px(rq.dialog_h) - kTitleRows, 40, std::max(40, sh - kTitleRows - 2));
    edit.w = std::clamp(points_to_px(rq.field_w), 8, p.w);
    edit.h = std::clamp(points_to_px(rq.field_h), 8, p.h);
    button = {p.w - points_to_px(20) - button.w, edit.y, button.w, edit.h};
  }
  p.controls.push_back(control(panel::Kind::Label, kIdPrompt, {dlu_x(7), dlu_y(7), dlu_x(213), dlu_y(13)}, rq.prompt));
  panel::Control field = control(panel::Kind::Edit, kIdEdit, edit, rq.default_text);
  field.free_text = true;
  field.max_bytes = core::kMaxLiteral;  // what a string variable can hold
  p.controls.push_back(std::move(field));
  p.controls.push_back(control(panel::Kind::Button, kIdButton, button, "決定"));
  p.default_button = kIdButton;
  p.cancel_button = panel::kClosed;
  p.focus = 1;
  p.close_box = false;
  return p;
}

bool all_full_width(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); i += 2)
    if (!core::is_sjis_lead(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

bool signed_digits(std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    bool ok = (t[i] >= '0' && t[i] <= '9') || (i == 0 && t[i] == '-');
    if (!ok) return false;
  }
  return true;
}

// The box that refuses an entry, or null when the entry is accepted.
const char* refusal(const TextInputRequest& rq, std::string_view t) {
  if (rq.max_length == -1) return signed_digits(t) ? nullptr : "数値を入力してください。";
  if (t.empty()) return "文字列を入力してください。";
  if (static_cast<std::int64_t>(t.size()) > rq.max_length) return "文字列が長すぎます。";
  if (rq.full_width && !all_full_width(t)) return "全て全角文字で入力してください。";
  return nullptr;
}

}  // namespace

std::string text_input_dialog(Engine& e, const TextInputRequest& rq) {
  panel::Panel p = make_dialog(e, rq);
  {
    std::string title = e.platform.to_utf8(p.title), prompt = e.platform.to_utf8(rq.prompt);
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), prompt.c_str());
    std::fflush(stderr);
  }
  for (;;) {
    int answer = panel::run(e, p);
    const std::string& typed = panel::find(p, kIdEdit)->text;
    if (answer == panel::kRefusedChar) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(p.refused_char));
      message_box(e, p.title, std::string("この文字は入力できません（") + code + "）。");
    } else if (answer == kIdButton) {
      if (const char* why = refusal(rq, typed)) message_box(e, p.title, why);
      else return typed;
    } else if (!rq.default_text.empty()) {
      return rq.default_text;  // Escape: back to the default
    }
    // Escape without a default is ignored: only an accepted entry ends it.
  }
}

}  // namespace zephel::shell
