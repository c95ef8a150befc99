// if / notif: tests joined by && or ||; a false condition skips the line.
#include <cstring>
#include <memory>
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

int order_of(std::int32_t a, std::int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Where a test of two integers was read: what a condition site keeps.
struct IntegerTest {
  bool seen = false;
  Compare compare = Compare::None;
  std::int32_t left_at = 0, right_at = 0, end = 0;
};

// One test. False from `stop`: the condition ends here (a lone '!').
bool read_test(Engine& e, bool& result, bool& stop, IntegerTest& form) {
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
    form.left_at = e.script.cursor;
    std::int32_t a = core::read_int_arg(e);
    k = read_operator(e);
    if (k == Compare::None) { stop = true; return result; }
    form.right_at = e.script.cursor;
    std::int32_t b = core::read_int_arg(e);
    form.end = e.script.cursor;
    form.compare = k;
    form.seen = true;
    order = order_of(a, b);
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
// `single`: the condition was one test of two integers, read as `form`.
bool condition(Engine& e, bool invert, IntegerTest& form, bool& single) {
  bool result = false, any = false, stop = false;
  Join join = Join::None;
  single = false;
  for (int tests = 1;; ++tests) {
    form.seen = false;
    read_test(e, result, stop, form);
    if (stop) break;  // the previous test's result stands
    if (invert) result = !result;
    any = any || result;
    Join next = read_join(e, join);
    if (next == Join::None) {
      single = tests == 1 && form.seen;
      break;
    }
    join = next;
    if (join == Join::And && !result) return false;  // the other tests are not read
  }
  if (join == Join::Or && !invert) return any;
  return result;
}

std::int32_t line_after(const Engine& e, std::int32_t p) {
  const char* b = e.script.buffer.data();
  while (b[p] != '\n' && b[p] != '\0') ++p;
  return b[p] == '\n' ? p + 1 : p;
}

void skip_line(Engine& e) { e.script.cursor = line_after(e, e.script.cursor); }

// ---- conditions learned per offset (core/sites.h)

core::ConditionSite* condition_slot(Engine& e, std::int32_t at) {
  core::SiteCache& c = e.script.sites;
  if (!c.conditions) c.conditions = std::make_unique<core::ConditionSite[]>(core::kConditionSiteSlots);
  return &c.conditions[static_cast<std::size_t>(at) % core::kConditionSiteSlots];
}

// The learned condition at the cursor: true with its result, the cursor
// where the condition reader would have left it. The two values are read
// by the expression reader as before (its reports and learned forms); the
// operator, the blanks and the line's end are known. Not while the trace
// window is open.
bool learned_condition(Engine& e, bool invert, bool& result) {
  core::ScriptState& s = e.script;
  if (!s.sites.conditions || e.debug.window_open) return false;
  std::int32_t at = s.cursor;
  const core::ConditionSite& c = s.sites.conditions[static_cast<std::size_t>(at) % core::kConditionSiteSlots];
  if (c.offset != at || c.epoch != s.sites.epoch) return false;
  // Copied first: the values' reading may learn other conditions.
  std::int32_t right_at = c.right_at, end = c.end, skip_to = c.skip_to;
  auto compare = static_cast<Compare>(c.compare);
  s.cursor = c.left_at;
  std::int32_t a = core::read_int_arg(e);
  s.cursor = right_at;
  std::int32_t b = core::read_int_arg(e);
  result = holds(compare, order_of(a, b)) != invert;
  s.cursor = result ? end : skip_to;
  return true;
}

void run_condition(Engine& e, bool invert) {
  bool result = false;
  if (learned_condition(e, invert, result)) return;
  std::int32_t at = e.script.cursor;
  IntegerTest form;
  bool single = false;
  result = condition(e, invert, form, single);
  if (!result) skip_line(e);
  if (!single || e.debug.window_open || at >= e.script.length) return;
  core::ConditionSite& c = *condition_slot(e, at);
  c.epoch = e.script.sites.epoch;
  c.offset = at;
  c.left_at = form.left_at;
  c.right_at = form.right_at;
  c.end = form.end;
  c.skip_to = line_after(e, form.end);
  c.compare = static_cast<std::uint8_t>(form.compare);
}

}  // namespace

// if condition command...
void cmd_if(Engine& e) { run_condition(e, false); }

// notif condition command...
void cmd_notif(Engine& e) { run_condition(e, true); }

}  // namespace zephel
