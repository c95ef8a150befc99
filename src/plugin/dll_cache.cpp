// The DLL cache: every plug-in procedure of the engine is found here. A
// library is looked for only inside the game folder (the resolver refuses
// names and links that lead out), never through the system's search path,
// and only when the player allowed plug-ins.
#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "plugin/plugin.h"
#include "platform/files.h"

namespace zephel::plugin {

namespace {

bool ends_with_dll(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'l' && (ext[3] | 0x20) == 'l';
}

bool is_elf_file(const std::string& path) {
  std::FILE* f = platform::open_regular_file(path);
  if (!f) return false;
  char magic[4] = {};
  bool elf = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
  std::fclose(f);
  return elf;
}

// The real path of the library a game names, inside the game folder.
std::optional<std::string> library_file(Engine& e, std::string_view library) {
  const std::string name(library);
  if (auto so = e.files.resolve(platform::shared_object_name(name))) return so;
  // A Linux library shipped under its Windows name.
  if (ends_with_dll(name))
    if (auto dll = e.files.resolve(name); dll && is_elf_file(*dll)) return dll;
  return std::nullopt;
}

void tell_refused_once(Engine& e, const std::string& library) {
  PluginState& p = e.plugin;
  for (const std::string& t : p.told)
    if (t == library) return;
  p.told.push_back(library);
  std::fprintf(stderr, "zephel: the game wanted the plug-in %s; plug-ins load only with --allow-plugins\n",
               e.platform.to_utf8(library).c_str());
}

DllSlot* slot_of(Engine& e, std::string_view library, std::string& why) {
  PluginState& p = e.plugin;
  for (DllSlot& s : p.dlls)
    if (s.name == library) return &s;
  if (p.dlls.size() >= kDllSlots) {
    why = "the plug-in cache is full (256 libraries): " + std::string(library);
    return nullptr;
  }
  DllSlot slot{std::string(library), {}};
  if (auto path = library_file(e, library)) slot.library = platform::open_shared_library(*path, why);
  else why = "no such plug-in in the game folder: " + platform::shared_object_name(std::string(library));
  p.dlls.push_back(std::move(slot));
  return &p.dlls.back();
}

}  // namespace

void* find_procedure(Engine& e, std::string_view library, const char* procedure, std::string* why_out) {
  std::string why;
  void* proc = nullptr;
  if (!e.plugin.allowed) {
    tell_refused_once(e, std::string(library));
    why = "plug-ins are not allowed (--allow-plugins): " + std::string(library);
  } else if (DllSlot* slot = slot_of(e, library, why); slot && slot->library) {
    proc = platform::find_symbol(slot->library, procedure);
    if (!proc) why = std::string(library) + " has no " + procedure;
  } else if (slot && why.empty()) {
    why = "the plug-in could not be opened: " + std::string(library);
  }
  if (why_out) *why_out = why;
  return proc;
}

}  // namespace zephel::plugin
