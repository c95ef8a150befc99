// The window procedure: messages become the flags that waits poll.
#include "core/engine.h"

namespace zephel::shell {

void window_procedure(Engine& e, const core::Message& m) {
  using K = core::MessageKind;
  interaction::InteractionState& in = e.input;
  switch (m.kind) {
    case K::LButtonUp:  // a click ends skip and automatic mode
      in.left_click = true;
      in.click_x = m.x;
      in.click_y = m.y;
      in.skip_mode = in.auto_mode = false;
      break;
    case K::RButtonUp:
      in.right_click = true;
      in.click_x = m.x;
      in.click_y = m.y;
      break;
    case K::MButtonUp:
      in.middle_click = true;
      break;
    case K::MouseMove:
      in.mouse_x = m.x;
      in.mouse_y = m.y;
      break;
    case K::Wheel:
      in.wheel = m.wheel;
      break;
    case K::KeyDown:
      in.last_key = m.key;
      break;
    case K::Char:
      in.typed += m.text;
      // Return and Space count as a click for the click wait.
      if (m.key == '\r' || m.key == ' ') in.left_click = true;
      if (m.text == "d" && e.script.text_files) core::open_debug_window(e);
      break;
    case K::Close:
      e.shell.quit = true;
      break;
    default:
      break;
  }
}

}  // namespace zephel::shell
