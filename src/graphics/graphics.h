// Pictures and the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/effects.h"
#include "graphics/image_load.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "graphics/surface.h"
#include "platform/platform.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

struct GraphicsState {
  DibSurface display;        // what the game picture is
  DibSurface window_buffer;  // what the window shows (effects write here)
  platform::Rect damage;     // rows of the window buffer not yet presented
  bool damaged = false;
  bool jpeg_mode = false;    // jpegmode
  bool mode_saya = false;    // mode_saya: sprites 0-9 hidden under the right-click menu
  bool png_library = false;  // the game ships the PNG support file (recorded only: PNG is always decoded)

  ImageLoadState images;     // transmode, blank stand-ins, the string-image seam
  ScreenState screen;        // composition, background, standing pictures, layers
  SpriteState sprites;
  EffectState effects;
  ImageSlot screenshot;      // getscreenshot: a scaled copy of the display
};

// Creates the screen surfaces for the current screen size.
void create_screen(Engine& e);
// Presents the damaged part of the window buffer (before each sleep).
void present(Engine& e);

// ---- a saved game's pictures, put back by the persistence folder's loader
// The background from its saved name ("*bgcpy" takes `copied`; #rrggbb,
// black, white or a tag); the standing pictures go.
void restore_background(Engine& e, const std::string& name, const DibSurface* copied);
// A standing picture, sprite or rotated sprite at its saved place, cell and
// opacity (an empty tag leaves the place empty).
void restore_standing(Engine& e, int i, const std::string& tag, int x, int y, int cell, int alpha);
void restore_sprite(Engine& e, int n, const std::string& tag, int x, int y, int visible, int cell, int alpha);
void restore_rotated(Engine& e, int n, const std::string& tag, const RotatedPlacement& p, int visible, int alpha,
                     int blend);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::graphics
