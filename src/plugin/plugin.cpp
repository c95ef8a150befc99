#include "plugin/plugin.h"

#include "core/engine.h"

namespace zephel::plugin {

// Layer plug-ins are the screen's (graphics/screen.h): their Finalize runs there.
void finalize_layers(Engine& e) { graphics::finalize_layers(e); }

}  // namespace zephel::plugin
