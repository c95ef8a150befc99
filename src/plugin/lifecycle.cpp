#include "core/engine.h"

namespace zephel::plugin {

void init(Engine&) {}
void reset(Engine&) {}

}  // namespace zephel::plugin
