// Extended-button strings ("C1-3 P5,2 M4,10,20 S0,(se.wav)"): small
// programs over the sprite table and the sound channels, run when a button
// becomes hovered. Showing the change is the caller's.
#include <algorithm>
#include <climits>

#include "core/engine.h"
#include "core/error.h"
#include "core/sjis.h"
#include "interaction/buttons_internal.h"

namespace zephel::interaction {

namespace {

constexpr int kMaxDigits = 18;
constexpr std::size_t kMaxFileName = 255;

struct ExReader {
  Engine& e;
  std::string_view s;
  std::size_t at = 0;

  [[noreturn]] void bad() {
    core::report_error(e, "エラー", "拡張ボタン指定が間違っています：" + std::string(s));
  }
  char peek() const { return at < s.size() ? s[at] : '\0'; }
  void blanks() {
    while (peek() == ' ' || peek() == '\t') ++at;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  void need(char c) {
    if (!take(c)) bad();
  }
  // An unsigned decimal number of at most 18 digits.
  std::int64_t number() {
    if (peek() < '0' || peek() > '9') bad();
    std::int64_t v = 0;
    std::string digits;
    while (peek() >= '0' && peek() <= '9') {
      digits.push_back(peek());
      if (static_cast<int>(digits.size()) > kMaxDigits)
        core::report_error(e, "構文エラー", "数字が長すぎます。:" + digits);
      v = v * 10 + (peek() - '0');
      ++at;
    }
    return v;
  }
  // A sprite number: outside the table it cannot name a sprite.
  int sprite() {
    std::int64_t n = number();
    if (n > 999) bad();
    return static_cast<int>(n);
  }
  int clamped() { return static_cast<int>(std::min<std::int64_t>(number(), INT_MAX)); }
};

void hide_items(ExReader& r) {
  int n = r.sprite();
  if (!r.take('-')) return sprite_hide(r.e, n);
  int m = r.sprite();
  if (m < n) r.bad();
  for (int i = n; i <= m; ++i) sprite_hide(r.e, i);
}

void sound_item(ExReader& r) {
  int channel = r.clamped();
  r.need(',');
  r.need('(');
  std::size_t close = r.s.find(')', r.at);
  if (close == std::string_view::npos || close - r.at > kMaxFileName) r.bad();
  // A quote cannot be in a file name, and would end the name given to dwave.
  if (r.s.substr(r.at, close - r.at).find('"') != std::string_view::npos) r.bad();
  std::string file(r.s.substr(r.at, close - r.at));
  r.at = close + 1;
  if (file.empty()) {
    stop_channel(r.e, channel);
  } else {
    play_channel(r.e, channel, file);
  }
}

}  // namespace

void run_extended_string(Engine& e, std::string_view s) {
  ExReader r{e, s};
  for (;;) {
    r.blanks();
    char c = core::ascii_lower(r.peek());
    if (c == '\0') return;
    ++r.at;
    switch (c) {
      case 'c':  // Cn or Cn-m: hide
        hide_items(r);
        break;
      case 'p': {  // Pn or Pn,c: show at a cell
        int n = r.sprite();
        int cell = r.take(',') ? r.clamped() : 0;
        sprite_show_cell(e, n, cell);
        break;
      }
      case 'm': {  // Mn,x,y: show and move
        int n = r.sprite();
        r.need(',');
        int x = r.clamped();
        r.need(',');
        int y = r.clamped();
        sprite_move(e, n, x, y);
        break;
      }
      case 's':  // Sch,(file): play once on a channel; () stops it
        sound_item(r);
        break;
      default:
        r.bad();
    }
  }
}

std::size_t wrapped_split(std::string_view text, int right_x, int origin_x, int pitch_x) {
  if (pitch_x <= 0) return text.size();
  long tail = static_cast<long>(right_x - origin_x + 1) / pitch_x * 2;
  tail = std::clamp<long>(tail, 0, static_cast<long>(text.size()));
  std::size_t split = text.size() - static_cast<std::size_t>(tail);
  // Never between the two bytes of one character.
  std::size_t i = 0;
  while (i < split) {
    std::size_t n = core::is_sjis_lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + n > split) break;
    i += n;
  }
  return i;
}

}  // namespace zephel::interaction
