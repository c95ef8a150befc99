// JPEG through libjpeg-turbo, straight into the bottom-up B,G,R rows. The
// library's fatal errors jump back here (never exit()); no object with a
// destructor lives between the setjmp and the library calls that may jump.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "graphics/decode/decode.h"

namespace zephel::graphics::decode {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void on_message(j_common_ptr) {}  // warnings are not the player's concern

// Adobe CMYK (stored inverted) to B,G,R.
void cmyk_row(const std::uint8_t* src, int width, std::uint8_t* dst) {
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    const unsigned k = src[3];
    dst[0] = static_cast<std::uint8_t>(src[2] * k / 255);
    dst[1] = static_cast<std::uint8_t>(src[1] * k / 255);
    dst[2] = static_cast<std::uint8_t>(src[0] * k / 255);
  }
}

// Header first, so the surface is made outside the jumping region.
bool read_header(jpeg_decompress_struct& cinfo, ErrorManager& err, std::string_view bytes) {
  if (setjmp(err.jump)) return false;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&cinfo);
  return true;
}

bool read_pixels(jpeg_decompress_struct& cinfo, ErrorManager& err, DibSurface& out, std::uint8_t* scratch) {
  if (setjmp(err.jump)) return true;  // a broken stream keeps the rows read so far
  jpeg_start_decompress(&cinfo);
  const bool cmyk = cinfo.out_color_space == JCS_CMYK;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    std::uint8_t* row = out.row(y);
    JSAMPROW target = cmyk ? scratch : row;
    if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) break;
    if (cmyk) cmyk_row(scratch, out.width, row);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

bool decode_jpeg(std::string_view bytes, DibSurface& out) {
  out.clear();
  if (bytes.size() < 4) return false;
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = on_error;
  err.base.output_message = on_message;
  jpeg_create_decompress(&cinfo);
  bool ok = read_header(cinfo, err, bytes);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  if (ok && cinfo.output_components != 3 && cinfo.output_components != 4) ok = false;
  if (ok) ok = out.create(w, h, 24);
  std::vector<std::uint8_t> scratch;
  if (ok) {
    scratch.resize(static_cast<std::size_t>(w) * 4);
    read_pixels(cinfo, err, out, scratch.data());
  }
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

}  // namespace zephel::graphics::decode
