#include "plugin/plugin.h"

#include "core/engine.h"
#include "graphics/screen_internal.h"

namespace zephel::plugin {

// Layer plug-ins are the screen's (graphics/screen.h): their Finalize runs there.
void finalize_layers(Engine& e) { graphics::finalize_layers(e); }

// The screen keeps the cache of opened libraries for now (its plug-ins
// came first); every other user asks here.
void* procedure(Engine& e, const std::string& library, const char* name, std::string& why) {
  return graphics::plugin_procedure(e, library, name, why);
}

}  // namespace zephel::plugin
