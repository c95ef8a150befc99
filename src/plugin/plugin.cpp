#include "plugin/plugin.h"

namespace zephel::plugin {

void finalize_layers(Engine&) {}  // no layer plug-in can be loaded yet

}  // namespace zephel::plugin
