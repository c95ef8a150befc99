// GIF through giflib (for `convgif`): the first image of the file over the
// logical screen, transparent pixels black.
#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "graphics/decode/decode.h"

namespace zephel::graphics::decode {

namespace {

struct Source {
  const std::uint8_t* p;
  std::size_t left;
};

int read_bytes(GifFileType* gif, GifByteType* dst, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n < 0 ? 0 : n), s->left);
  std::memcpy(dst, s->p, k);
  s->p += k;
  s->left -= k;
  return static_cast<int>(k);
}

}  // namespace

bool decode_gif(std::string_view bytes, DibSurface& out) {
  out.clear();
  Source src{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, read_bytes, &error);
  if (!gif) return false;
  // A file broken inside its first image gives nothing: that image's rows
  // would be partly unread.
  bool ok = DGifSlurp(gif) == GIF_OK || gif->ImageCount > 1;
  if (ok) ok = gif->ImageCount > 0 && out.create(gif->SWidth, gif->SHeight, 24);
  if (ok) {
    const SavedImage& im = gif->SavedImages[0];
    const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
    int transparent = -1;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    const int iw = im.ImageDesc.Width, ih = im.ImageDesc.Height;
    for (int y = 0; y < ih && im.RasterBits; ++y) {
      const int sy = im.ImageDesc.Top + y;
      if (sy < 0 || sy >= out.height) continue;
      std::uint8_t* row = out.row(sy);
      for (int x = 0; x < iw; ++x) {
        const int sx = im.ImageDesc.Left + x;
        const int idx = im.RasterBits[static_cast<std::size_t>(y) * iw + x];
        if (sx < 0 || sx >= out.width || idx == transparent || !map || idx >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[idx];
        row[3 * sx] = c.Blue;
        row[3 * sx + 1] = c.Green;
        row[3 * sx + 2] = c.Red;
      }
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace zephel::graphics::decode
