// LoadImage: the one way a picture is loaded into a slot. It owns the
// image-tag syntax, the loading order (loose file, ZP2, ZPA, extraction),
// the format dispatch and every message of image loading. Included from
// graphics/graphics.h.
#pragma once

#include <string>
#include <string_view>

#include "graphics/image_tag.h"
#include "graphics/surface.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

// Draws a string image (`:s`) into a slot that load_image has already laid
// out: `slot` holds 2 * w * colours by h pixels (cell i at x = 2 * w * i, its
// text half black, its mask half 255) with `w`, `h` from the size rules of
// the text folder. The glyphs belong to the text folder, which sets the
// hooks at its init; without them string images stay transparent.
struct StringImageSeam {
  // The text width and height of `text` for the desc (size part, shadow,
  // style); false to use the plain rule n * pitch / 2 by the glyph height.
  bool (*measure)(Engine& e, const StringImageSpec& desc, std::string_view text, int& w, int& h) = nullptr;
  void (*render)(Engine& e, ImageSlot& slot, const StringImageSpec& desc, std::string_view text, int w,
                 int h) = nullptr;
};

struct ImageLoadState {
  int default_mode = kLeftUp;  // transmode
  bool blank_missing = false;  // on while a saved game is restored
  StringImageSeam string_seam;
};

// Loads `tag` into `slot`. The same tag again only rewinds the current
// cell. Messages go through the error reporter, as the loading rules say.
void load_image(Engine& e, ImageSlot& slot, std::string_view tag);

// BMP files by game-relative name (LoadBmpFile: false only when missing; a
// file that is not a readable BMP leaves the surface empty) and written
// atomically (SaveBmpFile).
bool load_bmp_file(Engine& e, std::string_view name, DibSurface& out);
bool save_bmp_file(Engine& e, std::string_view name, const DibSurface& s);

}  // namespace zephel::graphics
