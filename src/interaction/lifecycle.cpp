#include "core/engine.h"

namespace zephel::interaction {

void init(Engine& e) { e.input = InteractionState{}; }

void reset(Engine& e) {
  e.input.reset_pending = false;
  e.input.trap = TrapState{};
  e.input.skip_mode = e.input.auto_mode = false;
}

}  // namespace zephel::interaction
