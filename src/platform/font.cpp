// Face lookup (the engine's alias table, then fontconfig), loaded faces and
// their metrics, the list of installed Japanese faces, and the simple line
// rasteriser of the message boxes.
#include "platform/font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/font_faces.h"

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace zephel::platform {

namespace {

// The default Japanese face names of Windows games, and what Debian offers
// for them: a plain fontconfig match of these names finds no Japanese font.
struct FaceAlias { const char* windows; const char* installed; };
// find_font_file compares these names byte for byte, so the full-width and the ASCII spelling each
// need a row, and a name in other letter case goes to fontconfig as it stands. That loop runs on
// after a hit, so keep each left-hand name unique or the last row wins.
constexpr FaceAlias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},   {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},       {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
    {"メイリオ", "IPAPGothic"},        {"Meiryo", "IPAPGothic"},
    {"Osaka", "IPAGothic"},           {"Osaka－等幅", "IPAGothic"},
};

// Fontconfig returns the nearest font rather than an exact one, so an unknown family still yields
// a path while some font matches. The result is empty only when there is no match or the match
// names no file.
std::string match_font(const char* family) {
  std::string path;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // Both substitutions must run before FcFontMatch: the first applies the user's configuration
  // rules, the second fills in the properties still unset.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
    FcChar8* file = nullptr;
    // The string belongs to the matched pattern, so it is copied into path before that pattern is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return path;
}

// Decodes the sequence at s[i] and moves i past it; the caller must ensure i < s.size(). At least
// one byte is consumed per call, so the callers' loops end. Example: E3 81 82 has two extra bytes,
// the mask 0x0F leaves 3, then 3 becomes 0xC1 and finally U+3042.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0) return 0xFFFD;
  std::uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed and starts the next call, so E3 41 gives U+FFFD and then
    // 'A' instead of swallowing the letter.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Owns the loaded faces by path. Entries are never erased, so the raw pointers kept by sized fonts
// stay valid. A null entry records a file that failed to load.
struct Library {
  FT_Library ft = nullptr;
  std::map<std::string, std::unique_ptr<fonts::Face>> faces;
  Library() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
};

Library& lib() {
  static Library instance;
  return instance;
}

// Fills the sizes in font units: first from FreeType's general fields, then from the OS/2 table
// where it has usable values. The later steps keep the divisors used here and in font sizing above
// zero.
void read_metrics(fonts::Face& f) {
  FT_Face ft = f.ft;
  f.units_per_em = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
  f.win_ascent = ft->ascender;
  // FreeType gives the descender as a negative number below the baseline, while win_descent is a
  // positive distance.
  f.win_descent = -ft->descender;
  f.avg_width = f.units_per_em / 2;
  int typo_asc = 0, typo_desc = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      f.win_ascent = os2->usWinAscent;
      f.win_descent = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) f.avg_width = os2->xAvgCharWidth;
    typo_asc = os2->sTypoAscender;
    // The sign is kept, so typo_asc - typo_desc is the height of the box. With 900, -300 and 1000
    // units per em, em_top becomes 900 * 1000 / 1200 = 750.
    typo_desc = os2->sTypoDescender;
  }
  // Without a usable cell the em is split 7:1, so 2048 units give 1792 above and 256 below.
  if (f.win_ascent + f.win_descent <= 0) {
    f.win_ascent = f.units_per_em * 7 / 8;
    f.win_descent = f.units_per_em - f.win_ascent;
  }
  // The em box of an ideograph: the typographic box scaled to one em.
  if (typo_asc > 0 && typo_asc - typo_desc > 0)
    f.em_top = static_cast<int>(static_cast<long long>(typo_asc) * f.units_per_em / (typo_asc - typo_desc));
  else
    f.em_top = static_cast<int>(static_cast<long long>(f.win_ascent) * f.units_per_em /
                                (f.win_ascent + f.win_descent));
  f.bold_face = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

void read_gsub(fonts::Face& f) {
  FT_ULong length = 0;
  // With a null buffer FreeType only reports the table's length; the second call fills the buffer.
  // A face without the table keeps vertical_forms empty, and vertical text then uses its ordinary
  // glyphs.
  if (FT_Load_Sfnt_Table(f.ft, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) return;
  std::vector<std::uint8_t> table(length);
  if (FT_Load_Sfnt_Table(f.ft, TTAG_GSUB, 0, table.data(), &length) != 0) return;
  fonts::read_vertical_forms(table.data(), table.size(), f.vertical_forms);
}

}  // namespace

namespace fonts {

FT_Library library() { return lib().ft; }

Face* face_for_file(const std::string& path) {
  Library& l = lib();
  auto it = l.faces.find(path);
  if (it != l.faces.end()) return it->second.get();
  std::unique_ptr<Face> face;
  FT_Face ft = nullptr;
  // Index 0 picks the first face when the file is a collection.
  if (l.ft && !path.empty() && FT_New_Face(l.ft, path.c_str(), 0, &ft) == 0) {
    face = std::make_unique<Face>();
    face->ft = ft;
    read_metrics(*face);
    read_gsub(*face);
  }
  Face* raw = face.get();
  // Failures are stored too, so a bad path is tried once per run. The raw pointer is taken above
  // because the move empties face.
  l.faces.emplace(path, std::move(face));
  return raw;
}

}  // namespace fonts

// Results are cached under the requested name, not the alias, and an empty result is cached as
// well: a font installed later is not noticed during this run.
std::string find_font_file(std::string_view face) {
  static std::map<std::string, std::string, std::less<>> cache;
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  std::string family(face);
  for (const FaceAlias& a : kAliases)
    if (face == a.windows) family = a.installed;
  if (family.empty()) family = "IPAGothic";
  std::string path = match_font(family.c_str());
  cache.emplace(std::string(face), path);
  return path;
}

std::u32string utf8_to_code_points(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out.push_back(next_code_point(utf8, i));
  return out;
}

std::vector<std::vector<std::string>> japanese_fixed_pitch_faces() {
  std::vector<std::vector<std::string>> out;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // Only the properties listed here are present in the returned patterns, so a new check in the
  // loop needs its property added.
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FONTFORMAT,
                                     FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    // These defaults stand when a property is missing, so a face that states no spacing or outline
    // is filtered out.
    int spacing = FC_PROPORTIONAL;
    FcBool outline = FcFalse;
    FcChar8* format = nullptr;
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
    FcPatternGetString(p, FC_FONTFORMAT, 0, &format);
    std::string fmt = format ? reinterpret_cast<const char*>(format) : "";
    // Dual-width CJK faces are the fixed-pitch ones of Windows.
    if (spacing < FC_DUAL || !outline || (fmt != "TrueType" && fmt != "CFF")) continue;
    std::vector<std::string> names;
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      FcChar8* lang = nullptr;
      // Family names and their languages are parallel lists, matched by the index k.
      bool ja = FcPatternGetString(p, FC_FAMILYLANG, k, &lang) == FcResultMatch && lang &&
                std::string_view(reinterpret_cast<const char*>(lang)) == "ja";
      std::string n = reinterpret_cast<const char*>(name);
      // Inserting at the front reverses several Japanese names: A (en), B (ja), C (ja) becomes C,
      // B, A.
      if (ja) names.insert(names.begin(), n);
      else names.push_back(n);
    }
    if (!names.empty()) out.push_back(std::move(names));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

// Works in two passes over the text, one to measure the width and one to draw, because the bitmap
// is allocated in between.
bool rasterize_line(std::string_view utf8, int pixel_height, CoverageBitmap& out) {
  out = {};
  static const std::string path = find_font_file("MS Gothic");
  fonts::Face* f = path.empty() ? nullptr : fonts::face_for_file(path);
  FT_Face face = f ? f->ft : nullptr;
  // The size is set on the shared FT_Face. Fonts from open_font are unaffected, since they load
  // their glyphs unscaled.
  if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(pixel_height, 4))) != 0)
    return false;
  int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  int descent = static_cast<int>(-face->size->metrics.descender >> 6);
  int width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = next_code_point(utf8, i);
    // Advances are in 26.6 pixels, so 832 >> 6 is 13. A glyph that fails to load adds nothing here
    // and does not move the pen below.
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
      // bitmap_top counts rows above the baseline: with ascent 13 and bitmap_top 10 the glyph
      // starts at row 3. Parts that overhang the bitmap are clipped.
      int y = ascent - g->bitmap_top + static_cast<int>(r);
      if (y < 0 || y >= out.height) continue;
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        int x = pen + g->bitmap_left + static_cast<int>(c);
        if (x < 0 || x >= out.width) continue;
        std::uint8_t v = g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + c];
        std::uint8_t& dst = out.pixels[static_cast<std::size_t>(y) * out.width + x];
        // The maximum keeps a neighbour's pixels where glyph boxes overlap.
        dst = std::max(dst, v);
      }
    }
    pen += static_cast<int>(g->advance.x >> 6);
  }
  return true;
}

}  // namespace zephel::platform
