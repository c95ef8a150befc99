#pragma once

#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::core {

// Runs one command word: Lua-bound, user (defsub) or built-in, then the
// voice words; anything else is the unknown-command report.
void dispatch_command(Engine& e, std::string_view word, int define_phase);
// Runs one command given as text, as if it stood at the current position.
void exec_word(Engine& e, std::string_view text);

}  // namespace zephel::core
