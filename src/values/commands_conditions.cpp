// if / notif: tests joined by && or ||; a false condition skips the line.
#include <cstring>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel {

namespace {

enum class Compare { Equal, NotEqual, GreaterEqual, LessEqual, Greater, Less, None };

[[noreturn]] void bad_condition(Engine& e) {
  core::report_error(e, "エラー", "if条件式が間違っています。");
}

// The operator after the left side. None: a '!' without '=', where the
// reading of the condition stops (the cursor stays on the '!').
Compare read_operator(Engine& e) {
  core::skip_blanks(e);
  core::ScriptState& s = e.script;
  char c = s.here(), d = s.at(s.cursor + 1);
  auto two = [&](Compare k) { s.cursor += 2; return k; };
  auto one = [&](Compare k) { s.cursor += 1; return k; };
  switch (c) {
    case '=': return d == '=' ? two(Compare::Equal) : one(Compare::Equal);
    case '!': return d == '=' ? two(Compare::NotEqual) : Compare::None;
    case '<':
      if (d == '>') return two(Compare::NotEqual);
      return d == '=' ? two(Compare::LessEqual) : one(Compare::Less);
    case '>': return d == '=' ? two(Compare::GreaterEqual) : one(Compare::Greater);
    default: bad_condition(e);
  }
}

bool holds(Compare k, int order) {
  switch (k) {
    case Compare::Equal: return order == 0;
    case Compare::NotEqual: return order != 0;
    case Compare::GreaterEqual: return order >= 0;
    case Compare::LessEqual: return order <= 0;
    case Compare::Greater: return order > 0;
    case Compare::Less: return order < 0;
    case Compare::None: break;
  }
  return false;
}

// The log tests: `fchk "file"` and `lchk *label`.
bool log_test(Engine& e, char first) {
  std::string word = core::read_token(e);
  bool file = first == 'f';
  if (word != (file ? "fchk" : "lchk")) bad_condition(e);
  if (e.shell.define_phase == 1)
    core::report_error(e, "エラー", file ? "fchk条件式は、定義ブロックでは使えません。"
                                         : "lchk条件式は、定義ブロックでは使えません。");
  if (file) return persistence::file_logged(e, core::read_string_arg(e));
  return persistence::label_logged(e, core::read_label(e));
}

// One test. False from `stop`: the condition ends here (a lone '!').
bool read_test(Engine& e, bool& result, bool& stop) {
  core::skip_blanks(e);
  char c = e.script.here();
  if (c == 'f' || c == 'l') return result = log_test(e, c);
  int order = 0;
  Compare k;
  if (c == '"' || c == '$') {
    std::string a = core::read_string_arg(e);
    k = read_operator(e);
    if (k == Compare::None) { stop = true; return result; }
    std::string b = core::read_string_arg(e);
    order = std::strcmp(a.c_str(), b.c_str());  // bytes as unsigned values
  } else {
    std::int32_t a = core::read_int_arg(e);
    k = read_operator(e);
    if (k == Compare::None) { stop = true; return result; }
    std::int32_t b = core::read_int_arg(e);
    order = a < b ? -1 : (a > b ? 1 : 0);
  }
  return result = holds(k, order);
}

enum class Join { None, And, Or };

// Steps over `&`/`&&` or `|`/`||`; None when neither follows.
Join read_join(Engine& e, Join so_far) {
  core::ScriptState& s = e.script;
  char c = s.here();
  if (c != '&' && c != '|') return Join::None;
  Join j = c == '&' ? Join::And : Join::Or;
  if (so_far != Join::None && so_far != j)
    core::report_error(e, "エラー", "&と|は混在させないでください。");
  ++s.cursor;
  if (s.here() == c) ++s.cursor;
  return j;
}

// Reads the condition; true when the rest of the line runs. `invert` is
// notif: every test is inverted; with || only the last test decides.
bool condition(Engine& e, bool invert) {
  bool result = false, any = false, stop = false;
  Join join = Join::None;
  for (;;) {
    read_test(e, result, stop);
    if (stop) break;  // the previous test's result stands
    if (invert) result = !result;
    any = any || result;
    Join next = read_join(e, join);
    if (next == Join::None) break;
    join = next;
    if (join == Join::And && !result) return false;  // the other tests are not read
  }
  if (join == Join::Or && !invert) return any;
  return result;
}

void skip_line(Engine& e) {
  core::ScriptState& s = e.script;
  while (s.here() != '\n' && s.here() != '\0') ++s.cursor;
  if (s.here() == '\n') ++s.cursor;
}

}  // namespace

// if condition command...
void cmd_if(Engine& e) {
  if (!condition(e, false)) skip_line(e);
}

// notif condition command...
void cmd_notif(Engine& e) {
  if (!condition(e, true)) skip_line(e);
}

}  // namespace zephel
