// User commands and their parameters, and the text subroutine hooks.
#include <cstdint>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel {

namespace {

using core::report_error;

[[noreturn]] void bad_spec(Engine& e) {
  report_error(e, "エラー", "getparam指定が間違っています。");
}

// Reads from the caller's arguments: swaps the cursor there and back.
class CallerArgs {
 public:
  CallerArgs(Engine& e, std::int32_t at) : e_(e), at_(at) {}
  template <typename Read>
  auto read(Read r) {
    std::int32_t own = e_.script.cursor;
    e_.script.cursor = at_;
    auto v = r();
    at_ = e_.script.cursor;
    e_.script.cursor = own;
    return v;
  }
  std::int32_t position() const { return at_; }

 private:
  Engine& e_;
  std::int32_t at_;
};

// The caller's argument `%m` / `$m` for i%n / s%n: the number m.
std::int32_t variable_number(Engine& e, char sigil) {
  core::skip_blanks(e);
  if (e.script.here() != sigil)
    report_error(e, "エラー", sigil == '%' ? "数字変数があるべきところで数字変数がありません"
                                           : "文字変数があるべきところで数字変数がありません");
  ++e.script.cursor;
  return sigil == '%' ? values::read_num_var_number(e) : values::read_str_var_number(e);
}

// One parameter form at the cursor, filled from the caller.
void read_parameter(Engine& e, CallerArgs& caller) {
  core::ScriptState& s = e.script;
  core::skip_blanks(e);
  char c = s.here();
  if (c == '$') {
    ++s.cursor;
    int n = values::read_str_var_number(e);
    e.vars.str[static_cast<std::size_t>(n)] = caller.read([&] {
      core::skip_blanks(e);
      if (e.script.here() == '*') return "*" + core::read_label(e);
      return core::read_string_arg(e);
    });
  } else if (c == '%') {
    ++s.cursor;
    int n = values::read_num_var_number(e);
    e.vars.num[static_cast<std::size_t>(n)] = caller.read([&] { return core::read_int_arg(e); });
  } else if (c == 'i' || c == 's') {
    ++s.cursor;
    if (s.here() != '%') bad_spec(e);
    ++s.cursor;
    int n = values::read_num_var_number(e);
    char sigil = c == 'i' ? '%' : '$';
    e.vars.num[static_cast<std::size_t>(n)] =
        caller.read([&] { return variable_number(e, sigil); });
  } else {
    bad_spec(e);
  }
}

// The wait that textgosub stood in for is made good by texec / texec2.
void text_exec(Engine& e, bool defer_clear) {
  flow::FlowState& f = e.flow;
  if (!f.textgosub_pending) return;
  f.textgosub_pending = false;
  if (f.textgosub_wait == flow::WaitKind::Page) {
    if (defer_clear) {
      f.deferred_clear = true;
      return;
    }
    e.text.column = 0;
    e.text.row = 0;
    text::flush_log_page(e);
    text::clear_window(e);
  } else if (f.textgosub_end_of_line && e.text.column != 0) {
    text::new_line(e);
  }
}

}  // namespace

// defsub word
void cmd_defsub(Engine& e) {
  std::string word = core::read_token(e);
  if (!word.empty() && word[0] == '_')
    report_error(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  e.flow.user_commands.insert(std::move(word));
  // The run loop's remembered words may name a command this word now hides.
  core::forget_sites(e.script.sites);
}

// getparam param, param, ...   (param: $n, %n, i%n, s%n)
void cmd_getparam(Engine& e) {
  // The caller's arguments start at the top return offset; without one
  // (outside a user command, or inside a loop) there is nothing to read.
  if (flow::depth(e) == 0 || e.flow.stack.back().return_offset < 0 ||
      static_cast<std::size_t>(e.flow.stack.back().return_offset) >= e.script.buffer.size())
    report_error(e, "エラー", "getparamはdefsubで呼ばれたサブルーチンの中で使ってください。");
  CallerArgs caller(e, e.flow.stack.back().return_offset);
  for (;;) {
    read_parameter(e, caller);
    if (!core::comma_follows(e)) break;
    core::expect_comma(e);
    caller.read([&] { core::expect_comma(e); return 0; });
  }
  e.flow.stack.back().return_offset = caller.position();
}

// textgosub *label
void cmd_textgosub(Engine& e) {
  e.flow.textgosub_label = core::read_label(e);
  e.flow.textgosub_active = true;
}

// pretextgosub *label
void cmd_pretextgosub(Engine& e) {
  e.flow.tag_routine = core::read_label(e);
  e.flow.tag_mode = true;
}

// rgosub *label
void cmd_rgosub(Engine& e) {
  e.flow.right_click_label = core::read_label(e);
  e.input.rclick.mode = interaction::kRightClickGosub;
}

// loadgosub *label
void cmd_loadgosub(Engine& e) {
  e.flow.load_label = core::read_label(e);
  e.flow.load_gosub = true;
}

// texec
void cmd_texec(Engine& e) { text_exec(e, false); }

// texec2
void cmd_texec2(Engine& e) { text_exec(e, true); }

}  // namespace zephel
