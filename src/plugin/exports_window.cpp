// The exported functions of the window, the input and the archives. Plug-ins
// call them with plain C arguments; every pointer may be null and every
// text may be of any length, so each is checked before use.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "archive/lookup.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "interaction/interaction.h"
#include "plugin/exports_internal.h"

namespace zephel::plugin {

namespace {

Engine* g_engine = nullptr;  // the C interface has no context argument: one engine a process

// Copies at most room - 1 bytes and the NUL.
void copy_text(char* out, std::size_t room, std::string_view text) {
  std::size_t n = std::min(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

int32_t archive_get(const char* name, char* path_out, int32_t* offset, int32_t* size, bool zp2) {
  Engine* e = exporting_engine();
  if (!e || !name) return 0;
  std::string path;
  std::int32_t off = 0, sz = 0;
  bool found = false;
  guarded(*e, [&] {
    found = zp2 ? archive::zp2_get_file(*e, name, path, off, sz) : archive::zpa_get_file(*e, name, path, off, sz);
  });
  if (!found) return 0;
  // The plug-in opens the archive itself, from wherever its working
  // directory is: hand it the real path.
  if (auto real = e->files.resolve(path)) path = *real;
  if (path_out) copy_text(path_out, ZPR_PATH_MAX, path);
  if (offset) *offset = off;
  if (size) *size = sz;
  return 1;
}

}  // namespace

std::optional<core::EngineStop>& pending_stop() {
  static std::optional<core::EngineStop> stop;
  return stop;
}

Engine* exporting_engine() { return pending_stop() ? nullptr : g_engine; }

void rethrow_pending(Engine&) {
  if (auto stop = pending_stop()) {
    pending_stop().reset();
    throw *stop;
  }
}

ZephelSurface surface_record(graphics::DibSurface& s) {
  return ZephelSurface{s.bits.data(), s.width, s.height, s.stride, nullptr, nullptr, nullptr, nullptr};
}

// The engine is a static library and nothing in it calls the exports: this
// table makes the linker keep them all in the executable.
const void* const kExportsKept[] = {
    reinterpret_cast<const void*>(&GetSpriteData), reinterpret_cast<const void*>(&GetSpriteCellNum),
    reinterpret_cast<const void*>(&GetSpriteDIB),  reinterpret_cast<const void*>(&BltSpriteTo),
    reinterpret_cast<const void*>(&BltBGTo),       reinterpret_cast<const void*>(&RenderSprite),
    reinterpret_cast<const void*>(&DrawSP),        reinterpret_cast<const void*>(&DrawSP2),
    reinterpret_cast<const void*>(&DrawBG),        reinterpret_cast<const void*>(&DrawBG2),
    reinterpret_cast<const void*>(&DrawClear),     reinterpret_cast<const void*>(&DrawFill),
    reinterpret_cast<const void*>(&AllocDIB),      reinterpret_cast<const void*>(&FreeDIB),
};

void bind_exports(Engine& e) {
  g_engine = &e;
  [[maybe_unused]] const void* volatile keep = kExportsKept[0];
  pending_stop().reset();
}

}  // namespace zephel::plugin

using zephel::Engine;
using zephel::plugin::exporting_engine;
using zephel::plugin::guarded;

extern "C" {

ZprWindow ZprGetWindow(void) { return exporting_engine(); }

void ZprGetWindowSize(int32_t* width, int32_t* height) {
  Engine* e = exporting_engine();
  if (!e) return;
  if (width) *width = e->shell.screen_width;
  if (height) *height = e->shell.screen_height;
}

ZephelSurface* ZprGetDestDC(void) {
  Engine* e = exporting_engine();
  if (!e) return nullptr;
  e->plugin.dest_dc = zephel::plugin::surface_record(e->graphics.display);
  return &e->plugin.dest_dc;
}

ZephelSurface* ZprGetSrcDC(void) {
  Engine* e = exporting_engine();
  if (!e) return nullptr;
  e->plugin.src_dc = zephel::plugin::surface_record(e->graphics.screen.composition);
  return &e->plugin.src_dc;
}

void ZprUpdateSrcDC(void) {
  if (Engine* e = exporting_engine()) guarded(*e, [&] { zephel::graphics::refresh_screen(*e, nullptr); });
}

void ZprRefreshWindow(void) {
  Engine* e = exporting_engine();
  if (!e || !e->graphics.display.valid()) return;
  guarded(*e, [&] {
    zephel::graphics::copy_to_window(*e, e->graphics.display, zephel::graphics::screen_rect(*e));
    zephel::graphics::present(*e);
  });
}

int32_t ZprDoEvents(void) {
  Engine* e = exporting_engine();
  if (!e) return 1;  // a stop is pending: the plug-in should return
  guarded(*e, [&] {
    zephel::interaction::idle(*e, 2, false);
    zephel::interaction::pump_one_message(*e);
  });
  return (exporting_engine() == nullptr || e->shell.quit) ? 1 : 0;
}

void ZprGetFontType(char* face, int32_t* index) {
  Engine* e = exporting_engine();
  if (!e) return;
  const std::string& pending = e->text.pending_face;
  if (face) zephel::plugin::copy_text(face, 256, pending);
  const auto& list = e->text.font_list;
  auto it = std::find(list.begin(), list.end(), pending);
  if (index && it != list.end()) *index = static_cast<int32_t>(it - list.begin());
}

void ZprGetMouse(int32_t* x, int32_t* y) {
  Engine* e = exporting_engine();
  int px = -1, py = -1;
  if (e) zephel::interaction::mouse_query(*e, px, py);
  if (x) *x = px;
  if (y) *y = py;
}

int32_t ZprGetKey(const char* key) {
  Engine* e = exporting_engine();
  if (!e || !key) return 0;
  // Longer names than the table's are compared on their first 63 bytes.
  return zephel::interaction::named_key_down(*e, std::string_view(key, strnlen(key, 63))) ? 1 : 0;
}

void ZprExecWord(const char* command) {
  Engine* e = exporting_engine();
  if (!e || !command) return;
  std::size_t n = strnlen(command, zephel::core::kExecAreaSize);
  // A cut command would run something other than what was asked: refused.
  if (n >= static_cast<std::size_t>(zephel::core::kExecAreaSize)) {
    std::fprintf(stderr, "zephel: ZprExecWord: a command longer than %d bytes was not run\n",
                 zephel::core::kExecAreaSize - 1);
    return;
  }
  guarded(*e, [&] { zephel::core::exec_word(*e, std::string_view(command, n)); });
}

void ZprSystemCall(const char* word) {
  Engine* e = exporting_engine();
  if (!e || !word) return;
  guarded(*e, [&] { zephel::interaction::plugin_system_call(*e, word); });
}

int32_t ZPAGetFile(const char* name, char* archive_path, int32_t* offset, int32_t* size) {
  return zephel::plugin::archive_get(name, archive_path, offset, size, false);
}

int32_t ZP2GetFile(const char* name, char* archive_path, int32_t* offset, int32_t* size) {
  return zephel::plugin::archive_get(name, archive_path, offset, size, true);
}

}  // extern "C"
