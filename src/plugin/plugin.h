// Plug-in libraries: the DLL cache and the exported engine functions.
#pragma once

namespace zephel {
struct Engine;
}

namespace zephel::plugin {

struct PluginState {
  bool allowed = false;  // --allow-plugins
};

// Calls the finalisation entry of every loaded layer plug-in.
void finalize_layers(Engine& e);

}  // namespace zephel::plugin
