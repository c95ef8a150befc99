// Plug-in libraries: the DLL cache and the exported engine functions.
#pragma once

#include <string>

namespace zephel {
struct Engine;
}

namespace zephel::plugin {

struct PluginState {
  bool allowed = false;  // --allow-plugins
};

// GetPluginProc: an exported procedure of a plug-in library (named as on
// Windows), from the cache of libraries opened for the run; null with the
// reason in `why` (also when plug-ins are not allowed).
void* procedure(Engine& e, const std::string& library, const char* name, std::string& why);
// Calls the finalisation entry of every loaded layer plug-in.
void finalize_layers(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::plugin
