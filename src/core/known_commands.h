// The run loop's short way to a command it has met before (private to the
// interpreter core).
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

}  // namespace zephel::core
