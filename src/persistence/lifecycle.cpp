#include "core/engine.h"

namespace zephel::persistence {

void init(Engine&) {}

void reset(Engine& e) { e.persist.save_point_armed = true; }

}  // namespace zephel::persistence
