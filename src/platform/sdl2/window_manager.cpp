#include "platform/sdl2/window_manager.h"

#include <SDL_syswm.h>

namespace zephel::platform::sdl {

bool window_manager_present(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // libX11 is loaded already (SDL uses it); its functions are looked up so
  // the engine does not link it itself.
  void* lib = SDL_LoadObject("libX11.so.6");
  if (!lib) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(lib, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(SDL_LoadFunction(lib, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(SDL_LoadFunction(lib, "XFree"));
  bool present = true;
  if (intern && get && release) {
    Display* d = info.info.x11.display;
    // A running window manager names its check window on the root.
    Atom check = intern(d, "_NET_SUPPORTING_WM_CHECK", True);
    present = false;
    if (check != None) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, left = 0;
      unsigned char* data = nullptr;
      if (get(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &left,
              &data) == Success) {
        present = type == XA_WINDOW && items == 1;
        if (data) release(data);
      }
    }
  }
  SDL_UnloadObject(lib);
  return present;
#else
  (void)window;
  return true;
#endif
}

}  // namespace zephel::platform::sdl
