#pragma once

#include <string>
#include <string_view>

namespace zephel {
struct Engine;
struct CommandInfo;
}

namespace zephel::core {

// A command word as the run loop reads it, with the built-in command of its
// name (without a leading `_`), looked up once per script offset.
struct CommandWord {
  // Lower-cased, as read_token gives it.
  std::string_view text() const { return remembered ? std::string_view(remembered, length) : read; }
  const char* remembered = nullptr;      // the remembered word (lives as long as the engine)
  std::size_t length = 0;                // of `remembered`
  std::string read;                      // the word when it was read afresh
  const CommandInfo* builtin = nullptr;  // any phase; null when none
};

// read_token for a command word at the cursor, remembering per script
// offset what the word there resolved to (checked against the bytes, so a
// changed or reloaded script simply reads the word again).
CommandWord read_command_word(Engine& e);

// Runs one command word: Lua-bound, user (defsub) or built-in, then the
// voice words; anything else is the unknown-command report.
void dispatch_command(Engine& e, std::string_view word, int define_phase);
void dispatch_command(Engine& e, const CommandWord& word, int define_phase);
// Runs one command given as text, as if it stood at the current position.
void exec_word(Engine& e, std::string_view text);

}  // namespace zephel::core
