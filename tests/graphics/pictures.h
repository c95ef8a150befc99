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
#include <utility>
#include <vector>

#include "graphics/decode/decode.h"
#include "graphics/surface.h"

namespace zephel::picture_test {

// 0xRRGGBB of a pixel (through the colour table for 8-bit pictures).
inline std::uint32_t px(const graphics::DibSurface& s, int x, int y) {
  // An 8-bit pixel is an index into four-byte palette entries, while other depths are read as
  // three bytes per pixel. Both store blue first, so the same three shifts work for either.
  const std::uint8_t* p = s.bit_count == 8 ? s.palette.data() + 4 * s.row(y)[x] : s.row(y) + 3 * x;
  return static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// Calls f once for each pixel, x running fastest, and writes three bytes per pixel, so it relies
// on create giving a 24-bit surface.
inline graphics::DibSurface picture(int w, int h, const std::function<std::uint32_t(int, int)>& f) {
  graphics::DibSurface s;
  s.create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = f(x, y);
      std::uint8_t* p = s.row(y) + 3 * x;
      // Blue goes first: 0x336699 is stored as 99 66 33. The casts drop everything above the low
      // byte, so bits over 0xFFFFFF in the colour have no effect.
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

// Gives a picture of one colour by sending the same row h times. With grey set, r is the grey
// level and g and b are ignored.
inline std::string make_jpeg(int w, int h, bool grey, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so there is no failure result
  // to check.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer and size 0 lets the library allocate and grow the memory, which
  // then belongs to this function.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so the input format has to be set before this call, and
  // the quality after it because the defaults would reset it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  // Filling with r already makes a complete grey row; the library then reads only the first w
  // bytes of it.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3, r);
  if (!grey)
    for (int x = 0; x < w; ++x) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
  // The library advances next_scanline as it takes rows, which is what ends this loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  // Finishing writes out the last data and settles mem and size, so the bytes can be copied only
  // after it. Destroying the compressor does not release mem, hence the separate free.
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// RGBA rows, top first.
inline std::string make_png(int w, int h, const std::vector<std::uint8_t>& rgba) {
  png_image image;
  // libpng's simplified interface expects a zeroed structure with the version filled in before
  // use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no memory given, this call only works out the size; the second one writes into the
  // string. A row stride of 0 means tightly packed rows, so rgba must hold w * h * 4 bytes.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A PNG written sample by sample, in any colour type, depth and interlace:
// `sample(x, y)` gives the pixel's channels (palette index, grey, grey and
// alpha, RGB or RGBA), each within `depth` bits. `palette` is 0xRRGGBB and
// `trns` the tRNS chunk as bytes (alpha per index, or one 16-bit key).
inline std::string make_png_raw(int w, int h, int colour_type, int depth, bool interlace,
                                const std::function<std::vector<int>(int, int)>& sample,
                                const std::vector<std::uint32_t>& palette = {}, const std::vector<std::uint8_t>& trns = {}) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, and the caller then receives an empty
  // string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  // The header comes first because libpng checks the palette and transparency against its colour
  // type and depth.
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colour_type,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (std::uint32_t c : palette)
    colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!trns.empty()) {
    // A palette picture takes one alpha byte per index, and indices past the end of the list stay
    // opaque. Otherwise the first two bytes form a big-endian grey key, so 01 02 gives 0x0102;
    // trns must then have at least two bytes.
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    } else {
      png_color_16 key{};
      key.gray = static_cast<png_uint_16>(trns[0] << 8 | trns[1]);
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  // libpng keeps pointers to these rows rather than copies, so they must live and stay in place
  // until png_write_png returns.
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::vector<png_byte>& row = rows[static_cast<std::size_t>(y)];
    int bit = 0;  // bits used in the last byte, for depths under 8
    for (int x = 0; x < w; ++x)
      for (int v : sample(x, y)) {
        // PNG stores 16-bit samples high byte first: 0x1234 becomes 12 34.
        if (depth == 16) {
          row.push_back(static_cast<png_byte>(v >> 8));
          row.push_back(static_cast<png_byte>(v));
        } else if (depth == 8) {
          row.push_back(static_cast<png_byte>(v));
        } else {
          // Small samples are packed from the high bits down. At depth 2, the samples 1, 2, 3 turn
          // the byte into 0x40, 0x60 and 0x6C. A value wider than depth would spill into its
          // neighbours. Since bit restarts at 0 with each row, rows begin on a fresh byte.
          if (bit == 0) row.push_back(0);
          row.back() = static_cast<png_byte>(row.back() | v << (8 - depth - bit));
          bit = (bit + depth) % 8;
        }
      }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_set_rows(png, info, pointers.data());
  // The samples are already packed as the file wants them, so no transform is asked for. The rows
  // are complete even for an interlaced picture; libpng picks the pixels of each pass itself.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// One image of a GIF: its place on the screen, its own colour table (if
// any), its transparent index and its indices, top row first.
struct GifFrame {
  int left, top, w, h;
  // Must hold w * h entries, read as y * w + x, also when the image is interlaced.
  std::vector<std::uint8_t> idx;
  int transparent = -1;
  std::vector<std::uint32_t> local = {};
  bool interlace = false;
};

// GIF colour tables have a power-of-two size, so the list is padded with black: 5 colours give a
// table of 8. The caller owns the returned map and frees it with GifFreeMapObject.
inline ColorMapObject* gif_map(const std::vector<std::uint32_t>& rgb) {
  int size = 2;
  while (size < static_cast<int>(rgb.size())) size *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < rgb.size(); ++i)
    colours[i] = {static_cast<GifByteType>(rgb[i] >> 16), static_cast<GifByteType>(rgb[i] >> 8),
                  static_cast<GifByteType>(rgb[i])};
  return GifMakeMapObject(size, colours.data());
}

// A GIF of several images over a `w` x `h` screen with the global table
// `global` (none when empty). Interlaced images are written in the row order
// of their four passes.
inline std::string make_gif_frames(int w, int h, const std::vector<std::uint32_t>& global,
                                   const std::vector<GifFrame>& frames) {
  std::string out;
  int error = 0;
  // giflib hands back the string through UserData. Returning n reports that all bytes were taken;
  // another count would be treated as a write error.
  auto sink = [](GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
  };
  GifFileType* gif = EGifOpen(&out, sink, &error);
  ColorMapObject* map = global.empty() ? nullptr : gif_map(global);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  for (const GifFrame& f : frames) {
    // The control block applies to the image that follows it, so it is written before the image
    // descriptor. Its delay of 10 is in hundredths of a second, that is 100 ms. A negative index
    // writes no block at all.
    if (f.transparent >= 0) {
      GraphicsControlBlock gcb{0, false, 10, f.transparent};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = f.local.empty() ? nullptr : gif_map(f.local);
    EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlace, local);
    std::vector<int> order;
    // giflib writes lines in the order it gets them, so the passes are laid out here. For 10 rows
    // the order is 0 8, 4, 2 6, 1 3 5 7 9.
    if (f.interlace) {
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < f.h; y += step) order.push_back(y);
    } else {
      for (int y = 0; y < f.h; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.w));
    for (int y : order) {
      for (int x = 0; x < f.w; ++x) row[static_cast<std::size_t>(x)] = f.idx[static_cast<std::size_t>(y * f.w + x)];
      EGifPutLine(gif, row.data(), f.w);
    }
    if (local) GifFreeMapObject(local);
  }
  // Closing writes the trailer and frees gif, so the string is complete only after this.
  EGifCloseFile(gif, &error);
  if (map) GifFreeMapObject(map);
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
  // The table has at least 4 entries here, against 2 in gif_map, so a two-colour picture carries
  // two unused black ones.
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
  // Compares blue, green and red in turn and ignores the top byte. The limit is inclusive: with 3,
  // red 0x33 matches 0x30 but not 0x2F.
  for (int k = 0; k < 24; k += 8)
    if (std::abs(static_cast<int>((a >> k) & 255) - static_cast<int>((b >> k) & 255)) > tolerance) return false;
  return true;
}

}  // namespace zephel::picture_test
