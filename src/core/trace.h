// The debug aids: the trace window, debuglog.txt, step execution.
#pragma once

#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::core {

constexpr std::size_t kTraceBuffer = 1000;  // bytes the trace box keeps

struct DebugState {
  bool error_save = false;   // errorsave: save slot 999 before a report
  bool reporting = false;    // a report is being made
  bool window_open = false;  // the trace window is shown
  std::string box_text;      // what the trace window shows (CP932)
  int log_flag = 0;          // debuglog: non-zero appends to debuglog.txt
};

void open_debug_window(Engine& e);
// Called by the dispatcher for every command while the window is open.
void trace_command(Engine& e, std::string_view word);
// Called by the term readers for every value read while the window is open.
void trace_value(Engine& e, std::string_view line);
// After a command: holds the interpreter while step execution is checked.
void step_execution_pause(Engine& e);

}  // namespace zephel::core
