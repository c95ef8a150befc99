// Steps of LoadImage kept in their own files; not for other folders.
#pragma once

#include <string>

#include "graphics/image_tag.h"
#include "graphics/surface.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

// `:s`: the picture laid out and handed to the text folder's glyphs.
void make_string_image(Engine& e, ImageSlot& slot, const StringImageSpec& desc);
// `>W,H,#...`: vertical stripes.
void make_stripes(ImageSlot& slot, const ParsedTag& t);
// `:m name`: the picture beside its mask, as an `alpha` picture.
void apply_mask(Engine& e, ImageSlot& slot, const std::string& mask_name);
// `<b N>` and `<rgb R,G,B>` on the first cell's visible part.
void adjust_colours(Engine& e, ImageSlot& slot, const ParsedTag& t);

}  // namespace zephel::graphics
