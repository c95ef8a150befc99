// Learning `%n,` before a value (values/data_args.h): only the form whose
// reading can neither report nor trace, a number written in digits.
#include "values/data_args.h"
#include "values/expression_sites.h"

namespace zephel::values {

// Rescans the text from start without moving the cursor, and records a site only if the scan ends
// at s.cursor. For `%12, 5` it keeps variable 12 and, in value_at, the offset of the 5.
void learn_target(Engine& e, std::int32_t start) {
  core::ScriptState& s = e.script;
  if (e.debug.window_open || start < 0 || start >= s.length) return;
  const char* b = s.buffer.data();
  std::int32_t p = start;
  auto blanks = [&] {
    while (b[p] == ' ' || b[p] == '\t') ++p;
  };
  blanks();
  if (b[p] != '%') return;
  ++p;
  std::int32_t n = 0, digits = 0;
  for (; b[p] >= '0' && b[p] <= '9'; ++p) {
    // Four digits are enough for any number below kVariableCount, and the cap keeps n from
    // overflowing; `%00012` is therefore not learned.
    if (++digits > 4) return;
    n = n * 10 + (b[p] - '0');
  }
  if (digits == 0 || n >= kVariableCount) return;
  blanks();
  if (b[p] != ',') return;
  ++p;
  blanks();
  // The readers must have stopped where this reading does.
  if (p != s.cursor) return;
  if (!s.sites.targets) s.sites.targets = std::make_unique<core::TargetSite[]>(core::kTargetSiteSlots);
  // Starts that are equal modulo kTargetSiteSlots share a slot, so a newer one replaces the older.
  core::TargetSite& t = s.sites.targets[static_cast<std::size_t>(start) % core::kTargetSiteSlots];
  t.epoch = s.sites.epoch;
  t.offset = start;
  t.value_at = p;
  t.variable = n;
  t.value_kind = core::TargetValue::Unknown;
}

void learn_target_value(Engine& e, core::TargetSite& t) {
  const core::ScriptState& s = e.script;
  std::int32_t key = core::sites::key_of(t.value_at, core::sites::Form::Arg);
  // The slot may hold another key or epoch, so both are compared before its steps are used; on a
  // mismatch value_kind stays as it was.
  const core::ExprSite* site = core::sites::slot_of(e.script.sites, key);
  if (!site || site->key != key || site->epoch != s.sites.epoch || site->size == 0 ||
      site->end != s.cursor)
    return;  // not learned yet
  const core::ExprStep& step = site->steps[0];
  // Tested before the size check below, which would class this form, with its several steps, as
  // Other.
  if (core::sites::is_one_element(*site)) {
    t.value_kind = core::TargetValue::Element;
    t.array = step.value;
    t.value = site->steps[1].value;
    t.array_decl = site->steps[2].value;
    t.value_end = site->end;
    return;
  }
  if (site->size != 1 || (step.op != core::ExprOp::Number && step.op != core::ExprOp::Variable)) {
    t.value_kind = core::TargetValue::Other;
    return;
  }
  t.value_kind = step.op == core::ExprOp::Number ? core::TargetValue::Number : core::TargetValue::Variable;
  t.value = step.value;
  t.value_end = site->end;
}

}  // namespace zephel::values
