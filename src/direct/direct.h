// The direct drawing bridge driven from Lua: 64 texture slots of 32-bit
// pictures drawn straight onto the display surface (or, in offscreen mode,
// the composition surface), and the Lua functions that drive them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

struct lua_State;

namespace zephel {
struct Engine;
}

namespace zephel::direct {

constexpr int kTextureCount = 64;
constexpr int kMaxProcedures = 64;

// A texture: pixels 0xAARRGGBB, rows top-down, width values each.
struct Texture {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  bool loaded() const { return width > 0; }
};

struct DirectState {
  std::array<Texture, kTextureCount> textures;
  bool offscreen = false;    // draw onto the composition surface
  bool accelerated = false;  // never on: no accelerated library serves here
  std::vector<void*> procedures;  // ZPDDLL registrations (ZprTextureProc), kept for the run
};

// ---- texture colour descriptions ("*w,h[,r,g,b,a]")

// Parses a description; on failure `error` holds the message (CP932).
bool parse_colour_description(std::string_view description, int& w, int& h, std::uint32_t& argb, std::string& error);
// A w x h texture of one colour; false when the size cannot be made.
bool make_filled(Texture& t, int w, int h, std::uint32_t argb);

// A PNG file (loose or archived) as a texture; a name that is not a PNG
// name or a missing file is the engine's error (the run ends).
void load_png(Engine& e, Texture& t, std::string_view name);
// A screen-sized texture of the display surface, alpha 0.
void copy_screen(Engine& e, Texture& t);

// ---- drawing kernels (software); every one clips to target and texture

// Fills [lx, rx) x [ly, ry) with the colour.
void fill(graphics::DibSurface& target, int lx, int ly, int rx, int ry, int red, int green, int blue);
// Opaque copy of the w x h area at (sx, sy) to (dx, dy); alpha ignored.
void blt(graphics::DibSurface& target, const Texture& t, int dx, int dy, int w, int h, int sx, int sy);
// The same area blended by source alpha times `alpha` / 255: alpha blend,
// or additive.
void sp(graphics::DibSurface& target, const Texture& t, int dx, int dy, int w, int h, int sx, int sy, int alpha,
        bool add);
// Scaled by xs, ys and turned by rot degrees (anticlockwise on the screen),
// centred at (dcx, dcy).
void sp2(graphics::DibSurface& target, const Texture& t, int dcx, int dcy, int sx, int sy, int w, int h, double xs,
         double ys, double rot, int alpha, bool add);
// Mapped onto the quadrilateral whose corners get the area's top-left
// (d00), top-right (d10), bottom-left (d01) and bottom-right (d11).
struct Quad {
  int d00x, d00y, d10x, d10y, d01x, d01y, d11x, d11y;
};
void sp3(graphics::DibSurface& target, const Texture& t, const Quad& q, int sx, int sy, int w, int h, int alpha,
         bool add);

// The surface the drawing functions target now.
graphics::DibSurface& target_surface(Engine& e);

// Registers every ZPD... global of `L`, bound to `e`.
void open_lua_library(Engine& e, lua_State* L);

// The run cycle's reset: offscreen mode off. Textures and registrations stay.
void reset(Engine& e);

}  // namespace zephel::direct
