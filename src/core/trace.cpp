#include "core/trace.h"

#include "core/engine.h"
#include "core/error.h"
#include "core/sjis.h"
#include "platform/files.h"

namespace zephel::core {

namespace {

// Cuts text to the trace buffer, keeping its end (the newest lines) and
// never splitting a double-byte character.
std::string fit_trace(std::string text) {
  if (text.size() < kTraceBuffer) return text;
  std::size_t cut = text.size() - (kTraceBuffer - 1);
  // Step to a character boundary by scanning from the start of the text.
  std::size_t i = 0;
  while (i < cut) i += is_sjis_lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return text.substr(i);
}

// Logs go to the save directory: the game directory unless --save-dir names
// another one.
void append_log(Engine& e, std::string_view bytes) {
  auto path = e.options.save_dir.empty()
                  ? e.files.path_for_writing("debuglog.txt")
                  : std::optional<std::string>(e.options.save_dir + "/debuglog.txt");
  if (path) platform::append_file(*path, bytes);  // a failed write is skipped
}

void show(Engine& e) {
  // The user may have closed the window since the last line.
  if (!e.platform.debug_window_open()) {
    e.debug.window_open = false;
    return;
  }
  e.platform.debug_window_text(e.platform.to_utf8(e.debug.box_text));
}

}  // namespace

void open_debug_window(Engine& e) {
  if (e.debug.window_open && e.platform.debug_window_open()) return;
  e.debug.window_open = true;
  e.debug.box_text.clear();
  e.platform.debug_window_show(true);
}

void trace_command(Engine& e, std::string_view word) {
  ScriptPosition pos = script_position(e, e.script.cursor);
  std::string text = std::to_string(pos.file) + ".txt line:" + std::to_string(pos.line) +
                     " 命令:" + std::string(word) + "\r\n> ";
  std::int32_t p = pos.newline[0] == 0 && e.script.at(0) != '\n' ? 0 : pos.newline[0] + 1;
  // The box keeps the start of a long line: where it is and what runs.
  while (p < e.script.length && e.script.at(p) != '\n' && e.script.at(p) != '\0') {
    std::size_t n = is_sjis_lead(static_cast<unsigned char>(e.script.at(p))) ? 2 : 1;
    if (text.size() + n >= kTraceBuffer) break;
    text.append(e.script.ptr(p), n);
    p += static_cast<std::int32_t>(n);
  }
  e.debug.box_text = fit_trace(std::move(text));
  show(e);
  if (e.debug.log_flag != 0) append_log(e, e.debug.box_text + "\r\n");
}

void trace_value(Engine& e, std::string_view line) {
  std::string text = e.debug.box_text;
  if (text.size() > kTraceBuffer - 1) text.resize(kTraceBuffer - 1);
  text += "\r\n";
  text += line;
  e.debug.box_text = fit_trace(std::move(text));
  show(e);
  if (e.debug.log_flag != 0) append_log(e, std::string(line) + "\r\n");
}

void step_execution_pause(Engine& e) {
  if (!e.debug.window_open || !e.platform.debug_window_step_checked()) return;
  shell::message_box(e, "ステップ実行", "ステップ実行中");
}

}  // namespace zephel::core
