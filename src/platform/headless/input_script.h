// The --input file of a headless run: one event a line, '#' starts a
// comment. Each event falls due when the virtual clock reaches the sum of
// the waits before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zephel::platform {

struct ScriptedEvent {
  std::uint64_t due_ms = 0;
  Event event;
  bool uses_pointer = false;  // rclick / mclick without coordinates
};

// Parses the whole file text. On a malformed line returns false and sets
// `error` to a message that names the line.
bool parse_input_script(const std::string& text, std::vector<ScriptedEvent>& out,
                        std::string& error);

}  // namespace zephel::platform
