// Pictures and the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

// One device-independent bitmap: rows bottom-up, 24-bit B,G,R pixels, each
// row padded to a multiple of 4 bytes. Effects and plug-ins rely on it.
struct DibSurface {
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> bits;

  void create(int w, int h) {
    width = w;
    height = h;
    stride = (w * 3 + 3) & ~3;
    bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
  }
  // Row y counted from the top of the picture.
  std::uint8_t* row(int y) { return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride; }
  const std::uint8_t* row(int y) const {
    return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
  }
  platform::PixelView view() const { return {bits.data(), width, height, stride}; }
};

struct GraphicsState {
  DibSurface display;        // what the game picture is
  DibSurface window_buffer;  // what the window shows (effects write here)
  platform::Rect damage;     // rows of the window buffer not yet presented
  bool damaged = false;
  bool jpeg_mode = false;    // jpegmode
  bool mode_saya = false;    // mode_saya: sprites 0-9 hidden under the right-click menu
  bool png_library = false;  // the game ships the PNG support library
};

// Creates the screen surfaces for the current screen size.
void create_screen(Engine& e);
// Presents the damaged part of the window buffer.
void present(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::graphics
