// The text window and the display of text lines.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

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
