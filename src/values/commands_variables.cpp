// Assignment and declaration commands.
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "values/data_args.h"

namespace zephel {

namespace {

using core::expect_comma;
using core::read_int_arg;

// Steps over `c` after blanks; false (nothing consumed) when it is not there.
bool take(Engine& e, char c) {
  core::skip_blanks(e);
  if (e.script.here() != c) return false;
  ++e.script.cursor;
  return true;
}

// mov3 ... mov10: N values into %n ... %n+N-1.
void mov_n(Engine& e, int count, const char* name) {
  if (!take(e, '%'))
    core::report_error(e, "構文エラー", std::string(name) + "の第一引数は数字変数です。");
  int n = values::read_num_var_number(e);
  if (n > values::kVariableCount - count)
    core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  for (int i = 0; i < count; ++i) {
    expect_comma(e);
    e.vars.num[static_cast<std::size_t>(n + i)] = read_int_arg(e);
  }
  values::clamp_limited_variables(e);
}

// mov reading what plain_update does not take.
[[gnu::noinline]] void mov_read(Engine& e) {
  if (core::TargetSite* known = values::known_target(e)) {
    e.vars.num[static_cast<std::size_t>(known->variable)] = values::target_value(e, *known);
    values::clamp_limited(e);
    return;
  }
  std::int32_t start = e.script.cursor;
  if (take(e, '%')) {
    int n = values::read_num_var_number(e);
    expect_comma(e);
    values::learn_target(e, start);
    e.vars.num[static_cast<std::size_t>(n)] = read_int_arg(e);
    if (!e.vars.limited.empty()) values::clamp_limited_variables(e);
  } else if (take(e, '$')) {
    int n = values::read_str_var_number(e);
    expect_comma(e);
    core::assign_string_arg(e, e.vars.str[static_cast<std::size_t>(n)]);
  } else if (take(e, '?')) {
    values::ArrayRef ref = values::read_array_ref(e, values::RefMode::Element);
    expect_comma(e);
    std::int32_t v = read_int_arg(e);
    values::array_element(e, ref) = v;  // array writes are never clamped
  } else {
    core::report_error(e, "構文エラー", "movの第一引数は数字／文字変数／配列です。");
  }
}

}  // namespace

// mov %n, value | mov $n, string | mov ?n[i]..., value
void cmd_mov(Engine& e) {
  std::int32_t v = 0;
  if (std::int32_t* target = values::plain_update(e, v)) {
    *target = v;
    return;
  }
  mov_read(e);
}

// mov3 %n, a, b, c
void cmd_mov3(Engine& e) { mov_n(e, 3, "mov3"); }
// mov4 %n, a, b, c, d
void cmd_mov4(Engine& e) { mov_n(e, 4, "mov4"); }
// mov5 %n, a, b, c, d, e
void cmd_mov5(Engine& e) { mov_n(e, 5, "mov5"); }
// mov6 %n, six values
void cmd_mov6(Engine& e) { mov_n(e, 6, "mov6"); }
// mov7 %n, seven values
void cmd_mov7(Engine& e) { mov_n(e, 7, "mov7"); }
// mov8 %n, eight values
void cmd_mov8(Engine& e) { mov_n(e, 8, "mov8"); }
// mov9 %n, nine values
void cmd_mov9(Engine& e) { mov_n(e, 9, "mov9"); }
// mov10 %n, ten values
void cmd_mov10(Engine& e) { mov_n(e, 10, "mov10"); }

// movl ?n[i]..., v0, v1, ... vm  (one value per index of the last dimension)
void cmd_movl(Engine& e) {
  if (!take(e, '?')) core::report_error(e, "エラー", "movlの第一引数は?数字です。");
  values::ArrayRef ref = values::read_array_ref(e, values::RefMode::LastDimension);
  std::int32_t last = values::last_dimension_largest(e, ref);
  for (std::int32_t i = 0; i <= last; ++i) {
    expect_comma(e);
    std::int32_t v = read_int_arg(e);
    values::array_element(e, ref, i) = v;
  }
}

// dim ?n[m0][m1]...
void cmd_dim(Engine& e) {
  if (!take(e, '?')) core::report_error(e, "エラー", "Dim文の第一引数は~数字です。");
  std::vector<std::int32_t> largest;
  values::ArrayRef ref = values::read_array_ref(e, values::RefMode::Unchecked, &largest);
  values::declare_array(e, ref.number, largest);
}

// numalias name, value
void cmd_numalias(Engine& e) {
  std::string name = core::read_token(e);
  expect_comma(e);
  std::int32_t v = read_int_arg(e);
  values::add_num_alias(e, name, v);
}

// stralias name, string
void cmd_stralias(Engine& e) {
  std::string name = core::read_token(e);
  expect_comma(e);
  std::string v = core::read_string_arg(e);
  values::add_string_alias(e, name, std::move(v));
}

// intlimit n, min, max   (n is a variable number, written without %)
void cmd_intlimit(Engine& e) {
  int n = values::read_num_var_number(e);
  expect_comma(e);
  std::int32_t min = read_int_arg(e);
  expect_comma(e);
  std::int32_t max = read_int_arg(e);
  values::set_limit(e, n, min, max);
}

// globalon
void cmd_globalon(Engine& e) { e.vars.global_save = true; }

}  // namespace zephel
