// Modal panels drawn by the engine over the window: the settings dialogs
// and the message boxes. While one is up the window is the panel's (clicks
// and keys go to it, menu commands wait), and the 30 ms timer keeps
// running. Private to the shell folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"

namespace zephel {
struct Engine;
}

namespace zephel::shell::panel {

enum class Kind { Label, VSlider, HSlider, DropList, Button, Edit, Icon, ListBox };

struct Control {
  Kind kind = Kind::Label;
  int id = 0;
  platform::Rect r;              // in the panel's client area
  std::string text;              // CP932: labels, buttons, the edit text
  int min = 0, max = 100, value = 0;  // sliders; the list's selection
  bool enabled = true;
  std::vector<std::string> items;  // drop-down lists (CP932)
  BoxIcon icon = BoxIcon::None;
  // Edit: any text up to max_bytes (CP932); else a signed number.
  bool free_text = false;
  std::size_t max_bytes = 11;
};

// Ends of a panel besides its buttons' ids.
constexpr int kClosed = 0;  // the close box, Escape or Return without a button
// A free-text field was typed a character CP932 cannot hold (the panel's
// refused_char); the caller says so and may run the panel again.
constexpr int kRefusedChar = 0x10000;

struct Panel {
  std::string title;          // CP932
  int w = 0, h = 0;           // client area (below the title bar)
  std::vector<Control> controls;
  int default_button = 0;     // Return; 0: Return closes
  int cancel_button = 0;      // Escape and the close box; 0: they close
  int focus = -1;             // index of the control with the keyboard
  bool close_box = true;      // false: a caption without the system menu
  // Called when a slider or the list changes (for dialogs that apply at once).
  std::function<void(Panel&)> on_change;
  // Headless input used up (or time run out) while the panel waits: this
  // answer, or -1 to end the run as any wait for the player does.
  int answer_when_input_used_up = -1;
  std::uint32_t refused_char = 0;  // code point, when run ended kRefusedChar
};

Control* find(Panel& p, int id);
// Shows the panel and runs its modal loop; the id of the button that ended
// it, or kClosed.
int run(Engine& e, Panel& p);

}  // namespace zephel::shell::panel
