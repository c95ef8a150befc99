// Learning `%n,` before a value (values/data_args.h): only the form whose
// reading can neither report nor trace, a number written in digits.
#include "values/data_args.h"

namespace zephel::values {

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
  core::TargetSite& t = s.sites.targets[static_cast<std::size_t>(start) % core::kTargetSiteSlots];
  t.epoch = s.sites.epoch;
  t.offset = start;
  t.value_at = p;
  t.variable = n;
}

}  // namespace zephel::values
