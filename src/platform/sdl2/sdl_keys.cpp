/*
 * Translates between SDL key codes and virtual-key codes in both directions: one function turns
 * the key of an event into a code, the other asks whether the key or mouse button behind a code is
 * down now. Letters, digits and function keys are computed as offsets within their runs, and the
 * rest share one table. The state read is the one SDL last gathered while pumping events.
 */
#include "platform/sdl2/sdl_keys.h"

#include "platform/platform.h"

namespace zephel::platform::sdl {

namespace {

struct KeyPair {
  SDL_Keycode key;
  int vk;
};

// Several SDL keys may share one code, such as the left and right shift. A lookup by SDL key finds
// the single matching row, while a lookup by code has to try every row with that code.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, vk::kBack},  {SDLK_TAB, vk::kTab},        {SDLK_RETURN, vk::kReturn},
    {SDLK_KP_ENTER, vk::kReturn}, {SDLK_LSHIFT, vk::kShift},   {SDLK_RSHIFT, vk::kShift},
    {SDLK_LCTRL, vk::kControl},   {SDLK_RCTRL, vk::kControl},  {SDLK_LALT, vk::kMenu},
    {SDLK_RALT, vk::kMenu},       {SDLK_ESCAPE, vk::kEscape},  {SDLK_SPACE, vk::kSpace},
    {SDLK_PAGEUP, vk::kPrior},    {SDLK_PAGEDOWN, vk::kNext},  {SDLK_END, vk::kEnd},
    {SDLK_HOME, vk::kHome},       {SDLK_LEFT, vk::kLeft},      {SDLK_UP, vk::kUp},
    {SDLK_RIGHT, vk::kRight},     {SDLK_DOWN, vk::kDown},      {SDLK_INSERT, vk::kInsert},
    {SDLK_DELETE, vk::kDelete},   {SDLK_KP_0, 0x60},           {SDLK_KP_1, 0x61},
    {SDLK_KP_2, 0x62},            {SDLK_KP_3, 0x63},           {SDLK_KP_4, 0x64},
    {SDLK_KP_5, 0x65},            {SDLK_KP_6, 0x66},           {SDLK_KP_7, 0x67},
    {SDLK_KP_8, 0x68},            {SDLK_KP_9, 0x69},
};

}  // namespace

int vk_from_keycode(SDL_Keycode key) {
  // SDL's letter keys are lower case and virtual keys upper case, so SDLK_c becomes 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + (key - SDLK_F1);
  for (const KeyPair& k : kKeys)
    if (k.key == key) return k.vk;
  return 0;
}

bool vk_down(int code) {
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  if (code == vk::kLButton) return (buttons & SDL_BUTTON_LMASK) != 0;
  if (code == vk::kRButton) return (buttons & SDL_BUTTON_RMASK) != 0;
  if (code == vk::kMButton) return (buttons & SDL_BUTTON_MMASK) != 0;
  int n = 0;
  const Uint8* state = SDL_GetKeyboardState(&n);
  auto down = [&](SDL_Keycode key) {
    SDL_Scancode sc = SDL_GetScancodeFromKey(key);
    // Scancode 0 means the current layout has no such key, and the bound keeps the index inside
    // SDL's array.
    return sc > 0 && sc < n && state[sc] != 0;
  };
  if (code >= 'A' && code <= 'Z') return down(SDLK_a + (code - 'A'));
  if (code >= '0' && code <= '9') return down(SDLK_0 + (code - '0'));
  if (code >= vk::kF1 && code <= vk::kF12) return down(SDLK_F1 + (code - vk::kF1));
  for (const KeyPair& k : kKeys)
    if (k.vk == code && down(k.key)) return true;
  return false;
}

}  // namespace zephel::platform::sdl
