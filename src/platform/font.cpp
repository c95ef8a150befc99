#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>

namespace zephel::platform {

namespace {

// The default Japanese face names of Windows games, and what Debian offers
// for them: a plain fontconfig match of these names finds no Japanese font.
struct FaceAlias { const char* windows; const char* installed; };
constexpr FaceAlias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"}, {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},   {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"}, {"MS PMincho", "IPAPMincho"},
};

std::string match_font(const char* family) {
  std::string path;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return path;
}

std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  std::uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

struct Library {
  FT_Library ft = nullptr;
  std::map<std::string, FT_Face> faces;
  Library() { FT_Init_FreeType(&ft); }
  FT_Face face(const std::string& path) {
    auto it = faces.find(path);
    if (it != faces.end()) return it->second;
    FT_Face f = nullptr;
    if (ft && FT_New_Face(ft, path.c_str(), 0, &f) != 0) f = nullptr;
    faces.emplace(path, f);
    return f;
  }
};

Library& library() {
  static Library lib;
  return lib;
}

}  // namespace

std::string find_font_file(std::string_view face) {
  std::string family(face);
  for (const FaceAlias& a : kAliases)
    if (face == a.windows) family = a.installed;
  if (family.empty()) family = "IPAGothic";
  return match_font(family.c_str());
}

bool rasterize_line(std::string_view utf8, int pixel_height, CoverageBitmap& out) {
  out = {};
  static const std::string path = find_font_file("MS Gothic");
  FT_Face face = path.empty() ? nullptr : library().face(path);
  if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(pixel_height, 4))) != 0)
    return false;
  int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  int descent = static_cast<int>(-face->size->metrics.descender >> 6);
  // First pass: width.
  int width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = next_code_point(utf8, i);
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
  }
  out.width = std::max(width, 1);
  out.height = ascent + descent;
  out.baseline = ascent;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  int pen = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = next_code_point(utf8, i);
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
      int y = ascent - g->bitmap_top + static_cast<int>(r);
      if (y < 0 || y >= out.height) continue;
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        int x = pen + g->bitmap_left + static_cast<int>(c);
        if (x < 0 || x >= out.width) continue;
        std::uint8_t v = g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + c];
        std::uint8_t& dst = out.pixels[static_cast<std::size_t>(y) * out.width + x];
        dst = std::max(dst, v);
      }
    }
    pen += static_cast<int>(g->advance.x >> 6);
  }
  return true;
}

}  // namespace zephel::platform
