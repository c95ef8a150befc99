#include "core/engine.h"

namespace zephel::values {

void init(Engine& e) {
  e.vars.num_aliases.clear();
  e.vars.str_aliases.clear();
}

void reset(Engine& e) { clear_locals(e); }

}  // namespace zephel::values
