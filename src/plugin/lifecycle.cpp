#include "core/engine.h"

namespace zephel::plugin {

// The DLL cache is kept: libraries stay loaded for the whole run, across
// resets and script reloads.
void init(Engine& e) {
  bind_exports(e);
  e.plugin.in_plugin = false;
}

void reset(Engine&) {}

}  // namespace zephel::plugin
