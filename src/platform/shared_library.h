// Plug-in libraries: shared objects opened by real path. The engine asks for
// them only when the player allowed plug-ins; this layer checks nothing.
#pragma once

#include <string>

namespace zephel::platform {

// An open library; null when none. Libraries stay open for the run (their
// code may be called until shutdown), so there is no close.
struct SharedLibrary {
  void* handle = nullptr;
  explicit operator bool() const { return handle != nullptr; }
};

// Opens the library at `path` (a real path, already resolved). On failure
// the handle is null and `error` holds the loader's reason.
SharedLibrary open_shared_library(const std::string& path, std::string& error);
// The address of an exported C symbol, or null.
void* find_symbol(SharedLibrary lib, const char* name);

// The file a plug-in named as on Windows is looked for as: `fade.dll` and
// `fade` become `fade.so`; another extension is kept.
std::string shared_object_name(const std::string& windows_name);

}  // namespace zephel::platform
