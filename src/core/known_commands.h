// Short ways through what the interpreter has met before at an offset:
// the run loop's to a command, and the jumps' to a label.
#pragma once

namespace zephel {
struct Engine;
}

namespace zephel::core {

// When the word at the cursor was read here before as a built command that
// nothing else would take (no user or Lua command, no reset pending, no
// trace window): steps over it, takes the save point as the run loop does
// and runs it; true. Otherwise false with nothing changed, and the word
// goes the whole way (read_command_word, dispatch_command).
bool run_known_command(Engine& e, int define_phase);

// A label argument and the jump to it, as read_label and jump_to_label
// make them; with `push_return`, the cursor after the argument is pushed
// on the gosub stack between the two (gosub). A `*name` argument is
// looked up once per offset.
void read_label_and_jump(Engine& e, bool push_return);

}  // namespace zephel::core
