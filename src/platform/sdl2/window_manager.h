// Whether the window's display has a window manager that can put a window
// into full screen. On X11 without one (a bare server), full screen through
// the window manager does nothing, so the backend covers the display itself.
#pragma once

#include <SDL.h>

namespace zephel::platform::sdl {

// True when full screen can be left to the window manager (always outside
// X11).
bool window_manager_present(SDL_Window* window);

}  // namespace zephel::platform::sdl
