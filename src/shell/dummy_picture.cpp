// createdummy: a white 640 x 480 picture with a name written on it, saved as
// a BMP file (games use it as a stand-in for a picture not drawn yet).
#include "core/engine.h"
#include "core/error.h"
#include "platform/files.h"
#include "platform/font.h"

namespace zephel::shell {

namespace {

// Draws the name into an 8-bit coverage buffer, turns that buffer into gray pixels on a surface,
// then builds the complete file in memory and writes it with one call. The same name serves as the
// drawn text and as the path of the file. A path that cannot be used or a failed write ends in a
// script error.
constexpr int kWidth = 640, kHeight = 480;

// Least significant byte first, as BMP requires, whatever the host's byte order: 54 becomes the
// bytes 54, 0, 0, 0.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// A 24-bit bottom-up BMP file of a surface.
std::string bmp_bytes(const graphics::DibSurface& s) {
  std::string out;
  auto image = static_cast<std::uint32_t>(s.bits.size());
  out += "BM";
  // The pixels start after 54 bytes: a 14-byte file header and a 40-byte info header.
  put_u32(out, 54 + image);
  put_u32(out, 0);
  put_u32(out, 54);
  put_u32(out, 40);
  put_u32(out, static_cast<std::uint32_t>(s.width));
  // A positive height means the bottom row is stored first, so s.bits must already be in that
  // order; it is appended unchanged.
  put_u32(out, static_cast<std::uint32_t>(s.height));
  put_u16(out, 1);
  put_u16(out, 24);
  put_u32(out, 0);
  put_u32(out, image);
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  out.append(reinterpret_cast<const char*>(s.bits.data()), s.bits.size());
  return out;
}

}  // namespace

void create_dummy_picture(Engine& e, std::string_view name) {
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(kWidth) * kHeight, 0);
  platform::GrayCanvas canvas{coverage.data(), kWidth, kHeight, kWidth};
  platform::FontSpec desc;
  desc.face = e.platform.to_utf8("ＭＳ ゴシック");
  desc.height = 100;
  desc.width = 50;
  desc.bold = true;  // weight 1000
  platform::FontId font = platform::open_font(desc);
  // Without a font the coverage stays zero and a plain white picture is still written.
  if (font != platform::kNoFont)
    platform::draw_text(font, platform::utf8_to_code_points(e.platform.to_utf8(name)), false,
                        canvas, 0, 180);
  graphics::DibSurface s;
  s.create(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = s.row(y);
    const std::uint8_t* cov = coverage.data() + static_cast<std::size_t>(y) * kWidth;
    for (int x = 0; x < kWidth; ++x) {
      auto v = static_cast<std::uint8_t>(255 - cov[x]);  // black text on white
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = v;
    }
  }
  auto path = e.files.path_for_writing(name);
  if (!path || !platform::write_file_atomic(*path, bmp_bytes(s)))
    core::report_error(e, "エラー", "ファイル" + std::string(name) + "に書き込めません。");
  e.files.invalidate();
}

}  // namespace zephel::shell
