// Result variables of the interaction commands.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "interaction/input_internal.h"

namespace zephel::interaction {

// The blanks stay skipped even when the answer is false; the byte compared is not consumed, so
// callers step over it themselves.
bool next_is(Engine& e, char c) {
  core::skip_blanks(e);
  return e.script.here() == c;
}

// The range check here is what lets store_num use n as an index directly.
int read_num_var(Engine& e, std::string_view syntax_message) {
  if (!next_is(e, '%')) core::report_error(e, "構文エラー", syntax_message);
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n >= values::kVariableCount)
    core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  return n;
}

int read_str_var(Engine& e, std::string_view syntax_message) {
  if (!next_is(e, '$')) core::report_error(e, "構文エラー", syntax_message);
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n >= values::kVariableCount)
    core::report_error(e, "エラー", "文字列変数番号が範囲外です。");
  return n;
}

// n is used as an index as it stands, so it must already have passed the check in read_num_var.
void store_num(Engine& e, int n, std::int32_t value) {
  e.vars.num[static_cast<std::size_t>(n)] = value;
}

// The value is stored before the clamp runs, so a limit on variable n applies to the new value
// too.
void store_num_limited(Engine& e, int n, std::int32_t value) {
  store_num(e, n, value);
  values::clamp_limited_variables(e);
}

void store_str(Engine& e, int n, std::string value) {
  e.vars.str[static_cast<std::size_t>(n)] = std::move(value);
}

}  // namespace zephel::interaction
