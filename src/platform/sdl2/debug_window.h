// The debug window: a second SDL window that shows the trace text and a
// "step" check box the user toggles.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace zephel::platform::sdl {

class DebugWindow {
 public:
  ~DebugWindow();
  // Opens (or raises) the window below the main one.
  void show(SDL_Window* main_window, int below_y);
  void hide();
  bool open() const { return window_ != nullptr; }
  bool step_checked() const { return step_; }
  void set_text(std::string utf8);
  // Takes the event when it is this window's; true when taken.
  bool handle(const SDL_Event& ev);
  // Redraws when the text changed (at most every 50 ms).
  void refresh();

 private:
  void draw();
  Uint32 id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::string text_;
  bool step_ = false;
  bool dirty_ = false;
  Uint32 last_draw_ = 0;
  std::vector<std::uint8_t> pixels_;  // R,G,B rows
};

}  // namespace zephel::platform::sdl
