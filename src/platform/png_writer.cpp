/*
 * Encodes a bottom-up B,G,R picture as an 8-bit RGB PNG wholly in memory, with libpng's output
 * appended to a string by a callback, and writes the string to disk at the end. The target file is
 * therefore not touched when encoding fails.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"

namespace zephel::platform {

namespace {

void on_png_write(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}

// Nothing to flush in memory, but libpng given a null here would use its own flush, which takes
// the I/O pointer for a FILE.
void on_png_flush(png_structp) {}

}  // namespace

bool write_png(const std::string& path, const PixelView& picture) {
  if (!picture.bits || picture.width <= 0 || picture.height <= 0) return false;
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  // An error in a later libpng call jumps back to this line, and the branch then frees both
  // structs. bytes and row are built before it, so the jump skips neither their construction nor
  // their destruction.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &bytes, on_png_write, on_png_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);  // frame dumps: speed over size
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    // DIB rows are bottom-up and B,G,R.
    const std::uint8_t* src =
        picture.bits + static_cast<std::size_t>(picture.height - 1 - y) * picture.stride;
    for (int x = 0; x < picture.width; ++x) {
      row[x * 3 + 0] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3 + 0];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return write_file_atomic(path, bytes);
}

}  // namespace zephel::platform
