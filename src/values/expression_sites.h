// Integer expressions and terms learned per script offset (core/sites.h):
// the second time an offset is read, its form is put into postfix steps;
// from then on the steps are evaluated instead of reading the text. Only
// forms whose reading cannot report are learned, and a step that would
// report (a division by zero, a subscript out of range, an undeclared
// array) gives up, so the text reader runs and makes the report exactly
// as before. Nothing is learned or used while the trace window is open
// (every value read is traced there). Private to the expression reader.
#pragma once

#include <cstdint>

#include "core/engine.h"
#include "core/readers.h"
#include "core/sites.h"

namespace zephel::core::sites {

enum class Form : std::int32_t { Arg = 0, Term = 1 };

// Deepest nesting the steps hold; the readers' own nesting check can then
// never fire inside a learned form while the readers are this shallow.
constexpr int kMaxLearnedNesting = 6;

bool evaluate(Engine& e, ExprSite& site, std::int32_t& out);
// The steps of `?a[%m]` (a number, a variable, one element).
bool is_one_element(const ExprSite& site);
// After the text reader read `form` from `start` to the cursor as `value`.
void learn(Engine& e, Form form, std::int32_t start, std::int32_t value);

inline bool usable(const Engine& e, std::int32_t at) {
  return !e.debug.window_open && at < e.script.length &&
         e.script.term_depth <= kMaxTermNesting - 2 * kMaxLearnedNesting;
}

inline std::int32_t key_of(std::int32_t at, Form form) { return at * 2 + static_cast<std::int32_t>(form); }

inline ExprSite* slot_of(SiteCache& c, std::int32_t key) {
  return c.expr ? &c.expr[static_cast<std::size_t>(key) & (kExprSiteSlots - 1)] : nullptr;
}

// The learned form at the cursor: true with its value, the cursor moved to
// where the text reader would have left it.
inline bool use(Engine& e, Form form, std::int32_t& out) {
  ScriptState& s = e.script;
  std::int32_t at = s.cursor;
  if (!usable(e, at)) return false;
  std::int32_t key = key_of(at, form);
  ExprSite* site = slot_of(s.sites, key);
  if (!site || site->key != key || site->epoch != s.sites.epoch || site->size == 0) return false;
  if (site->size == 1 && site->steps[0].op == ExprOp::Variable) {
    out = e.vars.num[static_cast<std::size_t>(site->steps[0].value)];
  } else if (site->size == 1 && site->steps[0].op == ExprOp::Number) {
    out = site->steps[0].value;
  } else if (!evaluate(e, *site, out)) {
    return false;
  }
  s.cursor = site->end;
  return true;
}

}  // namespace zephel::core::sites
