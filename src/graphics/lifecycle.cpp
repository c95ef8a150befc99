#include "core/engine.h"

namespace zephel::graphics {

void init(Engine&) {}
void reset(Engine&) {}

}  // namespace zephel::graphics
