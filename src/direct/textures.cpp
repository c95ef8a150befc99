// Texture slots: colour descriptions, PNG files, the screen, and the
// state's lifecycle.
#include <charconv>

#include "core/engine.h"
#include "core/error.h"
#include "direct/direct.h"
#include "graphics/decode/decode.h"

namespace zephel::direct {

namespace {

// Fills texture slots with 32-bit pixels, alpha in the top byte, from three sources: a text
// description of size and colour, a PNG file, or the display. Each source empties or replaces the
// slot before writing, and a slot left without pixels is how a failed decode shows itself to
// callers. It also picks the surface that drawing goes to, by the offscreen flag.
constexpr std::size_t kMaxField = 32;
constexpr char kExpected[] = "*幅,高さ,r,g,b,α";

std::string description_message(std::string_view lead, std::string_view description) {
  return std::string(lead) + kExpected + "です:\n> \"" + std::string(description) + "\"";
}

// The next comma-separated decimal field; false when it is missing, too
// long or not a number.
bool next_field(std::string_view& rest, bool last, long long& value) {
  std::size_t comma = rest.find(',');
  // Every field but the last must be followed by a comma.
  if (!last && comma == std::string_view::npos) return false;
  std::string_view field = rest.substr(0, comma);
  if (field.empty() || field.size() > kMaxField) return false;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be a number: "12a", a leading space or a value too large for long long
  // fails. A minus sign passes, so callers check the range.
  if (ec != std::errc{} || end != field.data() + field.size()) return false;
  rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  return true;
}

}  // namespace

// The outputs are written only on success. Each side is checked against its limit before the two
// are multiplied, which keeps the product small enough for the byte check.
bool parse_colour_description(std::string_view description, int& w, int& h, std::uint32_t& argb, std::string& error) {
  std::string_view rest = description.substr(1);  // after '*'
  long long width = 0, height = 0;
  // Two commas mean that a colour was begun, and then all four parts are required: "*32,16" is a
  // size alone, while "*32,16," fails on its empty red field.
  const bool colour = rest.find(',') != std::string_view::npos &&
                      rest.find(',', rest.find(',') + 1) != std::string_view::npos;
  // A size of nothing, below nothing or past any picture gets the size message.
  if (!next_field(rest, false, width) || !next_field(rest, !colour, height) || width <= 0 || height <= 0 ||
      width > graphics::kMaxSurfaceSide || height > graphics::kMaxSurfaceSide ||
      static_cast<unsigned long long>(width * height) * 4 > graphics::kMaxSurfaceBytes) {
    error = description_message("ZPDCallのファイル名が間違っています。", description);
    return false;
  }
  long long c[4] = {0, 0, 0, 0};
  if (colour) {
    for (int i = 0; i < 4; ++i)
      if (!next_field(rest, i == 3, c[i])) {
        error = description_message(i < 2 ? "ファイル名の色指定が間違っています。" : "ZPDCallのファイル名の色指定が間違っています。",
                             description);
        return false;
      }
    for (long long v : c)
      if (v < 0 || v > 255) {
        error = "ファイル名の色指定が間違っています。色の範囲は0～255です。\n> \"" + std::string(description) + "\"";
        return false;
      }
  }
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  // Alpha comes last in the text but goes to the top byte: "*32,16,255,0,0,128" gives 0x80FF0000.
  // Without a colour the result is 0, fully transparent black.
  argb = static_cast<std::uint32_t>(c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2]);
  return true;
}

bool make_filled(Texture& t, int w, int h, std::uint32_t argb) {
  // Emptied first, so a refused size leaves no old picture behind.
  t = Texture{};
  if (w <= 0 || h <= 0) return false;
  t.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), argb);
  t.width = w;
  t.height = h;
  return true;
}

bool ends_in_png(std::string_view name) {
  if (name.size() < 3) return false;
  std::string_view ext = name.substr(name.size() - 3);
  // Setting bit 0x20 folds capitals to small letters, so "PNG" matches too. No dot is required
  // before the letters.
  return (ext[0] | 0x20) == 'p' && (ext[1] | 0x20) == 'n' && (ext[2] | 0x20) == 'g';
}

void load_png(Engine& e, Texture& t, std::string_view name) {
  if (!ends_in_png(name)) core::report_error(e, "ロードエラー", "ZPDLoad命令はPNGファイルしか読み込めません。");
  std::optional<std::string> bytes;
  if (auto stream = archive::open_resource(e, name)) bytes = stream->read_all();
  if (!bytes) core::report_error(e, "エラー", "テクスチャに読み込もうとしたファイル\"" + std::string(name) + "\"がありません。");
  // The PNG reader's alpha layout: the colour, then its mask (255 - alpha).
  graphics::DibSurface s;
  // The old texture is kept until the file's bytes have been read; a decoding failure after this
  // leaves the slot empty without an error.
  t = Texture{};
  if (!graphics::decode::decode_png(*bytes, s, true, 1) || s.width < 2) return;
  // Colour and mask lie side by side, so a decoded width of 200 is a texture 100 wide.
  const int w = s.width / 2, h = s.height;
  t.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = s.row(y);
    std::uint32_t* out = t.pixels.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* c = row + 3 * x;
      // The mask pixel for column x is at w + x, and one of its bytes is enough: 0 there becomes
      // alpha 255, opaque.
      const std::uint32_t alpha = 255u - row[3 * (w + x)];
      out[x] = alpha << 24 | std::uint32_t{c[2]} << 16 | std::uint32_t{c[1]} << 8 | c[0];
    }
  }
  t.width = w;
  t.height = h;
}

void copy_screen(Engine& e, Texture& t) {
  const graphics::DibSurface& d = e.graphics.display;
  // Sets the slot's size, and stops here when the display has none.
  if (!make_filled(t, d.width, d.height, 0)) return;
  for (int y = 0; y < d.height; ++y) {
    const std::uint8_t* p = d.row(y);
    std::uint32_t* out = t.pixels.data() + static_cast<std::size_t>(y) * t.width;
    // Alpha stays 0, so blending this texture changes nothing on the target, while the plain row
    // copy ignores alpha and shows it.
    for (int x = 0; x < d.width; ++x, p += 3) out[x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
}

graphics::DibSurface& target_surface(Engine& e) {
  return e.direct.offscreen ? e.graphics.screen.composition : e.graphics.display;
}

// Only the drawing mode goes back to the display; loaded textures and registered procedures stay.
void reset(Engine& e) { e.direct.offscreen = false; }

}  // namespace zephel::direct
