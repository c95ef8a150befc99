// The variable arguments of the data commands (private to this folder).
// Each reports its command's own message, under the title given, when the
// argument does not begin with the kind of variable asked for.
#pragma once

#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel::values {

// The readers' blank skipping and comma, inline for the data commands,
// which run in the scripts' loops.
inline void blanks(Engine& e) {
  const char* b = e.script.buffer.data();
  std::int32_t c = e.script.cursor;
  while (b[c] == ' ' || b[c] == '\t') ++c;
  e.script.cursor = c;
}

inline void comma(Engine& e) {
  blanks(e);
  if (e.script.here() != ',') return core::expect_comma(e);  // reports
  ++e.script.cursor;
  blanks(e);
}

// Only the variables that have a limit are clamped; usually there are none.
inline void clamp_limited(Engine& e) {
  if (!e.vars.limited.empty()) clamp_limited_variables(e);
}

// `%n`, the number an integer term.
inline std::int32_t& int_target(Engine& e, const char* message, const char* title = "構文エラー") {
  blanks(e);
  if (e.script.here() != '%') core::report_error(e, title, message);
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n >= kVariableCount) checked_num_index(e, n);  // reports
  return e.vars.num[static_cast<std::size_t>(n)];
}

// `%n`, the number a whole integer expression (the clock commands).
inline std::int32_t& int_target_expr(Engine& e, const char* message,
                                     const char* title = "構文エラー") {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, title, message);
  ++e.script.cursor;
  return e.vars.num[static_cast<std::size_t>(checked_num_index(e, core::read_int_arg(e)))];
}

// `$n`, the number an integer term.
inline std::string& str_target(Engine& e, const char* message, const char* title = "構文エラー") {
  core::skip_blanks(e);
  if (e.script.here() != '$') core::report_error(e, title, message);
  ++e.script.cursor;
  return e.vars.str[static_cast<std::size_t>(read_str_var_number(e))];
}

// The low 32 bits of a result, as the games' 32-bit arithmetic keeps them.
inline std::int32_t wrap(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// ---- `%n,` learned per offset (core/sites.h)

// The learned `%n,` at the cursor (a plain number n, blanks and a comma),
// with the cursor moved to the value; null, nothing moved, when there is
// none or the trace window is open (it shows every value read).
inline core::TargetSite* known_target(Engine& e) {
  core::ScriptState& s = e.script;
  if (!s.sites.targets || e.debug.window_open) return nullptr;
  std::int32_t at = s.cursor;
  core::TargetSite& t = s.sites.targets[static_cast<std::size_t>(at) % core::kTargetSiteSlots];
  if (t.offset != at || t.epoch != s.sites.epoch) return nullptr;
  s.cursor = t.value_at;
  return &t;
}

// After the text readers read `%n,` from `start` up to the cursor: keeps
// it when it is that plain form.
void learn_target(Engine& e, std::int32_t start);
// After read_int_arg read the value of `t` up to the cursor: keeps it in
// `t` when the expression reader has learned it as a plain number, `%m` or
// `?a[%m]` (or that it is none of those).
void learn_target_value(Engine& e, core::TargetSite& t);

// The value of `t` as learned (a number, `%m`, or `?a[%m]` while its
// declaration is the one found then and the subscript is in range): true
// with it; false, for the expression reader to read (and report), else.
inline bool learned_value(const Engine& e, const core::TargetSite& t, std::int32_t& value) {
  switch (t.value_kind) {
    case core::TargetValue::Number: value = t.value; return true;
    case core::TargetValue::Variable: value = e.vars.num[static_cast<std::size_t>(t.value)]; return true;
    case core::TargetValue::Element: {
      const std::vector<ArrayDecl>& arrays = e.vars.arrays;
      if (t.array_decl < 0 || static_cast<std::size_t>(t.array_decl) >= arrays.size()) return false;
      const ArrayDecl& a = arrays[static_cast<std::size_t>(t.array_decl)];
      return a.number == t.array && one_dim_element(a, e.vars.num[static_cast<std::size_t>(t.value)], value);
    }
    default: return false;
  }
}

// The integer value after a learned `%n,`, the cursor at its first byte:
// what read_int_arg gives, read at once when it is learned.
inline std::int32_t target_value(Engine& e, core::TargetSite& t) {
  std::int32_t v = 0;
  // At the top level, where the expression reader surely uses what it learned.
  if (e.script.term_depth == 0 && learned_value(e, t, v)) {
    e.script.cursor = t.value_end;
    return v;
  }
  v = core::read_int_arg(e);
  if (t.value_kind == core::TargetValue::Unknown) learn_target_value(e, t);
  return v;
}

// A learned `%n,` at the cursor whose value was learned as a plain number,
// `%m` or `?a[%m]`, when both can be taken at once (no trace window, at the top
// level, no limited variables to clamp): the target, with `value` read and
// the cursor past it. Otherwise null, nothing moved. It calls nothing, so
// the commands of loops that use it need no frame.
inline std::int32_t* plain_update(Engine& e, std::int32_t& value) {
  core::ScriptState& s = e.script;
  if (!s.sites.targets || e.debug.window_open || s.term_depth != 0 || !e.vars.limited.empty())
    return nullptr;
  std::int32_t at = s.cursor;
  const core::TargetSite& t = s.sites.targets[static_cast<std::size_t>(at) % core::kTargetSiteSlots];
  if (t.offset != at || t.epoch != s.sites.epoch || !learned_value(e, t, value)) return nullptr;
  s.cursor = t.value_end;
  return &e.vars.num[static_cast<std::size_t>(t.variable)];
}

// update_int reading what plain_update does not take.
template <typename Op>
[[gnu::noinline]] void update_int_read(Engine& e, const char* message, Op op) {
  if (core::TargetSite* known = known_target(e)) {
    std::int32_t& target = e.vars.num[static_cast<std::size_t>(known->variable)];
    std::int32_t v = target_value(e, *known);
    target = op(target, v);
    clamp_limited(e);
    return;
  }
  // As the text reads, learning `%n,` for the next time.
  std::int32_t start = e.script.cursor;
  std::int32_t& target = int_target(e, message);
  comma(e);
  learn_target(e, start);
  std::int32_t v = core::read_int_arg(e);
  target = op(target, v);
  clamp_limited(e);
}

// `%n, value`: %n := op(%n, value), then the clamp of the limited variables.
template <typename Op>
void update_int(Engine& e, const char* message, Op op) {
  std::int32_t v = 0;
  if (std::int32_t* target = plain_update(e, v)) {
    *target = op(*target, v);
    return;
  }
  update_int_read(e, message, op);
}

}  // namespace zephel::values
