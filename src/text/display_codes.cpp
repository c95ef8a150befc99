// The inline codes of a text line: waits and speeds (!), colours (#, &),
// assignments ({}), ruby groups and text buttons.
#include <algorithm>
#include <limits>

#include "core/engine.h"
#include "core/error.h"
#include "core/sjis.h"
#include "text/display_internal.h"
#include "text/text_bytes.h"
#include "text/window.h"

namespace zephel::text {

namespace {

// Handles the inline codes that `Display::run` finds in a line. Each handler starts with `i` on
// the code's own byte and leaves it on the first byte to be read next. Ruby takes three calls,
// open, separator and close, linked by `zone`, `base_start` and `extra`, while the base characters
// between them are drawn as ordinary cells. A text button is likewise opened, drawn as cells in
// the link colour, and stored when its `>` comes.
constexpr std::size_t kMaxButtonText = 255;
constexpr std::size_t kMaxRubyText = 99;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A byte that is no hex digit counts as 0 instead of raising an error.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void set_colour(Engine& e, std::uint32_t rgb) {
  e.text.colour_r = static_cast<std::uint8_t>(rgb >> 16);
  e.text.colour_g = static_cast<std::uint8_t>(rgb >> 8);
  e.text.colour_b = static_cast<std::uint8_t>(rgb);
}

}  // namespace

// Moves `k` past the digits. With none there it returns 0 and leaves `k` alone, which is how
// `assignment` notices a missing value.
std::int32_t Display::digits(std::size_t& k) const {
  // Numbers saturate rather than wrap: a long run of digits is the largest wait.
  std::int64_t v = 0;
  while (is_digit(at(k))) {
    v = std::min<std::int64_t>(v * 10 + (at(k) - '0'), std::numeric_limits<std::int32_t>::max());
    ++k;
  }
  return static_cast<std::int32_t>(v);
}

void Display::bang() {
  char code = at(i + 1);
  if (code == 'w' || code == 'd') {
    std::size_t k = i + 2;
    // `!w` without digits gives a wait of 0.
    std::int32_t ms = digits(k);
    i = k;
    interaction::timed_wait(e, static_cast<std::uint32_t>(ms), code == 'd');
    return;
  }
  if (code == 's') {
    // Tested before the digits; otherwise `!sd` would be read as `!s` without a number and set the
    // speed to 0.
    if (at(i + 2) == 'd') {
      e.text.text_speed = e.text.slider_menu ? e.text.default_speed[0] : -1;
      i += 3;
      return;
    }
    std::size_t k = i + 2;
    e.text.text_speed = digits(k);
    i = k;
    return;
  }
  ++i;  // any other byte after `!`: the `!` is dropped
}

void Display::hash_colour() {
  // Six hex digits; a line that ends before them ends the code there.
  for (std::size_t k = 1; k <= 6; ++k) {
    if (at(i + k) == '\0') {
      i += k;
      return;
    }
  }
  std::uint32_t rgb = 0;
  // Safe to read all six, since the loop above has made sure that the line does not end among
  // them.
  for (std::size_t k = 1; k <= 6; ++k) rgb = rgb * 16 + static_cast<std::uint32_t>(hex_value(at(i + k)));
  set_colour(e, rgb);
  i += 7;
}

void Display::palette_colour() {
  std::size_t k = i + 1;
  // `&` without digits selects entry 0.
  std::int32_t n = digits(k);
  i = k;
  // A number outside the palette keeps the colour.
  if (n >= 0 && n <= 255) set_colour(e, e.text.palette[n]);
}

void Display::assignment() {
  auto bad = [&] { core::report_error(e, "エラー", "表示文中の{}の指定が間違っています。"); };
  auto skip_space = [&] {
    while (at(i) == ' ' || at(i) == '\t' || at(i) == '\n' || at(i) == '\r') ++i;
  };
  ++i;  // '{'
  // One assignment per pass, stored at once, so values set before a faulty entry have already been
  // written.
  for (;;) {
    skip_space();
    char c = at(i);
    if (c == '}') {
      ++i;
      return;
    }
    if (c != '%' && c != '$') bad();
    ++i;
    std::size_t k = i;
    std::int64_t n = 0;
    bool any = false;
    while (is_digit(at(k))) {
      // Capped far above 4095, so an endless run of digits cannot overflow and is still rejected
      // as out of range.
      n = std::min<std::int64_t>(n * 10 + (at(k) - '0'), 1LL << 40);
      ++k;
      any = true;
    }
    i = k;
    if (!any || at(i) != ',') bad();
    ++i;
    if (c == '%') {
      if (n > 4095) core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
      bool negative = at(i) == '-';
      if (negative) ++i;
      std::size_t v0 = i;
      std::int32_t v = digits(i);
      if (i == v0) bad();
      // Negating cannot overflow, because `digits` stops at 2147483647.
      e.vars.num[static_cast<std::size_t>(n)] = negative ? -v : v;
    } else {
      if (n > 4095) core::report_error(e, "エラー", "文字列変数番号が範囲外です。");
      std::string text;
      while (at(i) != ',' && at(i) != '}' && at(i) != '\0') {
        // Steps over whole characters, since the second byte of one may equal `}` and must not end
        // the text.
        std::size_t len = core::is_sjis_lead(static_cast<unsigned char>(at(i))) && at(i + 1) != '\0' ? 2 : 1;
        text.append(line.substr(i, len));
        i += len;
      }
      e.vars.str[static_cast<std::size_t>(n)] = std::move(text);
    }
    skip_space();
    // A comma may stand before the closing bracket: in `{%1,5,}` the next pass meets `}` and
    // returns.
    if (at(i) == ',') ++i;
    else if (at(i) != '}') bad();
  }
}

// ---------------------------------------------------------------- ruby

void Display::ruby_open() {
  TextState& t = e.text;
  history_record(e, "(");
  // These searches have no end test; they rely on `ruby_group_follows` having found both marks.
  std::size_t slash = i + 1, close = 0;
  while (at(slash) != '/') slash += core::is_sjis_lead(static_cast<unsigned char>(at(slash))) ? 2 : 1;
  close = slash + 1;
  while (at(close) != ')') close += core::is_sjis_lead(static_cast<unsigned char>(at(close))) ? 2 : 1;
  // Lengths in cells, two bytes each: a base of 4 bytes gives 2 and a ruby of 12 bytes gives 6.
  long long nb = static_cast<long long>(slash - i - 1) / 2, nr = static_cast<long long>(close - slash - 1) / 2;
  extra = 0;
  if (!grid.vertical) {
    long long w = nr * ruby_w, line_end = grid.x + static_cast<long long>(grid.columns) * grid.pitch_x;
    // The ruby fits over its base, so the group needs room for the base and one more cell; without
    // it the line wraps first, which keeps the group in one piece.
    if (w <= nb * grid.pitch_x) {
      if (line_end <= pos.x + (nb + 1) * grid.pitch_x) {
        wrap_line(e);
        pos = after_wrap(grid, t.column, t.row);
      }
    } else {
      if (line_end <= pos.x + w + grid.pitch_x) {
        wrap_line(e);
        pos = after_wrap(grid, t.column, t.row);
      }
      // The ruby is wider than its base. With 6 ruby cells of 12, 2 base cells and glyph width 24,
      // `extra` is 72 - 48 = 24.
      extra = sat(w - nb * grid.glyph_w);
    }
    // Kept before the shift: the ruby starts here, while the base moves in by half of `extra`, 12
    // in that example. `ruby_close` adds the other half.
    base_start = pos;
    pos.x = sat(static_cast<long long>(pos.x) + extra / 2);
  } else {
    long long h = nr * ruby_h;
    if (h > nb * grid.pitch_y) extra = sat(h - nb * grid.glyph_h);
    base_start = pos;
    pos.y = sat(static_cast<long long>(pos.y) + extra / 2);
  }
  open_index = i;
  zone = Zone::Base;
  ++i;
}

void Display::ruby_separator() {
  history_record(e, "/");
  // Counts bytes from the `(`, so the bracket adds half a cell: 4 base bytes, pitch 26 and `extra`
  // 24 give 5 * 26 / 2 + 24 = 89.
  half_base = sat(static_cast<long long>(i - open_index) * grid.pitch_x / 2 + extra);
  zone = Zone::Ruby;
  ruby_start = i + 1;
  ++i;
}

void Display::ruby_close() {
  TextState& t = e.text;
  history_record(e, ")");
  std::string ruby_text = truncate_chars(line.substr(ruby_start, i - ruby_start), kMaxRubyText);
  // Counts whole cells' worth of `extra` as columns: with pitch 26, 60 adds two and 24 adds none.
  if (grid.pitch_x != 0) t.column = sat(t.column + static_cast<long long>(extra) / grid.pitch_x);
  if (grid.vertical) pos.y = sat(static_cast<long long>(pos.y) + extra / 2);
  else pos.x = sat(static_cast<long long>(pos.x) + extra / 2);
  extra = 0;
  zone = Zone::None;
  ++i;
  std::uint32_t rgb = static_cast<std::uint32_t>(t.colour_r) << 16 | static_cast<std::uint32_t>(t.colour_g) << 8 |
                      t.colour_b;
  draw_ruby(e, base_start.x, base_start.y, ruby_text, true, rgb, half_base);
  // In instant mode nothing is shown here; the window area is shown when the line ends.
  if (!instant) {
    int rw = ruby_w, rh = ruby_h;
    if (grid.vertical)
      show_area(e, base_start.x + grid.glyph_w, base_start.y, base_start.x + grid.glyph_w + rw,
                pos.y + rh);
    else
      show_area(e, base_start.x, base_start.y - rh, pos.x + rw, base_start.y);
  }
}

// ---------------------------------------------------------------- text buttons

void Display::button_open() {
  TextState& t = e.text;
  std::size_t k = i + 1;
  TextButton b;
  if (is_digit(at(k))) {
    b.number = digits(k);
    t.next_button = b.number;
  } else {
    // -2000 marks that no number has been used yet, so counting starts from the value of
    // textbtnstart and goes up by one per button.
    if (t.next_button == -2000) t.next_button = t.first_button;
    b.number = t.next_button;
    t.next_button = sat(static_cast<long long>(b.number) + 1);
  }
  b.x = pos.x;
  b.y = pos.y;
  std::string text;
  // Copies in the same two-byte steps as `cell`, looking for `>` at the start of each pair. The
  // text is just collected here; `run` draws it afterwards.
  for (std::size_t j = k; at(j) != '>' && at(j) != '\0'; j += 2) {
    text.push_back(at(j));
    if (at(j + 1) == '\0') break;
    text.push_back(at(j + 1));
  }
  b.text = truncate_chars(text, kMaxButtonText);
  pending_button = std::move(b);
  button = 1;
  // Saved once, so a second `<` before the `>` does not store the link colour as the one to return
  // to.
  if (!colour_saved) {
    saved_colour[0] = t.colour_r;
    saved_colour[1] = t.colour_g;
    saved_colour[2] = t.colour_b;
    colour_saved = true;
  }
  set_colour(e, t.link_colour);
  i = k;
}

void Display::button_close() {
  TextState& t = e.text;
  ++i;
  // A `>` without an open button is skipped and has no other effect.
  if (button < 0) return;
  TextButton& b = pending_button;
  // The last pixel of the button, one left of the next cell.
  long long right = static_cast<long long>(pos.x) - 1;
  // A button that ended a line reaches to the end of that line.
  if (right < grid.x) right = grid.x + static_cast<long long>(grid.columns) * grid.pitch_x - 1;
  b.right_x = sat(right);
  b.ext.clear();
  // The page keeps at most 100 buttons; more are drawn but not kept.
  if (t.buttons.size() < kMaxTextButtons) t.buttons.push_back(std::move(b));
  // Marks the button as closed, since its contents may have been moved into the page's list.
  button = -1;
  if (colour_saved) {
    // Brings back the colour from before the `<`, which also undoes a colour code used inside the
    // button.
    t.colour_r = saved_colour[0];
    t.colour_g = saved_colour[1];
    t.colour_b = saved_colour[2];
    colour_saved = false;
  }
}

}  // namespace zephel::text
