// Message boxes, the text-input dialog and the text field over the screen.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "shell/shell_internal.h"

namespace zephel {

namespace {

// Steps over `%` and reads the variable number; `message` (title 構文エラー)
// when the argument is something else.
std::size_t int_var(Engine& e, const char* message) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", message);
  ++e.script.cursor;
  return static_cast<std::size_t>(values::read_num_var_number(e));
}

std::size_t str_var(Engine& e, const char* title, const char* message) {
  core::skip_blanks(e);
  if (e.script.here() != '$') core::report_error(e, title, message);
  ++e.script.cursor;
  return static_cast<std::size_t>(values::read_str_var_number(e));
}

// The 30 ms timer is stopped while a message box is up, and runs again
// after it if it ran before (the define block has no timer yet).
struct TimerPause {
  Engine& e;
  bool was_running;
  explicit TimerPause(Engine& engine) : e(engine), was_running(engine.shell.timer_running) {
    shell::stop_timer(e);
  }
  ~TimerPause() {
    if (was_running) shell::start_timer(e);
  }
  TimerPause(const TimerPause&) = delete;
  TimerPause& operator=(const TimerPause&) = delete;
};

// `%n, text, caption`, then the question; %n := 1 for the first answer.
void two_answer_box(Engine& e, const char* message,
                    bool (*ask)(Engine&, std::string_view, std::string_view)) {
  std::size_t n = int_var(e, message);
  core::expect_comma(e);
  std::string text = core::read_string_arg(e);
  core::expect_comma(e);
  std::string caption = core::read_string_arg(e);
  TimerPause pause(e);
  e.vars.num[n] = ask(e, caption, text) ? 1 : 0;
}

// The four optional sizes after the fixed arguments.
void read_sizes(Engine& e, shell::TextInputRequest& rq) {
  rq.sized = core::comma_follows(e);
  if (!rq.sized) return;
  std::int32_t* sizes[] = {&rq.dialog_w, &rq.dialog_h, &rq.field_w, &rq.field_h};
  for (std::int32_t* s : sizes) {
    core::expect_comma(e);
    *s = core::read_int_arg(e);
  }
}


}  // namespace

// mesbox text, caption
void cmd_mesbox(Engine& e) {
  std::string text = core::read_string_arg(e);
  core::expect_comma(e);
  std::string caption = core::read_string_arg(e);
  TimerPause pause(e);
  shell::message_box(e, caption, text);
}

// yesnobox %n, text, caption
void cmd_yesnobox(Engine& e) { two_answer_box(e, "yesnoboxの引数は数字変数です。", shell::question_box); }

// okcancelbox %n, text, caption
void cmd_okcancelbox(Engine& e) {
  two_answer_box(e, "okcancelboxの引数は数字変数です。", shell::ok_cancel_box);
}

// The string forms of the dialog: `input` gives a default text, `inputstr`
// starts empty; both then read the length limit, the full-width flag and
// the optional sizes.
static void string_input(Engine& e, const char* wrong_first, bool with_default) {
  std::size_t n = str_var(e, "構文エラー", wrong_first);
  shell::TextInputRequest rq;
  core::expect_comma(e);
  rq.prompt = core::read_string_arg(e);
  if (with_default) {
    core::expect_comma(e);
    rq.default_text = core::read_string_arg(e);
  }
  core::expect_comma(e);
  rq.max_length = core::read_int_arg(e);
  core::expect_comma(e);
  rq.full_width = core::read_int_arg(e) != 0;
  read_sizes(e, rq);
  e.vars.str[n] = shell::text_input_dialog(e, rq);
}

// input $n, prompt, default, max length, full-width flag[, dialog w, h, field w, h]
void cmd_input(Engine& e) { string_input(e, "inputの第一引数は文字変数です。", true); }

// inputstr $n, prompt, max length, full-width flag[, dialog w, h, field w, h]
void cmd_inputstr(Engine& e) { string_input(e, "inputstrの第一引数は文字変数です。", false); }

// inputnum %n, prompt[, dialog w, h, field w, h]
void cmd_inputnum(Engine& e) {
  std::size_t n = int_var(e, "inputnumの第一引数は数字変数です。");
  shell::TextInputRequest rq;
  core::expect_comma(e);
  rq.prompt = core::read_string_arg(e);
  rq.max_length = -1;
  read_sizes(e, rq);
  e.vars.num[n] = values::leading_int(shell::text_input_dialog(e, rq));
}

// textfield $n, x1, y1, x2, y2, font width, font height, full-width flag
void cmd_textfield(Engine& e) {
  std::size_t n = str_var(e, "エラー", "textfield命令の第一引数は文字列変数です");
  std::int32_t v[7];
  for (std::int32_t& x : v) {
    core::expect_comma(e);
    x = core::read_int_arg(e);
  }
  e.input.ret_value = 0;
  auto span = [](std::int32_t a, std::int32_t b) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{b} - a + 1, 0, 1 << 16));
  };
  shell::TextFieldRequest rq;
  rq.r = {v[0], v[1], span(v[0], v[2]), span(v[1], v[3])};
  rq.font_w = v[4];
  rq.font_h = v[5];
  rq.full_width = v[6] != 0;
  rq.text = e.vars.str[n];
  bool by_tab = false;
  shell::text_field(e, rq, e.vars.str[n], by_tab);
  if (by_tab) e.input.ret_value = 1;
}

}  // namespace zephel
