// Jumps, subroutines and loops.
#include <cstdint>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/known_commands.h"
#include "core/readers.h"

namespace zephel {

namespace {

using core::read_label;
using core::report_error;
using flow::depth;

constexpr const char* kStackError = "スタックエラー";
constexpr const char* kForFormat =
    "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。";

// A stack entry used as a script position must lie in the buffer (a saved
// game or an unbalanced noreturn could have left anything there).
std::int32_t checked_offset(Engine& e, std::int32_t offset, const char* message) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= e.script.buffer.size())
    report_error(e, kStackError, message);
  return offset;
}

bool take(Engine& e, char c) {
  core::skip_blanks(e);
  if (e.script.here() != c) return false;
  ++e.script.cursor;
  return true;
}

// The `next` that ends a skipped loop: the first one that begins a line or
// follows a ':' (nesting is not counted). The cursor ends after the word,
// or on the script's end when there is none.
void find_next(Engine& e) {
  core::ScriptState& s = e.script;
  for (;;) {
    if (core::read_token(e) == "next") return;
    while (s.here() != '\n' && s.here() != ':' && s.here() != '\0') ++s.cursor;
    if (s.here() == '\0') return;
    ++s.cursor;
  }
}

bool loop_done(std::int32_t value, const flow::ForFrame& f) {
  return (value > f.end && f.step > 0) || (value < f.end && f.step < 0);
}

}  // namespace

// goto *label
void cmd_goto(Engine& e) { core::read_label_and_jump(e, false); }

// gosub *label
void cmd_gosub(Engine& e) {
  if (e.flow.stack.size() > 999) report_error(e, kStackError, "gosub文のせいでスタックが溢れました。");
  core::read_label_and_jump(e, true);
}

namespace {

// The script's end counts as the end of the line, so that a last line
// `return` without a newline is the plain form.
bool ends_return(char c) { return c == '\n' || c == ':' || c == ';' || c == '\0' || c == '\r'; }

// `return` with all its checks, and its other forms.
[[gnu::noinline]] void return_checked(Engine& e) {
  constexpr const char* kUnbalanced = "returnとgosub文が正しく対応していません。";
  flow::FlowState& f = e.flow;
  if (depth(e) == 0) report_error(e, kStackError, kUnbalanced);
  core::skip_blanks(e);
  if (!ends_return(e.script.here())) {
    std::string label = read_label(e);
    flow::pop_entries(e, 1);
    core::jump_to_label(e, label);
    return;
  }
  std::int32_t offset = f.stack.back().return_offset;
  f.stack.pop_back();
  if (depth(e) == f.textgosub_marker) f.textgosub_running = false;
  if (offset < 0)
    report_error(e, kStackError,
                 "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないように"
                 "してください。");
  e.script.cursor = checked_offset(e, offset, kUnbalanced);
  if (e.input.wait_broken) {
    e.input.wait_broken = false;  // the right-click routine is over: wait again
    if (e.input.wait_kind == static_cast<int>(flow::WaitKind::Click)) text::display_text(e, "@");
    if (e.input.wait_kind == static_cast<int>(flow::WaitKind::Page)) text::display_text(e, "\\");
  }
}

}  // namespace

// return | return *label
void cmd_return(Engine& e) {
  // The usual return of a loop's subroutine calls nothing; anything else
  // (an empty stack, a label, a bad entry, a wait to make again) takes
  // return_checked.
  auto& stack = e.flow.stack;
  core::ScriptState& s = e.script;
  const char* b = s.buffer.data();
  std::int32_t p = s.cursor;
  while (b[p] == ' ' || b[p] == '\t') ++p;
  if (stack.empty() || !ends_return(b[p]) || e.input.wait_broken) return return_checked(e);
  std::int32_t offset = stack.back().return_offset;
  if (offset < 0 || static_cast<std::size_t>(offset) >= s.buffer.size()) return return_checked(e);
  stack.pop_back();
  if (static_cast<int>(stack.size()) == e.flow.textgosub_marker) e.flow.textgosub_running = false;
  s.cursor = offset;
}

// noreturn
void cmd_noreturn(Engine& e) {
  if (depth(e) == 0)
    report_error(e, kStackError, "noreturnとgosub文が正しく対応していません。");
  flow::pop_entries(e, 1);
}

// skip lines   (positive: forward; negative: back)
void cmd_skip(Engine& e) {
  constexpr const char* kOut = "SKIPがスクリプトの範囲を飛び出しました。";
  std::int64_t n = core::read_int_arg(e);
  core::ScriptState& s = e.script;
  if (n > 0) {
    for (std::int64_t i = 0; i < n; ++i) {
      while (s.here() != '\n') {
        if (s.here() == '\0') report_error(e, "構文エラー", kOut);
        ++s.cursor;
      }
      ++s.cursor;
    }
  } else if (n < 0) {
    std::int32_t p = s.cursor;
    if (s.at(p) == '\n') --p;
    for (std::int64_t i = 0; i < 1 - n; ++i) {
      for (;;) {
        if (p < 0) report_error(e, "構文エラー", kOut);
        if (s.at(p) == '\n') break;
        if (p == 0) report_error(e, "構文エラー", kOut);
        --p;
      }
      --p;  // back over the newline
    }
    s.cursor = p + 1;  // onto the newline before the line to run
  }
}

// jumpf   (forward to after the next ~)
void cmd_jumpf(Engine& e) {
  core::ScriptState& s = e.script;
  std::int32_t p = s.cursor;
  while (s.at(p) != '~') {
    if (s.at(p) == '\0') report_error(e, "エラー", "jumpf命令が~を見つけられませんでした。");
    ++p;
  }
  s.cursor = p + 1;
}

// jumpb   (back to after the nearest ~)
void cmd_jumpb(Engine& e) {
  core::ScriptState& s = e.script;
  std::int32_t p = s.cursor;
  while (s.at(p) != '~') {
    if (p == 0) report_error(e, "エラー", "jumpb命令が~を見つけられませんでした。");
    --p;
  }
  s.cursor = p + 1;
}

// tablegoto n, *l0, *l1, ...
void cmd_tablegoto(Engine& e) {
  std::int32_t n = core::read_int_arg(e);
  for (std::int32_t i = 0; i < n; ++i) {
    core::expect_comma(e);
    read_label(e);
  }
  core::expect_comma(e);
  core::jump_to_label(e, read_label(e));
}

// for %v = start to end [step s]
void cmd_for(Engine& e) {
  if (depth(e) > 996) report_error(e, kStackError, "for文のせいでスタックが溢れました。");
  if (!take(e, '%')) report_error(e, "構文エラー", kForFormat);
  flow::ForFrame f;
  f.variable = values::read_num_var_number(e);
  if (!take(e, '=')) report_error(e, "構文エラー", kForFormat);
  std::int32_t& value = e.vars.num[static_cast<std::size_t>(f.variable)];
  value = core::read_int_arg(e);
  values::clamp_limited_variables(e);
  if (core::read_token(e) != "to") report_error(e, "構文エラー", kForFormat);
  f.end = core::read_int_arg(e);
  core::skip_blanks(e);
  if (e.script.here() == 's') {
    if (core::read_token(e) != "step") report_error(e, "構文エラー", kForFormat);
    f.step = core::read_int_arg(e);
  }
  f.body = e.script.cursor;
  flow::push_for_frame(e, f);
  if (!loop_done(value, f)) return;
  flow::pop_entries(e, flow::kForFrameEntries);
  find_next(e);
}

namespace {

constexpr const char* kNextUnbalanced = "next文とfor文が正しく対応していません。";

// `next` with all its checks: the frame's variable, the limits.
[[gnu::noinline]] void next_checked(Engine& e) {
  auto& stack = e.flow.stack;
  std::size_t d = stack.size();
  if (d < flow::kForFrameEntries || stack[d - 1].return_offset >= 0)
    report_error(e, kStackError, kNextUnbalanced);
  flow::ForFrame f{stack[d - 4].return_offset, stack[d - 3].return_offset, stack[d - 2].return_offset,
                   static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(stack[d - 1].return_offset))};
  if (f.variable < 0 || f.variable >= values::kVariableCount) values::checked_num_index(e, f.variable);
  std::int32_t& value = e.vars.num[static_cast<std::size_t>(f.variable)];
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(f.step));
  if (!e.vars.limited.empty()) values::clamp_limited_variables(e);
  if (loop_done(value, f)) {
    stack.resize(d - flow::kForFrameEntries);
    return;
  }
  e.script.cursor = checked_offset(e, f.body, kNextUnbalanced);
}

}  // namespace

// next
void cmd_next(Engine& e) {
  // The frame is read here in place: `next` ends every pass of a loop. The
  // usual pass (a frame on top, its variable in range, no limits, the body
  // in the buffer) calls nothing; anything else takes next_checked.
  auto& stack = e.flow.stack;
  std::size_t d = stack.size();
  if (d < flow::kForFrameEntries || stack[d - 1].return_offset >= 0 || !e.vars.limited.empty())
    return next_checked(e);
  const flow::Frame* top = stack.data() + d - flow::kForFrameEntries;
  flow::ForFrame f{top[0].return_offset, top[1].return_offset, top[2].return_offset,
                   static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(top[3].return_offset))};
  if (f.variable < 0 || f.variable >= values::kVariableCount || f.body < 0 ||
      static_cast<std::size_t>(f.body) >= e.script.buffer.size())
    return next_checked(e);
  std::int32_t& value = e.vars.num[static_cast<std::size_t>(f.variable)];
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(f.step));
  if (loop_done(value, f)) {
    stack.erase(stack.end() - flow::kForFrameEntries, stack.end());
    return;
  }
  e.script.cursor = f.body;
}

// break | break *label
void cmd_break(Engine& e) {
  if (!flow::for_frame_on_top(e))
    report_error(e, kStackError, "break文とfor文が正しく対応していません。");
  core::skip_blanks(e);
  if (e.script.here() == '*') {
    std::string label = read_label(e);
    flow::pop_entries(e, flow::kForFrameEntries);
    core::jump_to_label(e, label);
    return;
  }
  find_next(e);
  flow::pop_entries(e, flow::kForFrameEntries);
}

}  // namespace zephel
