#include "core/engine.h"

namespace zephel::flow {

void init(Engine& e) { e.flow = FlowState{}; }

void reset(Engine& e) {
  e.flow.stack.clear();
  e.flow.deferred_clear = false;
}

}  // namespace zephel::flow
