#include "core/engine.h"

namespace zephel::sound {

void init(Engine&) {}
void reset(Engine&) {}

}  // namespace zephel::sound
