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
  static constexpr std::size_t kShort = 15;
  // Lower-cased, as read_token gives it.
  std::string_view text() const {
    return long_text.empty() ? std::string_view(short_text, length) : std::string_view(long_text);
  }
  char short_text[kShort];
  std::size_t length = 0;                // of short_text
  std::string long_text;                 // words longer than kShort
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
