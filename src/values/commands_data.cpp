// Data commands: arithmetic on variables.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel {

namespace {

constexpr std::size_t kMaxAddedString = 8190;

// Steps over `%` after blanks, reads the variable number; reports `message`
// (title 構文エラー) when the argument is not an integer variable.
std::int32_t& int_target(Engine& e, const char* message) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", message);
  ++e.script.cursor;
  return e.vars.num[static_cast<std::size_t>(values::read_num_var_number(e))];
}

// %n := op(%n, value), wrapping like 32-bit arithmetic, then the clamp.
template <typename Op>
void arithmetic(Engine& e, const char* message, Op op) {
  std::int32_t& target = int_target(e, message);
  core::expect_comma(e);
  std::int32_t v = core::read_int_arg(e);
  target = static_cast<std::int32_t>(op(static_cast<std::uint32_t>(target), static_cast<std::uint32_t>(v)));
  values::clamp_limited_variables(e);
}

void step(Engine& e, const char* message, std::uint32_t delta) {
  std::int32_t& target = int_target(e, message);
  target = static_cast<std::int32_t>(static_cast<std::uint32_t>(target) + delta);
  values::clamp_limited_variables(e);
}

}  // namespace

// add %n, value | add $n, string
void cmd_add(Engine& e) {
  core::skip_blanks(e);
  if (e.script.here() == '$') {
    ++e.script.cursor;
    std::string& target = e.vars.str[static_cast<std::size_t>(values::read_str_var_number(e))];
    core::expect_comma(e);
    std::string v = core::read_string_arg(e);
    if (target.size() + v.size() >= kMaxAddedString)
      core::report_error(e, "エラー", "足し合わせた結果の文字列が長すぎます。");
    target += v;
    return;
  }
  arithmetic(e, "addの第一引数は数字／文字変数です。",
             [](std::uint32_t a, std::uint32_t b) { return a + b; });
}

// sub %n, value
void cmd_sub(Engine& e) {
  arithmetic(e, "subの第一引数は数字変数です。",
             [](std::uint32_t a, std::uint32_t b) { return a - b; });
}

// inc %n
void cmd_inc(Engine& e) { step(e, "incの引数は数字変数です。", 1u); }

// dec %n
void cmd_dec(Engine& e) { step(e, "decの引数は数字変数です。", 0xFFFFFFFFu); }

}  // namespace zephel
