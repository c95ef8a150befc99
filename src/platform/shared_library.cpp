/*
 * Goes through the dynamic loader to open a plug-in library and look up its C symbols by handle,
 * with a null result when either step fails.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace zephel::platform {

SharedLibrary open_shared_library(const std::string& path, std::string& error) {
  // RTLD_NOW: a library with missing symbols fails here, not in mid-call.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    error = why ? why : "cannot open " + path;
  }
  return SharedLibrary{h};
}

void* find_symbol(SharedLibrary lib, const char* name) {
  if (!lib.handle) return nullptr;
  return dlsym(lib.handle, name);
}

std::string shared_object_name(const std::string& windows_name) {
  std::string::size_type slash = windows_name.find_last_of("/\\");
  std::string::size_type dot = windows_name.rfind('.');
  // A dot counts only after the last separator: `v1.2/fade` has none there and becomes
  // `v1.2/fade.so`.
  bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!has_ext) return windows_name + ".so";
  std::string ext = windows_name.substr(dot + 1);
  // Only this copy is lowered, so `FADE.DLL` gives `FADE.so` with its stem unchanged.
  for (char& c : ext) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  if (ext == "dll") return windows_name.substr(0, dot) + ".so";
  return windows_name;
}

}  // namespace zephel::platform
