// Message boxes and questions drawn by the engine over the window buffer.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/engine.h"
#include "shell/panel.h"
#include "shell/ui.h"

namespace zephel::shell {

namespace {

// These become the result of panel::run, where 0 already means closed and a negative value means
// still running, so a button id must be above 0.
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
constexpr int kLineHeight = 16, kButtonW = 76, kButtonH = 22, kMargin = 14, kIcon = 32;

// Gives at least one line: empty text yields one empty line, and "a\n" yields "a" and an empty
// one. Searching by bytes works for CP932 because its trail bytes start at 0x40, above both
// line-end characters.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

struct ButtonSpec {
  int id;
  const char* label;
};

// The size is settled first, because the labels' width and the buttons' place depend on it. The
// caller still has to set the default and cancel buttons.
panel::Panel make_box(Engine& e, std::string_view title, std::string_view text, BoxIcon icon,
                      std::initializer_list<ButtonSpec> buttons) {
  panel::Panel p;
  p.title = std::string(title);
  int sw = e.graphics.window_buffer.width, sh = e.graphics.window_buffer.height;
  std::vector<std::string> lines = split_lines(text);
  // A report longer than the window keeps its first lines.
  int room = std::max(1, (sh - 22 - 2 * kMargin - kButtonH - 14) / kLineHeight);
  // With a buffer 480 high, room is (480 - 22 - 28 - 22 - 14) / 16 = 24 lines. The lower bound of
  // 1 keeps a line in a very low window.
  if (static_cast<int>(lines.size()) > room) lines.resize(static_cast<std::size_t>(room));
  int text_w = 0;
  for (const std::string& l : lines) text_w = std::max(text_w, ui::text_width(e, l));
  int text_x = kMargin + (icon != BoxIcon::None ? kIcon + 12 : 0);
  int text_h = static_cast<int>(lines.size()) * kLineHeight;
  int body_h = std::max(text_h, icon != BoxIcon::None ? kIcon : 0);
  // The gap of 8 lies between buttons, so the last one is taken off: two buttons need 2 * 84 - 8 =
  // 160.
  int buttons_w = static_cast<int>(buttons.size()) * (kButtonW + 8) - 8;
  // The 2 leaves room for the panel's border, and the 22 below for border and title bar.
  // std::clamp needs its bounds in order, so the buffer must be at least 182 wide.
  p.w = std::clamp(std::max(text_x + text_w + kMargin, buttons_w + 2 * kMargin), 180, sw - 2);
  p.h = std::min(kMargin + body_h + 14 + kButtonH + 10, sh - 22);
  if (icon != BoxIcon::None) {
    panel::Control c;
    c.kind = panel::Kind::Icon;
    c.icon = icon;
    c.r = {kMargin, kMargin, kIcon, kIcon};
    p.controls.push_back(c);
  }
  // Centres short text beside the icon: one line of 16 against an icon of 32 starts at 14 + 8 =
  // 22.
  int y = kMargin + (body_h - text_h) / 2;
  for (std::string& l : lines) {
    panel::Control c;
    c.kind = panel::Kind::Label;
    c.text = std::move(l);
    c.r = {text_x, y, p.w - text_x - 4, kLineHeight};
    p.controls.push_back(std::move(c));
    y += kLineHeight;
  }
  // Measured up from the bottom, so the buttons stay inside when the height was cut to the window.
  int bx = (p.w - buttons_w) / 2, by = p.h - kButtonH - 10;
  for (const ButtonSpec& b : buttons) {
    panel::Control c;
    c.kind = panel::Kind::Button;
    c.id = b.id;
    c.text = b.label;
    c.r = {bx, by, kButtonW, kButtonH};
    p.controls.push_back(std::move(c));
    bx += kButtonW + 8;
  }
  return p;
}

// Callers run this before they test can_draw, so the text is spoken and printed even when no box
// can appear.
void echo(Engine& e, std::string_view title, std::string_view text) {
  speak(e, text, true);
  std::string t = e.platform.to_utf8(title), body = e.platform.to_utf8(text);
  std::fprintf(stderr, "%s\n%s\n", t.c_str(), body.c_str());
  std::fflush(stderr);
}

// A box can be drawn once the window and its buffer exist.
bool can_draw(const Engine& e) {
  return e.shell.window_open && !e.graphics.window_buffer.bits.empty();
}

}  // namespace

void message_box(Engine& e, std::string_view title, std::string_view text, BoxIcon icon) {
  echo(e, title, text);
  if (!can_draw(e)) {
    e.platform.system_message_box(e.platform.to_utf8(title), e.platform.to_utf8(text));
    return;
  }
  panel::Panel p = make_box(e, title, text, icon, {{kIdOk, "OK"}});
  p.default_button = p.cancel_button = kIdOk;
  p.answer_when_input_used_up = kIdOk;  // the only answer there is
  panel::run(e, p);
}

// True for Yes alone: No, Escape, the close box and a window that cannot be drawn all give false.
// No answer is set for used-up input, so running out of it here ends the run.
bool question_box(Engine& e, std::string_view title, std::string_view text) {
  echo(e, title, text);
  if (!can_draw(e)) return false;
  panel::Panel p = make_box(e, title, text, BoxIcon::Question, {{kIdYes, "はい(Y)"}, {kIdNo, "いいえ(N)"}});
  p.default_button = kIdYes;
  p.cancel_button = kIdNo;
  return panel::run(e, p) == kIdYes;
}

bool ok_cancel_box(Engine& e, std::string_view title, std::string_view text) {
  echo(e, title, text);
  if (!can_draw(e)) return false;
  panel::Panel p = make_box(e, title, text, BoxIcon::None, {{kIdOk, "OK"}, {kIdCancel, "キャンセル"}});
  p.default_button = kIdOk;
  p.cancel_button = kIdCancel;
  return panel::run(e, p) == kIdOk;
}

// value is written just when OK ends the panel; on false the caller's number is untouched.
bool number_box(Engine& e, std::string_view title, std::int32_t& value) {
  if (!can_draw(e)) return false;
  panel::Panel p;
  p.title = std::string(title);
  p.w = 200;
  p.h = 80;
  panel::Control edit;
  edit.kind = panel::Kind::Edit;
  edit.id = 1001;
  edit.r = {12, 12, 176, 20};
  p.controls.push_back(edit);
  for (ButtonSpec b : {ButtonSpec{kIdOk, "OK"}, ButtonSpec{kIdCancel, "ｷｬﾝｾﾙ"}}) {
    panel::Control c;
    c.kind = panel::Kind::Button;
    c.id = b.id;
    c.text = b.label;
    // OK spans 20 to 96 and Cancel 104 to 180, which leaves 20 at each side of the 200 wide panel.
    c.r = {b.id == kIdOk ? 20 : 104, 46, kButtonW, kButtonH};
    p.controls.push_back(c);
  }
  p.default_button = kIdOk;
  p.cancel_button = kIdCancel;
  // The edit field is control 0, so typing works at once. Return still answers OK, since a focused
  // field passes it to the default button.
  p.focus = 0;
  if (panel::run(e, p) != kIdOk) return false;
  const std::string& t = p.controls[0].text;
  std::int32_t v = 0;
  // An empty field, a lone "-" and a number too large for 32 bits, such as 99999999999, all become
  // 0 and still count as answered.
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || t.empty()) v = 0;
  value = v;
  return true;
}

}  // namespace zephel::shell
