// The one fatal path for script errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::core {

struct ScriptPosition {
  int file = 0;                  // script file number
  int line = 1;                  // line within that file
  std::int32_t newline[3] = {};  // offsets of the last three newlines, latest first
};

ScriptPosition script_position(const Engine& e, std::int32_t cursor);

// The report's text: the message, the location line and the three-line
// context (or the command given from outside).
std::string format_report(const Engine& e, std::string_view message);

// Shows the report, runs the normal shutdown and unwinds to the entry point
// with exit status 2. Never returns.
[[noreturn]] void report_error(Engine& e, std::string_view title, std::string_view message);

// A message box without script position, then the end of the run (the
// start-up refusals that end the process on their own).
[[noreturn]] void fatal_message(Engine& e, std::string_view title, std::string_view message);

}  // namespace zephel::core
