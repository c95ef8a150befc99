// Data commands: arithmetic on variables.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "values/data_args.h"

namespace zephel {

namespace {

using values::int_target;
using values::update_int;
using values::wrap;

constexpr std::size_t kMaxAddedString = 8190;

// Adds modulo 2^32 in unsigned arithmetic, where overflow is defined: cmd_dec passes 0xFFFFFFFF,
// so 5 becomes 4. Limits are applied after the wrap.
void step(Engine& e, const char* message, std::uint32_t delta) {
  std::int32_t& target = int_target(e, message);
  target = static_cast<std::int32_t>(static_cast<std::uint32_t>(target) + delta);
  values::clamp_limited_variables(e);
}

// `add $n, string`, apart: its strings would weigh on the integer form's
// every call.
[[gnu::noinline]] void add_string(Engine& e) {
  ++e.script.cursor;
  std::string& target = e.vars.str[static_cast<std::size_t>(values::read_str_var_number(e))];
  core::expect_comma(e);
  std::string v = core::read_string_arg(e);
  if (target.size() + v.size() >= kMaxAddedString)
    core::report_error(e, "エラー", "足し合わせた結果の文字列が長すぎます。");
  target += v;
}

}  // namespace

// add %n, value | add $n, string
void cmd_add(Engine& e) {
  values::blanks(e);
  if (e.script.here() == '$') return add_string(e);
  update_int(e, "addの第一引数は数字／文字変数です。",
             [](std::int32_t a, std::int32_t b) { return wrap(std::int64_t{a} + b); });
}

// sub %n, value
void cmd_sub(Engine& e) {
  update_int(e, "subの第一引数は数字変数です。",
             [](std::int32_t a, std::int32_t b) { return wrap(std::int64_t{a} - b); });
}

// inc %n
void cmd_inc(Engine& e) { step(e, "incの引数は数字変数です。", 1u); }

// dec %n
void cmd_dec(Engine& e) { step(e, "decの引数は数字変数です。", 0xFFFFFFFFu); }

}  // namespace zephel
