// BMP files: the 14-byte file header, an info header of the size its first
// field gives (12-byte core headers too), bit masks, the colour table and
// the rows, bottom-up unless the height is negative.
#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "graphics/decode/decode.h"

namespace zephel::graphics::decode {

namespace {

constexpr std::uint32_t kRgb = 0, kBitfields = 3, kAlphaBitfields = 6;

struct Header {
  std::uint32_t file_size = 0;  // as the file header gives it
  std::uint32_t pixel_offset = 0;
  std::uint32_t info_size = 0;
  std::int32_t width = 0, height = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = 0, colours_used = 0;
  std::uint32_t masks[3] = {};
  bool core = false;  // 12-byte header: 3-byte colour entries
};

bool read_header(core::ByteReader& r, Header& h) {
  std::uint16_t magic = 0, planes = 0;
  std::uint32_t skip32 = 0;
  if (!r.u16le(magic) || magic != 0x4D42 || !r.u32le(h.file_size) || !r.u32le(skip32) || !r.u32le(h.pixel_offset))
    return false;
  if (!r.u32le(h.info_size)) return false;
  if (h.info_size == 12) {
    std::uint16_t w = 0, hh = 0;
    if (!r.u16le(w) || !r.u16le(hh) || !r.u16le(planes) || !r.u16le(h.bit_count)) return false;
    h.width = w;
    h.height = hh;
    h.core = true;
    return true;
  }
  // Later header versions only add fields behind these; 64 KB is far more
  // than any of them.
  if (h.info_size < 40 || h.info_size > 65536) return false;
  std::uint32_t image_size = 0, ppm = 0, important = 0;
  if (!r.i32le(h.width) || !r.i32le(h.height) || !r.u16le(planes) || !r.u16le(h.bit_count) ||
      !r.u32le(h.compression) || !r.u32le(image_size) || !r.u32le(ppm) || !r.u32le(ppm) ||
      !r.u32le(h.colours_used) || !r.u32le(important))
    return false;
  // Masks sit inside the larger headers, or right behind a 40-byte one.
  const bool masked = h.compression == kBitfields || h.compression == kAlphaBitfields;
  if (masked && h.info_size >= 52) {
    if (!r.u32le(h.masks[0]) || !r.u32le(h.masks[1]) || !r.u32le(h.masks[2])) return false;
    return r.skip(h.info_size - 52);
  }
  if (!r.skip(h.info_size - 40)) return false;
  if (masked && (!r.u32le(h.masks[0]) || !r.u32le(h.masks[1]) || !r.u32le(h.masks[2]))) return false;
  return true;
}

// One channel of a masked pixel as a byte.
struct Channel {
  int shift = 0, bits = 0;
  explicit Channel(std::uint32_t mask) {
    if (!mask) return;
    while (!(mask & 1)) { mask >>= 1; ++shift; }
    while (mask & 1) { mask >>= 1; ++bits; }
  }
  std::uint8_t get(std::uint32_t v) const {
    if (bits == 0) return 0;
    std::uint32_t x = (v >> shift) & ((1u << std::min(bits, 31)) - 1);
    if (bits >= 8) return static_cast<std::uint8_t>(x >> (bits - 8));
    return static_cast<std::uint8_t>(x * 255 / ((1u << bits) - 1));
  }
};

// Converts one source row of any depth into a 24-bit row.
void convert_row(const std::uint8_t* src, int width, int bits, const std::uint8_t* table, const Channel ch[3],
                 std::uint8_t* dst) {
  for (int x = 0; x < width; ++x, dst += 3) {
    std::uint32_t v = 0;
    switch (bits) {
      case 1: v = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
      case 4: v = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
      case 16: v = static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8); break;
      case 32:
        std::memcpy(&v, src + 4 * x, 4);  // little-endian hosts, as the format
        break;
    }
    if (bits <= 4) {
      std::memcpy(dst, table + 4 * v, 3);
    } else {
      dst[0] = ch[2].get(v);
      dst[1] = ch[1].get(v);
      dst[2] = ch[0].get(v);
    }
  }
}

}  // namespace

bool decode_bmp(std::string_view bytes, DibSurface& out, std::size_t max_bytes) {
  out.clear();
  core::ByteReader r(bytes);
  Header h;
  if (!read_header(r, h)) return false;
  const bool top_down = h.height < 0;
  const std::int64_t height64 = top_down ? -static_cast<std::int64_t>(h.height) : h.height;
  const int bits = h.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (height64 > kMaxSurfaceSide || !surface_size_ok(h.width, static_cast<int>(height64), 24)) return false;
  const int width = h.width, height = static_cast<int>(height64);
  if (static_cast<std::size_t>(dib_stride(width, 24)) * static_cast<std::size_t>(height) > max_bytes) return false;

  // The colour table: colours-used entries, or the full table of the depth.
  const std::size_t entry = h.core ? 3 : 4;
  std::size_t entries = h.colours_used;
  if (bits <= 8) {
    const std::size_t full = std::size_t{1} << bits;
    if (entries == 0 || entries > full) entries = full;
  } else {
    entries = std::min<std::size_t>(entries, 256);  // an optional display palette
  }
  std::vector<std::uint8_t> table(256 * 4, 0);
  for (std::size_t i = 0; i < entries; ++i) {
    std::string_view e;
    if (!r.bytes(entry, e)) break;  // a short table leaves black entries
    if (i < 256) std::memcpy(table.data() + 4 * i, e.data(), 3);
  }
  std::size_t pixels_at = r.ok() ? r.pos() : bytes.size();
  // Rows usually follow the table; a pixel offset further on (files that
  // align their rows) is honoured when it lies inside the file.
  if (h.pixel_offset > pixels_at && h.pixel_offset < bytes.size()) pixels_at = h.pixel_offset;

  const bool masked = h.compression == kBitfields || h.compression == kAlphaBitfields;
  const bool plain = h.compression == kRgb || ((bits == 16 || bits == 32) && masked);
  const std::size_t src_stride = static_cast<std::size_t>(dib_stride(width, bits));
  const std::size_t avail = pixels_at < bytes.size() ? bytes.size() - pixels_at : 0;
  // Uncompressed rows take their full size in the file. A file cut short
  // keeps its size, the missing rows blank, when its header's file size has
  // room for them; when even the header's own size cannot hold them, the
  // rows were never in the file and the picture is the rows that are there
  // (the last one may be partly there). So a header of a few bytes cannot
  // make a huge blank picture, and a whole file decodes as it is.
  int rows = height;
  const std::uint64_t needed = std::uint64_t{src_stride} * static_cast<std::uint64_t>(height);
  const std::uint64_t declared = h.file_size > pixels_at ? h.file_size - pixels_at : 0;
  if (plain && avail < needed && declared < needed)
    rows = static_cast<int>((avail + src_stride - 1) / src_stride);

  if (!out.create(width, rows, bits == 8 ? 8 : 24)) return false;
  if (bits == 8) std::memcpy(out.palette.data(), table.data(), table.size());
  if (!plain) return true;  // RLE: the right size, blank pixels

  Channel ch[3] = {Channel(0x00FF0000), Channel(0x0000FF00), Channel(0x000000FF)};
  if (bits == 16) ch[0] = Channel(0x7C00), ch[1] = Channel(0x03E0), ch[2] = Channel(0x001F);
  if (h.compression != kRgb) ch[0] = Channel(h.masks[0]), ch[1] = Channel(h.masks[1]), ch[2] = Channel(h.masks[2]);

  const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data()) + pixels_at;
  std::vector<std::uint8_t> padded;
  for (int i = 0; i < rows; ++i) {
    // Memory row i of the file; a negative height stores the top row first.
    const std::size_t from = static_cast<std::size_t>(i) * src_stride;
    if (from >= avail) break;  // a file cut short leaves the rest blank
    std::uint8_t* dst = out.bits.data() + static_cast<std::size_t>(top_down ? rows - 1 - i : i) * out.stride;
    const std::uint8_t* row = src + from;
    if (avail - from < src_stride) {
      padded.assign(src_stride, 0);
      std::memcpy(padded.data(), row, avail - from);
      row = padded.data();
    }
    if (bits == 8 || bits == 24)
      std::memcpy(dst, row, std::min<std::size_t>(src_stride, static_cast<std::size_t>(out.stride)));
    else
      convert_row(row, width, bits, table.data(), ch, dst);
  }
  return true;
}

std::string encode_bmp(const DibSurface& s) {
  if (!s.valid() || (s.bit_count != 24 && s.bit_count != 8)) return {};
  const std::uint32_t table = s.bit_count == 8 ? 256 * 4 : 0;
  const std::uint32_t offset = 54 + table;
  std::string out;
  out += "BM";
  core::put_u32le(out, offset + static_cast<std::uint32_t>(s.bits.size()));
  core::put_u32le(out, 0);
  core::put_u32le(out, offset);
  core::put_u32le(out, 40);
  core::put_u32le(out, static_cast<std::uint32_t>(s.width));
  core::put_u32le(out, static_cast<std::uint32_t>(s.height));
  core::put_u16le(out, 1);
  core::put_u16le(out, static_cast<std::uint32_t>(s.bit_count));
  for (int i = 0; i < 6; ++i) core::put_u32le(out, 0);  // compression .. colours important
  if (table) {
    out.append(reinterpret_cast<const char*>(s.palette.data()), std::min<std::size_t>(s.palette.size(), table));
    out.resize(54 + table, '\0');
  }
  out.append(reinterpret_cast<const char*>(s.bits.data()), s.bits.size());
  return out;
}

}  // namespace zephel::graphics::decode
