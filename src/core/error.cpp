#include "core/error.h"

#include "core/engine.h"
#include "core/stop.h"

namespace zephel::core {

namespace {

constexpr std::int32_t kMaxContext = 64 * 1024;

}  // namespace

ScriptPosition script_position(const Engine& e, std::int32_t cursor) {
  const ScriptState& s = e.script;
  ScriptPosition pos;
  int newlines = 0, at_file_start = 0;
  if (cursor > s.length) cursor = s.length;
  for (std::int32_t p = 0; p < cursor; ++p) {
    if (p > s.file_end[pos.file] && pos.file < 99) {
      ++pos.file;
      at_file_start = newlines;
    }
    if (s.at(p) == '\n') {
      ++newlines;
      pos.newline[2] = pos.newline[1];
      pos.newline[1] = pos.newline[0];
      pos.newline[0] = p;
    }
  }
  pos.line = newlines - at_file_start + 1;
  return pos;
}

std::string format_report(const Engine& e, std::string_view message) {
  std::string text(message);
  text += "\n\n";
  if (e.script.exec_active) {
    text += "ZPExec呼び出し:" + e.script.exec_text;
    return text;
  }
  std::int32_t cursor = e.script.cursor;
  if (cursor > e.script.length) cursor = e.script.length;
  ScriptPosition pos = script_position(e, cursor);
  std::string name = std::to_string(pos.file) + ".txt";
  if (!e.files.exists(name)) name = "0" + name;
  text += name + " line:" + std::to_string(pos.line) + "\n";
  // Reports are formatted into the 200 KB scratch buffer; a context that
  // would not fit (a line of megabytes) keeps its end, nearest the fault.
  std::int32_t from = pos.newline[2];
  if (cursor - from > kMaxContext) {
    from = cursor - kMaxContext;
    text += "...";
  }
  for (std::int32_t p = from; p < cursor; ++p) {
    char c = e.script.at(p);
    text.push_back(c);
    if (c == '\n') text.push_back(p == pos.newline[0] ? '>' : '|');
  }
  return text;
}

[[noreturn]] void report_error(Engine& e, std::string_view title, std::string_view message) {
  // A report raised while the report is being made (the error save, say)
  // must not recurse into another save.
  bool nested = e.debug.reporting;
  e.debug.reporting = true;
  shell::release_instance_lock(e);
  if (e.debug.error_save && !nested) persistence::error_save(e);
  std::string text = format_report(e, message);
  plugin::finalize_layers(e);
  shell::message_box(e, title, text);
  sound::stop_all_now(e);
  shell::shutdown(e);
  throw EngineStop{kExitScriptError};
}

[[noreturn]] void fatal_message(Engine& e, std::string_view title, std::string_view message) {
  shell::message_box(e, title, message);
  throw EngineStop{kExitScriptError};
}

}  // namespace zephel::core
