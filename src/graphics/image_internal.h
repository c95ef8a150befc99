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

// The picture reader registered (spi) for `ext`: its DLL path, or empty.
std::string image_plugin_dll(const Engine& e, const std::string& ext);
// Decodes through that reader from a file (length 0, path in `source`) or
// from memory (the bytes); false when the reader is not there, fails or
// hands back something that is not a picture.
bool decode_with_plugin(Engine& e, const std::string& dll, std::string_view source, bool from_memory,
                        DibSurface& out);

}  // namespace zephel::graphics
