// Picture readers (spi): a library that decodes one format and hands back a
// bitmap info block and its rows. They are made into a BMP in memory and read
// by the engine's own bounds-checked BMP reader, so a header that does not
// match its pixels is refused there.
#include <cstdlib>
#include <cstring>

#include "core/engine.h"
#include "graphics/decode/decode.h"
#include "graphics/image_internal.h"
#include "zephel/plugin.h"

namespace zephel::graphics {

namespace {

std::uint32_t u32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A BMP file of the reader's blocks; empty when the header is not one.
std::string bmp_of(const std::uint8_t* info, const std::uint8_t* pixels) {
  const std::uint32_t header = u32(info);
  if (header < 40 || header > 124) return {};
  const std::int64_t width = static_cast<std::int32_t>(u32(info + 4));
  const std::int64_t height = static_cast<std::int32_t>(u32(info + 8));
  const std::uint32_t bits = u16(info + 14), compression = u32(info + 16), used = u32(info + 32);
  if (width <= 0 || width > kMaxSurfaceSide || height == 0 || height < -kMaxSurfaceSide ||
      height > kMaxSurfaceSide || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return {};
  if (compression != 0 && compression != 3) return {};  // only rows the size says
  std::uint64_t colours = used != 0 ? used : (bits <= 8 ? 1u << bits : 0);
  if (colours > 256) return {};
  const std::uint64_t table = colours * 4 + (compression == 3 && header == 40 ? 12 : 0);
  const std::uint64_t rows = static_cast<std::uint64_t>(dib_stride(static_cast<int>(width), static_cast<int>(bits))) *
                             static_cast<std::uint64_t>(height < 0 ? -height : height);
  if (rows > kMaxSurfaceBytes) return {};
  std::string bmp = "BM";
  put32(bmp, static_cast<std::uint32_t>(14 + header + table + rows));
  put32(bmp, 0);
  put32(bmp, static_cast<std::uint32_t>(14 + header + table));
  bmp.append(reinterpret_cast<const char*>(info), header + table);
  bmp.append(reinterpret_cast<const char*>(pixels), rows);
  return bmp;
}

}  // namespace

std::string image_plugin_dll(const Engine& e, const std::string& ext) {
  for (const std::string& reg : e.archive.image_plugins) {
    const std::size_t bar = reg.find('|');
    if (bar != std::string::npos && reg.compare(0, bar, ext) == 0) return reg.substr(bar + 1);
  }
  return {};
}

bool decode_with_plugin(Engine& e, const std::string& dll, std::string_view source, bool from_memory,
                        DibSurface& out) {
  auto get = reinterpret_cast<ZprGetPictureProc>(plugin::find_procedure(e, dll, "GetPicture"));
  if (!get) return false;
  std::string path;  // the file form wants a NUL-terminated path
  if (!from_memory) path.assign(source);
  void* info = nullptr;
  void* pixels = nullptr;
  const std::int32_t result = from_memory ? get(source.data(), static_cast<std::int32_t>(source.size()), 1, &info,
                                                &pixels, nullptr, 0)
                                          : get(path.c_str(), 0, 0, &info, &pixels, nullptr, 0);
  std::string bmp;
  if (result == 0 && info && pixels) bmp = bmp_of(static_cast<std::uint8_t*>(info), static_cast<std::uint8_t*>(pixels));
  std::free(info);  // the reader's blocks come from malloc (zephel/plugin.h)
  std::free(pixels);
  plugin::rethrow_pending(e);
  return !bmp.empty() && decode::decode_bmp(bmp, out) && out.valid();
}

}  // namespace zephel::graphics
