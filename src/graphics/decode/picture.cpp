// Magic-byte detection, and the picture decoder that reads whatever a
// JPEG name holds (JPEG or GIF), as the platform decoder of the games did.
#include "graphics/decode/decode.h"

namespace zephel::graphics::decode {

Format sniff(std::string_view b) {
  auto starts = [&](std::string_view m) { return b.substr(0, m.size()) == m; };
  if (starts("BM")) return Format::Bmp;
  if (starts("\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts("\x89PNG\r\n\x1A\n")) return Format::Png;
  if (starts("GIF87a") || starts("GIF89a")) return Format::Gif;
  return Format::Unknown;
}

bool decode_picture(std::string_view bytes, DibSurface& out) {
  switch (sniff(bytes)) {
    case Format::Gif: return decode_gif(bytes, out);
    case Format::Jpeg: return decode_jpeg(bytes, out);
    default: out.clear(); return false;
  }
}

}  // namespace zephel::graphics::decode
