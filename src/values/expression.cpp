// Integer terms and expressions.
#include <cstdint>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/trace.h"

namespace zephel::core {

namespace {

std::int32_t read_number(Engine& e) {
  ScriptState& s = e.script;
  std::int64_t v = 0;
  while (s.here() >= '0' && s.here() <= '9') {
    v = v * 10 + (s.here() - '0');
    if (v > 0xFFFFFFFFll) v = 0xFFFFFFFFll;  // keep the C library's wrap bounded
    ++s.cursor;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::int32_t read_variable(Engine& e) {
  ++e.script.cursor;  // '%'
  std::int32_t n = read_int_term(e);
  if (n < 0 || n > 4095) report_error(e, "エラー", "数字変数番号が範囲外です。");
  std::int32_t v = e.vars.num[static_cast<std::size_t>(n)];
  if (e.debug.window_open)
    trace_value(e, "数字変数%" + std::to_string(n) + "へアクセス：値" + std::to_string(v));
  return v;
}

}  // namespace

std::int32_t read_int_term(Engine& e) {
  skip_blanks(e);
  ScriptState& s = e.script;
  char c = s.here();
  std::int32_t v = 0;
  if (c >= '0' && c <= '9') {
    v = read_number(e);
  } else if (c == '-') {
    ++s.cursor;
    v = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(read_int_term(e)));
  } else if (c == '%') {
    v = read_variable(e);
  } else if (c == '[') {
    ++s.cursor;
    v = read_int_arg(e);
    skip_blanks(e);
    if (s.here() == ']') ++s.cursor;
    if (e.debug.window_open) trace_value(e, "[]内の式の値" + std::to_string(v));
  } else {
    std::string name = read_token(e);
    const std::int32_t* alias = values::find_num_alias(e, name);
    if (!alias) report_error(e, "構文エラー", "数値が来るべきところに数値がありません。");
    v = *alias;
    if (e.debug.window_open)
      trace_value(e, "エイリアス" + name + "へアクセス：値" + std::to_string(v));
  }
  skip_blanks(e);
  return v;
}

std::int32_t read_int_arg(Engine& e) {
  std::int32_t v = read_int_term(e);
  ScriptState& s = e.script;
  for (;;) {
    skip_blanks(e);
    char c = s.here();
    if (c != '+' && c != '-') return v;
    ++s.cursor;
    std::int32_t r = read_int_term(e);
    auto uv = static_cast<std::uint32_t>(v), ur = static_cast<std::uint32_t>(r);
    v = static_cast<std::int32_t>(c == '+' ? uv + ur : uv - ur);
  }
}

}  // namespace zephel::core
