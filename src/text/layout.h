// Private to text/: the arithmetic of the text window's grid, free of fonts
// and of the engine: where a cell goes, and the line-break rules of
// Japanese text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zephel::text {

// A double-byte character as its two bytes (lead << 8 | trail); 0 = none.
using Char2 = std::uint16_t;

// Whether a set of characters, read in two-byte units, holds `c`.
bool char_in_set(std::string_view set, Char2 c);

struct Kinsoku {
  std::string_view no_start, no_end;  // may not begin / end a line
  bool rules_on = true;
};

struct LookAhead {
  int keep = 0;               // k: cells that must go along with the next one
  bool wait_follows = false;  // `@` or `\` before any character
  Char2 next = 0;             // c0: the next collected character
};

// Scans the line from byte `from` (just after the current cell): at most 128
// units (a byte or a double-byte character), only double-byte characters
// collected; outside english mode `(`, `/`, `)` mark ruby, whose text is
// skipped and whose base characters bind to what follows.
LookAhead look_ahead(std::string_view line, std::size_t from, const Kinsoku& rules, bool english);

// The grid of the window, in pixels.
struct Grid {
  int x = 21, y = 16;           // origin
  int columns = 23, rows = 16;
  int pitch_x = 26, pitch_y = 28;
  int glyph_w = 26, glyph_h = 26;
  bool vertical = false;
  bool ruby = false;            // ruby active on this line
  bool ruby_per_line = false;   // rubyon2
  int ruby_h = 13;              // ruby glyph height
};

struct Point {
  int x = 0, y = 0;
};

// The pixel position of a cell without ruby adjustment (getcursorpos).
Point cell_origin(const Grid& g, int column, int line);
// Where a line starts drawing (DisplayText's set-up).
Point line_start(const Grid& g, int column, int line);
// Where drawing goes on after an automatic line break.
Point after_wrap(const Grid& g, int column, int line);

// Whether, after advancing to `pos`, the next cell and the `keep` cells
// bound to it run past the last cell of the line.
bool must_wrap(const Grid& g, Point pos, int keep);

}  // namespace zephel::text
