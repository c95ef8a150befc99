// Plug-in libraries: the DLL cache every plug-in procedure is found through,
// the functions the engine exports to plug-ins (include/zephel/plugin.h) and
// the exec_dll and font2bmp commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_library.h"
#include "zephel/plugin.h"

namespace zephel {
struct Engine;
}

namespace zephel::plugin {

constexpr std::size_t kDllSlots = 256;

// One library of the cache, under the name the game asked for (compared byte
// for byte). A library that failed to open keeps its slot with a null
// handle and is not tried again.
struct DllSlot {
  std::string name;
  platform::SharedLibrary library;
};

struct PluginState {
  bool allowed = false;             // --allow-plugins
  std::vector<DllSlot> dlls;        // filled in order, never emptied during the run
  std::vector<std::string> told;    // plug-ins the player was told were refused
  bool in_plugin = false;           // exec_dll runs: repaints leave the window alone
  // The drawing-context records handed to plug-ins, refreshed on each call
  // (the surfaces move when the screen is made again).
  ZephelSurface dest_dc{}, src_dc{};
};

// GetPluginProc: the procedure `procedure` of the library the game calls
// `library` (a Windows name such as "fade.dll" or "dll\zpdx.dll"), or null.
// The library is looked for only inside the game folder, as `name.so` and
// then as the name itself when that file is an ELF library, and only when
// plug-ins are allowed; otherwise the player is told once which plug-in the
// game wanted. `why`, when given, receives the reason for a null result.
void* find_procedure(Engine& e, std::string_view library, const char* procedure, std::string* why = nullptr);

// An export that a plug-in called may have met a script error or the end of
// the run; it keeps that stop instead of unwinding through the plug-in's C
// frames. Every caller of a plug-in procedure calls this once it returned.
void rethrow_pending(Engine& e);

// Calls the finalisation entry of every loaded layer plug-in.
void finalize_layers(Engine& e);

// Makes `e` the engine the exported functions act on (one engine a process
// serves plug-ins; the last one initialised).
void bind_exports(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::plugin
