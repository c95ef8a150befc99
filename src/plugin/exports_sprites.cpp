// The exported functions of the sprites and the background. Sprite numbers
// outside 0..999 are ignored and cells are clamped: a plug-in's bad number
// must not reach past the sprite table or a picture.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/engine.h"
#include "plugin/exports_internal.h"

namespace zephel::plugin {

namespace {

using graphics::DibSurface;
using graphics::ImageSlot;

// A null engine and a number without a sprite both end as null, so one test of the result covers
// both, and a caller holding an image may use its engine pointer unchecked.
ImageSlot* sprite_image(Engine* e, int32_t n) {
  if (!e) return nullptr;
  graphics::Sprite* s = graphics::sprite(*e, n);
  return s ? &s->image : nullptr;
}

// The B,G,R bytes of pixel x of a source row, whatever its depth.
inline const std::uint8_t* source_pixel(const DibSurface& s, const std::uint8_t* row, int x) {
  if (s.bit_count != 8) return row + x * 3;
  // Palette entries take four bytes, so index 5 starts at byte 20. An index past a short palette
  // yields black instead of reading beyond its end.
  std::size_t i = std::size_t{row[x]} * 4;
  static const std::uint8_t kBlack[3] = {0, 0, 0};
  return i + 3 <= s.palette.size() ? s.palette.data() + i : kBlack;
}

// Opaque copy of the source's top-left corner to (0, 0) of a 24-bit record,
// cut to both. False when there is nothing to copy into.
bool blit_opaque(const DibSurface& src, ZephelSurface* dst) {
  if (!dst || !dst->bits || !src.valid() || dst->width <= 0 || dst->height <= 0) return false;
  const int w = std::min(src.width, dst->width), h = std::min(src.height, dst->height);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = src.row(y);
    // The record stores its bottom row first: with a height of 480, y = 0 lands in stored row 479.
    // The height used is the destination's own, not the cut h, so a smaller source still sits at
    // the top.
    std::uint8_t* out = dst->bits + static_cast<std::size_t>(dst->height - 1 - y) * dst->stride;
    if (src.bit_count == 24) {
      std::memcpy(out, in, static_cast<std::size_t>(w) * 3);
      continue;
    }
    for (int x = 0; x < w; ++x) std::memcpy(out + x * 3, source_pixel(src, in, x), 3);
  }
  return true;
}

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. With
// 3 cells, cell 7 becomes 2; with a count of 0, any cell becomes 0.
int clamp_cell(const ImageSlot& s, int cell) { return std::clamp(cell, 0, std::max(1, s.cell_count) - 1); }

// Writes three bytes a pixel in B, G, R order. The pointer is taken afresh from row(y) for each
// row, because rows may be padded beyond width * 3.
void fill_display(Engine& e, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  DibSurface& d = e.graphics.display;
  for (int y = 0; y < d.height; ++y) {
    std::uint8_t* p = d.row(y);
    for (int x = 0; x < d.width; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

}  // namespace

}  // namespace zephel::plugin

using zephel::Engine;
using zephel::graphics::Blend;
using zephel::graphics::ImageSlot;
using zephel::plugin::exporting_engine;
namespace pl = zephel::plugin;

extern "C" {

void GetSpriteData(int32_t sprite, int32_t* cell_width, int32_t* height, int32_t* cells) {
  ImageSlot* s = pl::sprite_image(exporting_engine(), sprite);
  // For an ignored sprite number the caller's variables keep their old values; nothing is zeroed.
  if (!s) return;
  if (cell_width) *cell_width = s->has_bitmap() ? zephel::graphics::cell_width(*s) : 0;
  if (height) *height = s->surface.height;
  if (cells) *cells = s->cell_count;
}

int32_t GetSpriteCellNum(int32_t sprite) {
  ImageSlot* s = pl::sprite_image(exporting_engine(), sprite);
  return s ? s->cell_count : 0;
}

void GetSpriteDIB(int32_t sprite, ZprPicture* out) {
  Engine* e = exporting_engine();
  ImageSlot* s = pl::sprite_image(e, sprite);
  // On any of these conditions the caller's record stays as it was. Otherwise it receives a
  // pointer into the sprite's own pixels, not a copy: it holds only while that surface keeps its
  // storage and must not go to FreeDIB.
  if (!s || !out || zephel::graphics::sprite(*e, sprite)->tag.empty() || !s->has_bitmap()) return;
  *out = ZprPicture{s->surface.width, s->surface.height, s->surface.colour_count(), s->surface.bits.data()};
}

int32_t BltSpriteTo(ZephelSurface* dest, int32_t sprite) {
  ImageSlot* s = pl::sprite_image(exporting_engine(), sprite);
  return s && pl::blit_opaque(s->surface, dest) ? 1 : 0;
}

int32_t BltBGTo(ZephelSurface* dest) {
  Engine* e = exporting_engine();
  return e && pl::blit_opaque(e->graphics.screen.background.surface, dest) ? 1 : 0;
}

void RenderSprite(int32_t sprite, int32_t cell, int32_t x, int32_t y, int32_t opacity) {
  Engine* e = exporting_engine();
  ImageSlot* s = pl::sprite_image(e, sprite);
  if (!s || !s->has_bitmap()) return;
  // Cell and opacity are stored in the sprite itself, so they outlast this call and are what a
  // later draw of the same slot finds.
  s->current_cell = pl::clamp_cell(*s, cell);
  s->opacity = std::clamp(opacity, 0, 255);
  // The clip's right and bottom edges are inclusive, hence the - 1: a cell 32 wide at x = 10
  // covers 10 to 41. It confines the drawing to one cell's area.
  zephel::graphics::ClipRect clip{x, y, x + zephel::graphics::cell_width(*s) - 1, y + s->surface.height - 1};
  zephel::graphics::draw_image(*s, e->graphics.screen.composition, &clip, x, y, e->shell.screen_width,
                               e->shell.screen_height);
}

// Draws on the display with no clip, where RenderSprite draws into the composition. The argument
// order differs too: opacity comes before the position here.
void DrawSP(int32_t sprite, int32_t cell, int32_t opacity, int32_t x, int32_t y) {
  Engine* e = exporting_engine();
  ImageSlot* s = pl::sprite_image(e, sprite);
  if (!s || !s->has_bitmap()) return;
  s->current_cell = pl::clamp_cell(*s, cell);
  s->opacity = std::clamp(opacity, 0, 255);
  zephel::graphics::draw_image(*s, e->graphics.display, nullptr, x, y, e->shell.screen_width,
                               e->shell.screen_height);
}

void DrawSP2(int32_t sprite, int32_t cell, int32_t opacity, int32_t cx, int32_t cy, int32_t xscale, int32_t yscale,
             int32_t rotation) {
  Engine* e = exporting_engine();
  ImageSlot* s = pl::sprite_image(e, sprite);
  if (!s || !s->has_bitmap()) return;
  s->current_cell = pl::clamp_cell(*s, cell);
  s->opacity = std::clamp(opacity, 0, 255);
  zephel::graphics::draw_image_rotated(*s, e->graphics.display, cx, cy, xscale, yscale, rotation, Blend::Normal);
}

int32_t DrawBG(void) {
  Engine* e = exporting_engine();
  if (!e) return 0;
  // The record refers to the display's own bits, so the copy lands directly in the display. The
  // background is not scaled; where it is smaller, the old display pixels remain.
  ZephelSurface display = pl::surface_record(e->graphics.display);
  return pl::blit_opaque(e->graphics.screen.background.surface, &display) ? 1 : 0;
}

void DrawBG2(int32_t cx, int32_t cy, int32_t xscale, int32_t yscale, int32_t rotation) {
  Engine* e = exporting_engine();
  if (!e) return;
  ImageSlot& bg = e->graphics.screen.background;
  if (!bg.has_bitmap()) return;
  // These settings make the whole background one opaque cell, whatever the slot held before. They
  // are written to the live slot and are not put back afterwards.
  bg.trans_mode = zephel::graphics::kCopy;
  bg.cell_count = 1;
  bg.current_cell = 0;
  bg.opacity = 255;
  zephel::graphics::draw_image_rotated(bg, e->graphics.display, cx, cy, xscale, yscale, rotation, Blend::Normal);
}

void DrawClear(void) {
  if (Engine* e = exporting_engine()) pl::fill_display(*e, 0, 0, 0);
}

// The casts keep the low eight bits rather than clamping: 256 becomes 0 and -1 becomes 255.
void DrawFill(int32_t red, int32_t green, int32_t blue) {
  if (Engine* e = exporting_engine())
    pl::fill_display(*e, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                     static_cast<std::uint8_t>(blue));
}

void AllocDIB(ZprPicture* out, const char* image_tag) {
  Engine* e = exporting_engine();
  if (!out) return;
  *out = ZprPicture{0, 0, 0, nullptr};
  // The record has already been emptied, so a plug-in recognises every failure from here on by
  // null pixels.
  if (!e || !image_tag) return;
  ImageSlot picture;
  // A stop raised while loading is held back by guarded, and control continues below, where the
  // surface check decides whether there is a picture. The slot is local and goes away on return,
  // which is why the pixels are copied out.
  pl::guarded(*e, [&] { zephel::graphics::load_image(*e, picture, image_tag); });
  const auto& s = picture.surface;
  if (!s.valid()) return;
  // malloc: the plug-in's own FreeDIB call gives it back.
  auto* copy = static_cast<std::uint8_t*>(std::malloc(s.image_size()));
  if (!copy) return;
  std::memcpy(copy, s.bits.data(), s.image_size());
  *out = ZprPicture{s.width, s.height, s.colour_count(), copy};
}

void FreeDIB(ZprPicture* picture) {
  if (!picture) return;
  // Only pixels obtained from AllocDIB belong here. Clearing the pointer makes a second call on
  // the same record do nothing, since free accepts null; a copy of the record would still hold the
  // old pointer.
  std::free(picture->pixels);
  picture->pixels = nullptr;
}

}  // extern "C"
