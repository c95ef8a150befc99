#include "core/engine.h"

namespace zephel::values {

// Before every script load: the local variables are cleared (the globals
// are loaded from the global save afterwards), the aliases and arrays go
// (the define block declares them again) and the global boundary is the
// default again until the new script's header says otherwise. The random
// generator is seeded again, as at start-up. Limits and
// the global-save flag are kept: the define block sets them again.
void init(Engine& e) {
  VariableState& v = e.vars;
  close_csv(e);  // no CSV file stays open into the new script
  clear_locals(e);
  v.global_boundary = kDefaultGlobalBoundary;
  v.num_aliases.clear();
  v.str_aliases.clear();
  v.num_alias_index.clear();
  v.str_alias_index.clear();
  v.arrays.clear();
  v.array_index.clear();
  v.array_elements = 0;
  seed_random(e);
}

void seed_random(Engine& e) { e.vars.random.state = e.platform.random_seed(); }

std::int32_t next_random(Engine& e) { return e.vars.random.next(); }

// The run cycle's reset clears the local variables and closes the CSV file
// (its records written, so nothing is lost).
void reset(Engine& e) {
  close_csv(e);
  clear_locals(e);
}

void shutdown(Engine& e) { close_csv(e); }

}  // namespace zephel::values
