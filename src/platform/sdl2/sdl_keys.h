// SDL key codes <-> the Windows virtual-key codes the engine speaks.
#pragma once

#include <SDL.h>

namespace zephel::platform::sdl {

// The virtual key of an SDL key, or 0 for keys the engine has no name for.
int vk_from_keycode(SDL_Keycode key);
// Whether the key with this virtual-key code is down now.
bool vk_down(int vk);

}  // namespace zephel::platform::sdl
