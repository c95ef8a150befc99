// The --input file of a headless run: one event a line, '#' starts a
// comment. Each event falls due when the virtual clock reaches the sum of
// the waits before it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zephel::platform {

struct ScriptedEvent {
  std::uint64_t due_ms = 0;
  Event event;
  bool uses_pointer = false;  // rclick / mclick without coordinates
};

// What a recorded session fixes besides its events, so that it plays back
// as it ran: the random seeds in the order the run asked for them (`seed
// N`), and the local time when the clock started (`date ...`).
struct InputSettings {
  std::deque<std::uint32_t> seeds;
  std::optional<LocalTime> date;
};

// Parses the whole file text. On a malformed line returns false and sets
// `error` to a message that names the line. `seed` and `date` lines go to
// `settings` (ignored when it is null).
bool parse_input_script(const std::string& text, std::vector<ScriptedEvent>& out,
                        std::string& error, InputSettings* settings = nullptr);

}  // namespace zephel::platform
