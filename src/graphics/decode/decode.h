// Picture decoders: bytes in, a DibSurface out (24-bit, or 8-bit with a
// 256-entry colour table for paletted BMP). They depend on nothing but
// core/ and the surface, never report to the user and never exit: a
// decoder that cannot make a picture returns false and leaves the surface
// empty. A picture whose data ends early keeps what was read; the rest of
// its pixels stay black.
#pragma once

#include <string>
#include <string_view>

#include "graphics/surface.h"

namespace zephel::graphics::decode {

enum class Format { Unknown, Bmp, Jpeg, Png, Gif };

// Magic-byte detection, the one place that looks at them.
Format sniff(std::string_view bytes);

// A complete BMP file image. Depths 1, 4, 16 and 32 become 24-bit; 8-bit
// pictures keep their colour table. Compressed (RLE) pictures give a
// picture of the right size with blank pixels.
bool decode_bmp(std::string_view bytes, DibSurface& out, std::size_t max_bytes = kMaxSurfaceBytes);
// A BMP file image of a 24-bit or 8-bit surface.
std::string encode_bmp(const DibSurface& s);

// The engine's own bitmap codec.
bool decode_spb(std::string_view bytes, DibSurface& out, std::size_t max_bytes = kMaxSurfaceBytes);
std::string encode_spb(const DibSurface& s);

bool decode_jpeg(std::string_view bytes, DibSurface& out);
bool decode_gif(std::string_view bytes, DibSurface& out);
// JPEG or GIF by magic: what the platform picture decoder reads.
bool decode_picture(std::string_view bytes, DibSurface& out);

// PNG as the PNG support library gives it: with `alpha_layout`, each of the
// `cells` cells is laid out as its colour followed by its mask (255 - alpha),
// so the surface is twice the picture's width; otherwise the colour alone.
bool decode_png(std::string_view bytes, DibSurface& out, bool alpha_layout, int cells);

}  // namespace zephel::graphics::decode
