// The text window and the display of text lines.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zephel {
struct Engine;
}

namespace zephel::text {

struct TextState {
  bool page_tag_mode = false;   // pagetag
  bool english_mode = false;    // english
  bool zenkakko = false;        // zenkakko: 【...】 is a tag in tag mode
  bool linepage = false, linepage2 = false;
  int column = 0, row = 0;      // text position; 0,0 = window empty
  int chars_per_line = 23, rows = 16;
  int clickstr_lines = 0;
  std::FILE* text_out = nullptr;  // --text-out, UTF-8

  // Speeds and faces that the window menu and its dialogs change.
  int speed_choice = 1;               // menu: 0 slow, 1 normal, 2 fast
  int text_speed = -1;                // textspeed ms; -1: the speed choice's default
  int default_speed[3] = {40, 10, 0}; // defaultspeed: slow, normal, fast
  int speed_min = 0, speed_max = 100; // settextspeed: the speed dialog's range
  bool slider_menu = false;           // the script menu has a text-speed entry
  bool page_only = false;             // menu: click waits are skipped, pages wait
  std::string font_face, pending_face, default_face;  // CP932, set by init
  std::vector<std::string> font_list; // faces of the font menu; index = command
  int log_page_limit = 16;            // maxkaisoupage: pages the text log keeps
  bool font_dll = false;              // dllfont: style 3 draws through the DLL
  std::string font_dll_name;
};

// Shows one collected text line (CP932) with its inline codes and waits.
void display_text(Engine& e, std::string_view line);
// Empties the text window (the deferred clear of texec2).
void clear_window(Engine& e);
// The text history's view of the run loop: the tag of the current line, and
// the page that a window clear ends.
void record_tag_text(Engine& e, std::string_view tag);
void flush_log_page(Engine& e);
// Opens --text-out; closes it at shutdown.
void open_text_out(Engine& e);
void close_text_out(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::text
