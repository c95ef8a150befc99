// Grid positions and the line-break look-ahead. All products are taken in 64
// bits and held to the 32-bit range, so absurd settings give absurd but
// defined positions (the drawing step reports cells outside the window).
#include "text/layout.h"

#include <algorithm>
#include <limits>

#include "core/sjis.h"

namespace zephel::text {

namespace {

// Each unit adds at most one character, so the array of this size can't overflow.
constexpr std::size_t kLookAheadUnits = 128;

int clamp32(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

bool lead(unsigned char c) { return core::is_sjis_lead(c); }

Char2 pair(std::string_view s, std::size_t i) {
  return static_cast<Char2>(static_cast<unsigned char>(s[i]) << 8 | static_cast<unsigned char>(s[i + 1]));
}

}  // namespace

// Steps by whole pairs, so the second half of one character and the first half of the next never
// match. An odd last byte is ignored.
bool char_in_set(std::string_view set, Char2 c) {
  for (std::size_t i = 0; i + 1 < set.size(); i += 2)
    if (pair(set, i) == c) return true;
  return false;
}

LookAhead look_ahead(std::string_view line, std::size_t from, const Kinsoku& rules, bool english) {
  LookAhead out;
  Char2 collected[kLookAheadUnits];
  std::size_t count = 0;
  enum { Plain, Base, Ruby } zone = Plain;
  // Stays 0 when no no-line-end characters are set; ruby bases then count as themselves.
  Char2 binder = rules.no_end.size() >= 2 ? pair(rules.no_end, 0) : 0;
  std::size_t i = from;
  for (std::size_t units = 0; units < kLookAheadUnits && i < line.size() && line[i] != '\0'; ++units) {
    auto c = static_cast<unsigned char>(line[i]);
    if (lead(c) && i + 1 < line.size() && line[i + 1] != '\0') {
      Char2 ch = pair(line, i);
      i += 2;
      // Ruby takes no cell of its own on the line, so it is not counted.
      if (zone == Ruby) continue;
      // A ruby base binds to what follows: it counts as a no-line-end character.
      collected[count++] = zone == Base && binder ? binder : ch;
      continue;
    }
    ++i;
    if (!english && c == '(') zone = Base;
    else if (!english && c == '/') zone = Ruby;
    else if (!english && c == ')') zone = Plain;
    else if ((c == '@' || c == '\\') && count == 0) out.wait_follows = true;
  }
  if (count > 0) out.next = collected[0];
  std::size_t k = 0;
  // Counts how many cells must follow the next one on its line. For an opening bracket, a letter
  // and a full stop, the bracket holds the letter and the stop may not start a line, so k reaches
  // 2.
  while (rules.rules_on && k + 1 < count) {
    if (char_in_set(rules.no_end, collected[k])) ++k;
    else if (rules.no_start.size() < 2) break;
    else if (char_in_set(rules.no_start, collected[k + 1])) ++k;
    else break;
  }
  out.keep = static_cast<int>(k);
  return out;
}

Point cell_origin(const Grid& g, int column, int line) {
  if (!g.vertical)
    return {clamp32(g.x + static_cast<long long>(column) * g.pitch_x),
            clamp32(g.y + static_cast<long long>(line) * g.pitch_y)};
  return {clamp32(g.x + (static_cast<long long>(g.columns) - line - 1) * g.pitch_x),
          clamp32(g.y + static_cast<long long>(column) * g.pitch_y)};
}

// With ruby, the glyph moves to the far side of its pitch: pitch 40 and glyph 24 lower a
// horizontal line by 16 pixels, or move a vertical one 16 to the left.
Point line_start(const Grid& g, int column, int line) {
  Point p = cell_origin(g, column, line);
  if (!g.ruby) return p;
  if (g.vertical) {
    p.x = clamp32(static_cast<long long>(p.x) + g.glyph_w - g.pitch_x);
  } else {
    long long y = static_cast<long long>(p.y) + g.pitch_y - g.glyph_h;
    if (g.ruby_per_line) y += g.ruby_h;
    p.y = clamp32(y);
  }
  return p;
}

Point after_wrap(const Grid& g, int column, int line) {
  Point p = cell_origin(g, column, line);
  if (!g.ruby) return p;
  if (g.vertical) {
    p.x = clamp32(static_cast<long long>(p.x) + g.glyph_w - g.pitch_x);
  } else if (g.ruby_per_line) {
    p.y = clamp32(g.y + static_cast<long long>(line) * (static_cast<long long>(g.pitch_y) + g.ruby_h) + g.ruby_h);
  } else {
    p.y = clamp32(static_cast<long long>(p.y) + g.pitch_y - g.glyph_h);
  }
  return p;
}

// True when the last of the `keep` cells would start past the last column or row. With 20 columns
// of 26 from 0 the limit is 494: at 468, keep 1 fits exactly and keep 2 wraps.
bool must_wrap(const Grid& g, Point pos, int keep) {
  if (!g.vertical)
    return pos.x + static_cast<long long>(keep) * g.pitch_x >
           g.x + (static_cast<long long>(g.columns) - 1) * g.pitch_x;
  return pos.y + static_cast<long long>(keep) * g.pitch_y >
         g.y + (static_cast<long long>(g.rows) - 1) * g.pitch_y;
}

}  // namespace zephel::text
