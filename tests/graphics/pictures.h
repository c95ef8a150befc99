// Pictures for the graphics tests, made by code: surfaces from a function
// of the position, and JPEG and PNG files written by their libraries.
#pragma once

#include <jpeglib.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/decode/decode.h"
#include "graphics/surface.h"

namespace zephel::picture_test {

// 0xRRGGBB of a pixel (through the colour table for 8-bit pictures).
inline std::uint32_t px(const graphics::DibSurface& s, int x, int y) {
  const std::uint8_t* p = s.bit_count == 8 ? s.palette.data() + 4 * s.row(y)[x] : s.row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

inline graphics::DibSurface picture(int w, int h, const std::function<std::uint32_t(int, int)>& f) {
  graphics::DibSurface s;
  s.create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = f(x, y);
      std::uint8_t* p = s.row(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8), p[2] = static_cast<std::uint8_t>(c >> 16);
    }
  return s;
}

inline std::string bmp(int w, int h, const std::function<std::uint32_t(int, int)>& f) {
  return graphics::decode::encode_bmp(picture(w, h, f));
}

inline std::string solid_bmp(int w, int h, std::uint32_t c) {
  return bmp(w, h, [c](int, int) { return c; });
}

inline std::string make_jpeg(int w, int h, bool grey, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3, r);
  if (!grey)
    for (int x = 0; x < w; ++x) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// RGBA rows, top first.
inline std::string make_png(int w, int h, const std::vector<std::uint8_t>& rgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A one-frame GIF: `rgb` colours (0xRRGGBB), one index per pixel, top row
// first; `transparent` is the index keyed out, or -1.
inline std::string make_gif(int w, int h, const std::vector<std::uint32_t>& rgb, const std::vector<std::uint8_t>& idx,
                            int transparent = -1) {
  std::string out;
  int error = 0;
  auto sink = [](GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
  };
  GifFileType* gif = EGifOpen(&out, sink, &error);
  std::vector<GifColorType> colours(4);
  int size = 4;
  while (size < static_cast<int>(rgb.size())) size *= 2;
  colours.resize(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < rgb.size(); ++i)
    colours[i] = {static_cast<GifByteType>(rgb[i] >> 16), static_cast<GifByteType>(rgb[i] >> 8),
                  static_cast<GifByteType>(rgb[i])};
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  if (transparent >= 0) {
    GraphicsControlBlock gcb{0, false, 0, transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  std::vector<GifPixelType> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x)] = idx[static_cast<std::size_t>(y * w + x)];
    EGifPutLine(gif, row.data(), w);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// Each channel within `tolerance` (JPEG is lossy).
inline bool near(std::uint32_t a, std::uint32_t b, int tolerance = 3) {
  for (int k = 0; k < 24; k += 8)
    if (std::abs(static_cast<int>((a >> k) & 255) - static_cast<int>((b >> k) & 255)) > tolerance) return false;
  return true;
}

}  // namespace zephel::picture_test
