// The image-tag parser. Every step looks at the end of the tag first: a
// malformed tag stops at its end with an error, never past it.
#include "graphics/image_tag.h"

#include <algorithm>
#include <climits>

#include "graphics/surface.h"

namespace zephel::graphics {

namespace {

struct Cursor {
  std::string_view s;
  std::size_t i = 0;

  bool end() const { return i >= s.size(); }
  char peek() const { return end() ? '\0' : s[i]; }
  char get() { return end() ? '\0' : s[i++]; }
  bool take(char c) {
    if (peek() != c || end()) return false;
    ++i;
    return true;
  }
  void blanks() {
    while (!end() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  // A decimal number with an optional sign, saturated; 0 when no digit.
  int number() {
    blanks();
    bool minus = false;
    if (peek() == '-' || peek() == '+') minus = get() == '-';
    long long v = 0;
    while (!end() && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i++] - '0');
      if (v > INT_MAX) v = INT_MAX;
    }
    return static_cast<int>(minus ? -v : v);
  }
  // Up to six hexadecimal digits as 0xRRGGBB.
  std::uint32_t hex6() {
    std::uint32_t v = 0;
    int n = 0;
    for (; n < 6 && !end(); ++n) {
      const char c = s[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) break;
      v = v << 4 | static_cast<std::uint32_t>(d);
      ++i;
    }
    return v << (4 * (6 - n));
  }
};

bool fail(ParsedTag& t, TagError e) {
  t.error = e;
  return false;
}

// `<` items `>`: `b N`, `rgb R,G,B`, separated by blanks or commas.
bool parse_adjustment(Cursor& c, ParsedTag& t) {
  for (;;) {
    while (!c.end() && (c.peek() == ' ' || c.peek() == '\t' || c.peek() == ',')) c.get();
    const char ch = c.get();
    if (ch == '>') return true;
    if (ch == 'b' || ch == 'B') {
      t.has_brightness = true;
      t.brightness = c.number();
    } else if (ch == 'r' || ch == 'R') {
      const char g = c.get(), b = c.get();
      if ((g != 'g' && g != 'G') || (b != 'b' && b != 'B')) return fail(t, TagError::Syntax);
      t.has_factors = true;
      t.factor_r = c.number();
      c.blanks();
      if (!c.take(',')) return fail(t, TagError::Syntax);
      t.factor_g = c.number();
      c.blanks();
      if (!c.take(',')) return fail(t, TagError::Syntax);
      t.factor_b = c.number();
    } else {
      return fail(t, TagError::Syntax);  // the end of the tag included
    }
  }
}

// Moves to the next `,` of a cell part; stops on `;` (left in place) and
// fails at the end of the tag.
bool to_comma(Cursor& c, ParsedTag& t, bool& semicolon) {
  semicolon = false;
  while (!c.end()) {
    if (c.peek() == ';') {
      semicolon = true;
      return true;
    }
    if (c.get() == ',') return true;
  }
  return fail(t, TagError::Syntax);
}

// `/count[,interval[,mode]]`, the `/` already read.
bool parse_cells(Cursor& c, ParsedTag& t) {
  t.cells = c.number();
  if (t.cells < 1) return fail(t, TagError::Syntax);
  c.blanks();
  bool semicolon = false;
  if (!to_comma(c, t, semicolon)) return false;
  if (semicolon) {  // a count alone: no animation
    t.interval = kNeverAdvance;
    t.anim_mode = kAnimNone;
    return true;
  }
  c.blanks();
  if (c.take('<')) {
    // One time per cell, each followed by one separator, the last by `>`.
    t.cell_intervals.clear();
    for (int k = 0; k < t.cells; ++k) {
      t.cell_intervals.push_back(std::max(c.number(), 0));
      if (c.end()) return fail(t, TagError::Syntax);
      const char sep = c.get();
      if (k == t.cells - 1 && sep != '>') return fail(t, TagError::Syntax);
    }
    t.interval = -1;
  } else {
    // -1 is how the slot says "per-cell times"; a written time below 0
    // would send the animation to a table that does not exist.
    t.interval = std::max(c.number(), 0);
  }
  if (!to_comma(c, t, semicolon)) return false;
  if (semicolon) return true;
  t.anim_mode = c.number();
  if (t.anim_mode == kAnimNone) t.interval = kNeverAdvance;
  return true;
}

// `/W,H,P[,T];` then 1..11 colours, then the text or `$N`.
bool parse_string_image(Cursor& c, ParsedTag& t) {
  StringImageSpec& s = t.string_spec;
  if (c.take('/')) {
    s.has_size = true;
    s.glyph_width = c.number();
    if (!c.take(',')) return fail(t, TagError::Syntax);
    s.glyph_height = c.number();
    if (!c.take(',')) return fail(t, TagError::Syntax);
    s.extra_pitch = c.number();
    if (c.take(',')) s.style = c.number();
    if (!c.take(';')) return fail(t, TagError::Syntax);
  }
  while (static_cast<int>(s.colours.size()) < kMaxStringColours && c.take('#')) s.colours.push_back(c.hex6());
  if (s.colours.empty()) return fail(t, TagError::StringColour);
  s.text = std::string(c.s.substr(c.i));
  if (s.text.size() >= 2 && s.text[0] == '$' && s.text[1] >= '0' && s.text[1] <= '9') {
    Cursor v{s.text, 1};
    s.variable = v.number();
  }
  return true;
}

// `:` blanks, the mode character, then everything up to `;`.
bool parse_options(Cursor& c, ParsedTag& t) {
  c.blanks();
  const char m = c.peek();
  switch (m) {
    case 'l': c.get(); t.has_mode = true; t.mode = kLeftUp; break;
    case 'a': c.get(); t.has_mode = true; t.mode = kAlpha; break;
    case 'c': c.get(); t.has_mode = true; t.mode = kCopy; break;
    case 'r': c.get(); t.has_mode = true; t.mode = kRightUp; break;
    case '#': {
      c.get();
      const std::uint32_t rgb = c.hex6();
      t.has_mode = true;
      t.mode = kSelect;
      t.key_red = static_cast<int>(rgb >> 16);
      t.key_green = static_cast<int>(rgb >> 8 & 0xFF);
      t.key_blue = static_cast<int>(rgb & 0xFF);
      break;
    }
    case '!': c.get(); t.has_mode = true; t.mode = kSelect; t.key_index = c.number(); break;
    case 'm':
      c.get();
      t.has_mode = true;
      t.mode = kCopy;
      t.mask = true;
      while (!c.end() && c.peek() != '/' && c.peek() != ';') t.mask_name.push_back(c.get());
      break;
    case 's':
      c.get();
      t.has_mode = true;
      t.mode = kAlpha;
      t.string_image = true;
      return parse_string_image(c, t);
    case '/': case ';': case '\0': break;  // no mode character
    default: c.get(); break;  // unknown: skipped, the default mode stays
  }
  for (;;) {
    if (c.end()) return fail(t, TagError::Syntax);  // no `;` before the end
    const char ch = c.get();
    if (ch == ';') return true;
    if (ch == '/' && !parse_cells(c, t)) return false;
  }
}

// `>W,H,#rrggbb...` (the `>` already read).
bool parse_stripes(Cursor& c, ParsedTag& t) {
  t.stripes = true;
  t.error_in_source = true;
  t.stripe_width = c.number();
  if (!c.take(',')) return fail(t, TagError::Stripes);
  t.stripe_height = c.number();
  if (!c.take(',')) return fail(t, TagError::Stripes);
  if (c.peek() != '#') return fail(t, TagError::Stripes);
  while (c.take('#')) {
    if (static_cast<int>(t.stripe_colours.size()) == kMaxStripes) return fail(t, TagError::TooManyStripes);
    t.stripe_colours.push_back(c.hex6());
  }
  t.error_in_source = false;
  return true;
}

}  // namespace

ParsedTag parse_image_tag(std::string_view tag) {
  ParsedTag t;
  if (tag.size() > kMaxTag) {
    t.error = TagError::Syntax;
    return t;
  }
  Cursor c{tag};
  if (c.peek() == '*') {
    t.placeholder = true;
    return t;
  }
  if (c.take('<') && !parse_adjustment(c, t)) return t;
  if (c.take(':')) {
    if (!parse_options(c, t)) return t;
    if (t.string_image) return t;
  }
  t.source = std::string(tag.substr(c.i));
  Cursor src{t.source};
  if (src.take('>')) parse_stripes(src, t);
  return t;
}

}  // namespace zephel::graphics
