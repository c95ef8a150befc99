#include "core/error.h"

#include <algorithm>
#include <iterator>

#include "core/engine.h"
#include "core/stop.h"

namespace zephel::core {

namespace {

constexpr std::int32_t kMaxContext = 64 * 1024;

}  // namespace

namespace {

void count_to(const ScriptState& s, PositionCount& c, std::int32_t to) {
  for (std::int32_t p = c.offset; p < to; ++p) {
    if (p > s.file_end[c.file] && c.file < 99) {
      ++c.file;
      c.newlines_at_file_start = c.newlines;
    }
    if (s.at(p) == '\n') {
      ++c.newlines;
      c.newline[2] = c.newline[1];
      c.newline[1] = c.newline[0];
      c.newline[0] = p;
    }
  }
  c.offset = to;
}

}  // namespace

// The count runs over every offset before the cursor; the counts at each
// 64 KB and at the last position asked for let it start close by.
ScriptPosition script_position(const Engine& e, std::int32_t cursor) {
  const ScriptState& s = e.script;
  cursor = std::clamp<std::int32_t>(cursor, 0, s.length);
  PositionIndex& index = s.positions;
  if (index.generation != s.generation) {
    index.every.clear();
    PositionCount c;
    for (std::int32_t at = 0; at <= s.length; at += kPositionStep) {
      count_to(s, c, at);
      index.every.push_back(c);
    }
    index.last = PositionCount{};
    index.generation = s.generation;
  }
  PositionCount c = index.every[static_cast<std::size_t>(cursor / kPositionStep)];
  if (index.last.offset <= cursor && index.last.offset > c.offset) c = index.last;
  count_to(s, c, cursor);
  index.last = c;
  ScriptPosition pos;
  pos.file = c.file;
  pos.line = c.newlines - c.newlines_at_file_start + 1;
  std::copy(std::begin(c.newline), std::end(c.newline), std::begin(pos.newline));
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
