// Private to src/interaction: the right-click menu's pieces.
#pragma once

#include <string_view>

#include "interaction/buttons_internal.h"

namespace zephel::interaction {

// Hides the text window and its chips until the next click, Space or Escape.
void erase_window_until_click(Engine& e);
// The `systemcall` word (with `savedlg` its string follows in the script).
void system_call(Engine& e, std::string_view word);
// The confirmed "end" action: the layer plug-ins finalised, the quit flag
// set, and the run unwound to its end. Does not return.
[[noreturn]] void end_program_request(Engine& e);
// The whole screen recomposed with the window erase in progress and shown
// with the window effect.
void recompose_for_window_erase(Engine& e);

}  // namespace zephel::interaction
