// GIF through giflib (for `convgif`): the first image of the file over the
// logical screen, transparent pixels black.
#include <algorithm>
#include <cstring>
#include <vector>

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

// Reads records up to the first image only: later frames are never shown,
// and reading them whole (as giflib's slurp does) would let a few bytes of
// header ask for gigabytes.
bool decode_gif(std::string_view bytes, DibSurface& out) {
  out.clear();
  Source src{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, read_bytes, &error);
  if (!gif) return false;
  bool ok = false;
  int transparent = -1;
  GifRecordType type;
  while (!ok && DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
      GraphicsControlBlock gcb;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
        transparent = gcb.TransparentColor;
      while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {}
      if (ext) break;  // the extension's blocks broke off
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    // A file broken inside its first image gives nothing: that image's rows
    // would be partly unread.
    if (DGifGetImageDesc(gif) != GIF_OK || !out.create(gif->SWidth, gif->SHeight, 24)) break;
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    std::vector<GifPixelType> line(static_cast<std::size_t>(std::max(d.Width, 1)));
    // Each index's BGR, looked up once; `shown` is false for the transparent
    // index and those past the table, which leave the pixel black.
    std::uint8_t bgr[256][3] = {};
    bool shown[256] = {};
    for (int i = 0; map && i < std::min(map->ColorCount, 256); ++i) {
      bgr[i][0] = map->Colors[i].Blue, bgr[i][1] = map->Colors[i].Green, bgr[i][2] = map->Colors[i].Red;
      shown[i] = i != transparent;
    }
    const int x0 = std::max(0, -d.Left), x1 = std::min(d.Width, out.width - d.Left);
    // Interlaced rows come in four passes: every 8th from 0 and from 4,
    // every 4th from 2, every 2nd from 1.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    bool read = true;
    for (int pass = 0; pass < passes && read; ++pass)
      for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height && read; y += d.Interlace ? kStep[pass] : 1) {
        if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) {
          read = false;
          break;
        }
        const int sy = d.Top + y;
        if (sy < 0 || sy >= out.height) continue;
        std::uint8_t* row = out.row(sy);
        for (int x = x0; x < x1; ++x) {
          const GifPixelType idx = line[static_cast<std::size_t>(x)];
          if (shown[idx]) std::memcpy(row + 3 * (d.Left + x), bgr[idx], 3);
        }
      }
    ok = read;
  }
  DGifCloseFile(gif, &error);
  if (!ok) out.clear();
  return ok;
}

}  // namespace zephel::graphics::decode
