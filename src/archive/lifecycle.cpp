#include "core/engine.h"

namespace zephel::archive {

void init(Engine&) {}
void reset(Engine&) {}

}  // namespace zephel::archive
