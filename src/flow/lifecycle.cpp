#include "core/engine.h"

namespace zephel::flow {

// The hook labels, tag mode and the user commands last until definereset.
void init(Engine& e) {
  e.flow = FlowState{};
  e.flow.stack.reserve(kGosubStackSize);
}

// The reset empties the stack; what referred to its entries goes with it.
void reset(Engine& e) {
  FlowState& f = e.flow;
  f.stack.clear();
  f.deferred_clear = false;
  f.textgosub_pending = false;
  f.textgosub_running = false;
  f.textgosub_marker = -1;
}

}  // namespace zephel::flow
