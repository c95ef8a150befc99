// Private to text/: the state of one DisplayText call, shared by the files
// that handle its parts (cells, inline codes, waits).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/layout.h"
#include "text/text.h"

namespace zephel::text {

struct Display {
  Display(Engine& engine, std::string_view text) : e(engine), line(text) {}

  Engine& e;
  std::string_view line;
  std::size_t i = 0;

  Grid grid;
  Point pos;                 // top-left of the next cell
  bool english = false;
  bool ruby = false;         // ruby active on this line
  int ruby_w = 13, ruby_h = 13;
  bool instant = false;
  bool underscore = false;   // `_` before this cell
  bool page_cleared = false; // `\` cleared the page, nothing drawn since

  enum class Zone { None, Base, Ruby } zone = Zone::None;
  int extra = 0;             // widening of a base under a long ruby
  int half_base = 0;
  Point base_start;
  std::size_t open_index = 0;
  std::size_t ruby_start = 0;  // first byte of the ruby text

  int button = -1;           // 1 while a text button is being written
  TextButton pending_button;
  std::uint8_t saved_colour[3] = {255, 255, 255};
  bool colour_saved = false;

  std::string segment;       // shown text since the last wait (--text-out)
  std::size_t segment_out = 0;  // its bytes already written out

  char at(std::size_t k) const { return k < line.size() ? line[k] : '\0'; }

  bool set_up();
  void run();
  void end_of_line();
  void emit();

  // Cells (display.cpp).
  bool cell();
  Kinsoku kinsoku_rules() const;
  void check_inside_window();
  void draw_and_pace(std::string_view bytes);
  void show_cell();
  bool automatic_wait(std::string_view bytes, const LookAhead& la);
  bool ruby_group_follows() const;
  static int sat(long long v);

  // Inline codes (display_codes.cpp).
  void bang();
  void hash_colour();
  void palette_colour();
  void assignment();
  void ruby_open();
  void ruby_separator();
  void ruby_close();
  void button_open();
  void button_close();
  std::int32_t digits(std::size_t& k) const;

  // Waits (display_waits.cpp). False: the rest of the line is dropped.
  bool click_wait_mark();
  bool page_wait_mark();
  bool interrupted();
  void set_cursor_position(int cursor);
};

}  // namespace zephel::text
