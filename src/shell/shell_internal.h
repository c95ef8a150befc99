// What the shell's own files share. Private to the shell folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zephel {
struct Engine;
}

namespace zephel::shell {

// `game`: the define block's end (the menu, the font, the game-seen flag).
void end_define_block(Engine& e);
// The window closes: the quit flag, the plug-ins' finalisation, the
// shutdown, and the end of the run with status 0.
[[noreturn]] void close_window(Engine& e);
// createdummy: writes the stand-in picture; reports a file it cannot write.
void create_dummy_picture(Engine& e, std::string_view name);

// What `input`, `inputstr` and `inputnum` ask of the text-input dialog.
struct TextInputRequest {
  std::string prompt;         // CP932, any length
  std::string default_text;   // what Escape gives back; empty: Escape is ignored
  std::int32_t max_length = 0;  // bytes; -1: a (signed) number is asked for
  bool full_width = false;
  bool sized = false;         // the four sizes below were given (points)
  std::int32_t dialog_w = 0, dialog_h = 0, field_w = 0, field_h = 0;
};
// Runs the dialog until an entry is accepted (or Escape gives the default
// back); returns the text (CP932).
std::string text_input_dialog(Engine& e, const TextInputRequest& request);

// The one-line field of `textfield`, laid over the game screen at `r`
// (screen pixels); font size in pixels. Gives the accepted text and whether
// Tab finished it. The window closing meanwhile ends the run from inside.
struct TextFieldRequest {
  platform::Rect r;
  int font_w = 0, font_h = 0;
  bool full_width = false;
  std::string text;           // CP932, the field's text at the start
};
void text_field(Engine& e, const TextFieldRequest& request, std::string& out, bool& left_by_tab);

}  // namespace zephel::shell
