// Mouse pointer files: the Windows cursor format (.cur, and .ico, which
// differs only in its type word and hot spot), parsed with bounds checks.
#include "archive/lookup.h"
#include "core/engine.h"
#include "core/error.h"
#include "interaction/input_internal.h"

namespace zephel::interaction {

namespace {

// Every read of outside bytes goes through this: out-of-range reads fail.
struct Reader {
  std::string_view bytes;
  // Goes false at the first failed read and stays so, so a caller can do several reads and test
  // once at the end.
  bool ok = true;

  std::uint32_t u(std::size_t at, int n) {
    // Testing the position first keeps the subtraction from wrapping below zero.
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(n)) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    // Low byte first: the bytes 34 12 give 0x1234.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  }
  std::uint32_t u8(std::size_t at) { return u(at, 1); }
  std::uint32_t u16(std::size_t at) { return u(at, 2); }
  std::uint32_t u32(std::size_t at) { return u(at, 4); }
};

// Bounds the memory a file can ask for: 256 by 256 pixels at four bytes come to 262144 bytes.
constexpr int kMaxSide = 256;

// One picture of the file's directory; offset counts from the start of the file.
struct Entry {
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::uint32_t size = 0, offset = 0;
};

// The colour of pixel x of a row of `bits` bits per pixel, as B,G,R,A.
bool pixel(Reader& r, std::size_t row_at, int x, int bits, std::size_t palette_at,
           std::uint8_t out[4]) {
  if (bits == 32 || bits == 24) {
    std::size_t at = row_at + static_cast<std::size_t>(x) * (bits / 8);
    for (int k = 0; k < bits / 8; ++k) out[k] = static_cast<std::uint8_t>(r.u8(at + k));
    if (bits == 24) out[3] = 255;
    return r.ok;
  }
  std::size_t bit = static_cast<std::size_t>(x) * bits;
  std::uint32_t byte = r.u8(row_at + bit / 8);
  // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 starts at bit 12: byte 1,
  // shift 0, the low half.
  std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
  for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(r.u8(palette_at + index * 4 + k));
  out[3] = 255;
  return r.ok;
}

// Layout from the entry's offset: header, palette, colour rows, AND mask. On false, out may be
// half filled and must not be used.
bool decode_bitmap(Reader& r, const Entry& en, PointerImage& out) {
  std::size_t at = en.offset;
  std::uint32_t header = r.u32(at);
  auto width = static_cast<std::int32_t>(r.u32(at + 4));
  auto height2 = static_cast<std::int32_t>(r.u32(at + 8));
  std::uint32_t bits = r.u16(at + 14), compression = r.u32(at + 16), used = r.u32(at + 32);
  if (!r.ok || header < 40 || compression != 0) return false;
  if (width <= 0 || width > kMaxSide || height2 <= 0 || height2 / 2 <= 0 || height2 / 2 > kMaxSide)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // The stored height covers colours and mask together: 64 means a picture of 32 rows.
  int height = height2 / 2;
  // A count of 0 or one too large for the depth stands for the full palette, 16 entries at 4 bits.
  std::size_t colours = bits <= 8 ? (used != 0 && used <= (1u << bits) ? used : (1u << bits)) : 0;
  std::size_t palette_at = at + header;
  std::size_t xor_at = palette_at + colours * 4;
  // Rows are padded to whole groups of 32 bits: 33 pixels at 1 bit take 8 bytes.
  std::size_t xor_stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  std::size_t and_at = xor_at + xor_stride * height;
  std::size_t and_stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  out.width = width;
  out.height = height;
  // The hot spot is held inside the picture.
  out.hot_x = std::min(en.hot_x, width - 1);
  out.hot_y = std::min(en.hot_y, height - 1);
  out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  bool has_alpha = false;
  for (int y = 0; y < height; ++y) {
    std::size_t row = xor_at + xor_stride * (height - 1 - y);  // bottom-up
    for (int x = 0; x < width; ++x) {
      std::uint8_t bgra[4];
      if (!pixel(r, row, x, static_cast<int>(bits), palette_at, bgra)) return false;
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      o[0] = bgra[2];
      o[1] = bgra[1];
      o[2] = bgra[0];
      o[3] = bgra[3];
      if (bits == 32 && bgra[3] != 0) has_alpha = true;
    }
  }
  // A 32-bit picture whose alpha is 0 throughout would be invisible, so it takes its transparency
  // from the mask like the others.
  if (bits == 32 && has_alpha) return true;
  // The AND mask says which pixels are transparent (a missing mask: none).
  for (int y = 0; y < height; ++y) {
    std::size_t row = and_at + and_stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t byte = r.u8(row + x / 8);
      // Row 0 is stored last but read first, so a mask cut short fails within that row, and from
      // there on the pixels become opaque.
      bool transparent = r.ok && ((byte >> (7 - x % 8)) & 1) != 0;
      out.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = transparent ? 0 : 255;
    }
  }
  // The colours were read in full by now, so a failure can only stem from the mask, which may be
  // missing.
  r.ok = true;
  return true;
}

}  // namespace

// Takes the entry with the largest area, the first one among equals, and decodes only that.
bool parse_cursor_file(std::string_view bytes, PointerImage& out) {
  Reader r{bytes};
  std::uint32_t type = r.u16(2), count = r.u16(4);
  if (!r.ok || r.u16(0) != 0 || (type != 1 && type != 2) || count == 0 || count > 255) return false;
  Entry best;
  bool found = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Six bytes of file header, then 16 per entry: entry 2 starts at 38.
    std::size_t at = 6 + i * 16;
    Entry en;
    // A size byte of 0 stands for 256, which does not fit in a byte.
    en.width = r.u8(at) == 0 ? 256 : static_cast<int>(r.u8(at));
    en.height = r.u8(at + 1) == 0 ? 256 : static_cast<int>(r.u8(at + 1));
    // Type 2 is a cursor; in an icon these fields hold no hot spot, so it is set to the top left
    // corner.
    en.hot_x = type == 2 ? static_cast<int>(r.u16(at + 4)) : 0;
    en.hot_y = type == 2 ? static_cast<int>(r.u16(at + 6)) : 0;
    en.size = r.u32(at + 8);
    en.offset = r.u32(at + 12);
    if (!r.ok) return false;
    if (!found || en.width * en.height > best.width * best.height) best = en;
    found = true;
  }
  // Must come before substr, which throws for a start beyond the end.
  if (best.offset >= bytes.size()) return false;
  // Embedded PNG pictures (newer icons) are not cursors of this format.
  if (bytes.substr(best.offset, 4) == "\x89PNG") return false;
  return decode_bitmap(r, best, out);
}

void set_standard_pointer(Engine& e) {
  e.input.custom_pointer = false;
  e.input.pointer = PointerImage{};
  e.platform.set_pointer_image(nullptr, 0, 0, 0, 0);
}

// The file is decoded into a local image, so a broken one leaves the current pointer as it was.
// The code relies on report_error not returning.
void set_mouse_cursor_file(Engine& e, std::string_view name) {
  std::optional<std::string> bytes = archive::read_resource(e, name);
  if (!bytes) core::report_error(e, "エラー", "カーソルファイルが見つかりません。");
  PointerImage image;
  if (!parse_cursor_file(*bytes, image))
    core::report_error(e, "エラー", "カーソルファイルが壊れています。");
  e.input.pointer = std::move(image);
  e.input.custom_pointer = true;
  // The platform gets the pixels held by the engine state, not those of the local image, which
  // ends with this function.
  const PointerImage& p = e.input.pointer;
  e.platform.set_pointer_image(p.rgba.data(), p.width, p.height, p.hot_x, p.hot_y);
}

}  // namespace zephel::interaction
