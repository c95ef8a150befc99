#include "core/engine.h"

namespace zephel::lua {

void init(Engine&) {}
void reset(Engine&) {}

}  // namespace zephel::lua
