// Frames drawn with the installed fonts, against goldens made on a machine
// with Debian's fonts-ipafont-gothic 00303 (ipag.ttf of 6235344 bytes). Where
// the font file differs, the group says so and skips: glyph shapes are the
// rasteriser's and the font's, the arithmetic around them is tested with
// synthetic glyphs elsewhere.
//
// To make the goldens again: ZEPHEL_PRINT_GOLDENS=1 test_text --gtest_filter='FontGolden*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/font.h"
#include "text_rig.h"

namespace zephel {
namespace {

constexpr std::uintmax_t kFontSize = 6235344;
constexpr std::uint64_t kFontHash = 0x0dc84137dc85334cULL;

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

// Why the goldens do not apply here, or empty when they do.
std::string font_differs() {
  std::string path = platform::find_font_file("ＭＳ ゴシック");
  if (path.empty()) return "no Japanese font is installed";
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != kFontSize || fnv1a(bytes) != kFontHash) {
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
    return "the default face is " + path + " (" + std::to_string(bytes.size()) + " bytes, hash " + hash +
           "), not the pinned ipag.ttf";
  }
  return {};
}

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

struct GoldenCase {
  const char* what;
  void (*setup)(Engine&);
  const char* text;
  std::uint32_t crc;
};

void plain(Engine&) {}
void no_bold(Engine& e) { e.text.window.bold = false; }
void vertical(Engine& e) { e.text.vertical_requested = true; }
void small_with_distance(Engine& e) {
  e.text.window.glyph_w = e.text.window.glyph_h = 16;
  e.text.window.pitch_x = 16;
  e.text.window.pitch_y = 18;
  e.text.glyphs.distance_set = true;
  e.text.glyphs.shadow_dx = 2;
  e.text.glyphs.shadow_dy = 2;
}
void ruby(Engine& e) { e.text.glyphs.ruby_on = true; }
void mincho(Engine& e) { e.text.font_face = testkit::sjis("ＭＳ 明朝"); }

const GoldenCase kCases[] = {
    {"bold with the one-pixel shadow", plain, "吾輩は猫である。名前はまだ無い。ABCabc123", 0x97882638u},
    {"regular weight", no_bold, "どこで生れたかとんと見当がつかぬ。", 0x50694998u},
    {"vertical text", vertical, "「縦書き」の、テストです。ー〜abc", 0xaf889cd3u},
    {"16 px with a shadow distance", small_with_distance, "小さな文字と影の距離。", 0x591692d3u},
    {"ruby", ruby, "これは(漢字/かんじ)です。", 0xa20374cdu},
    {"the Mincho face", mincho, "明朝体の文字。", 0x7cdc227du},
};

TEST(FontGolden, FramesMatchThePinnedFont) {
  std::string why = font_differs();
  if (!why.empty()) GTEST_SKIP() << "font goldens skipped: " << why;
  bool print = std::getenv("ZEPHEL_PRINT_GOLDENS") != nullptr;
  for (const GoldenCase& c : kCases) {
    testrig::TextRig rig;
    rig.e().text.glyphs.source = nullptr;  // the installed fonts
    c.setup(rig.e());
    rig.show(c.text);
    std::uint32_t got = crc32(rig.e().graphics.display.bits);
    if (print) std::printf("    {\"%s\", ..., 0x%08xu},\n", c.what, got);
    if (got != c.crc) {
      std::string png = ::testing::TempDir() + "font_golden_failed.png";
      platform::write_png(png, rig.e().graphics.display.view());
      ADD_FAILURE() << c.what << ": crc 0x" << std::hex << got << ", golden 0x" << c.crc << " (frame: " << png << ")";
    }
  }
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

TEST(FontFaces, DefaultNamesFindTheIpaFacesAndTheMenuListsFixedPitchOnes) {
  std::string why = font_differs();
  if (!why.empty()) GTEST_SKIP() << "font faces skipped: " << why;
  EXPECT_NE(platform::find_font_file("ＭＳ 明朝").find("mincho"), std::string::npos);
  EXPECT_NE(platform::find_font_file("MS Gothic").find("gothic"), std::string::npos);
  std::vector<std::string> faces = text::installed_font_faces();
  EXPECT_LE(faces.size(), 180u);
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  std::vector<std::string> utf8;
  for (const std::string& f : faces) utf8.push_back(testkit::utf8(f));
  // The fixed-pitch IPA faces, by their Japanese names; not the proportional ones.
  EXPECT_NE(std::find(utf8.begin(), utf8.end(), "IPAゴシック"), utf8.end());
  EXPECT_NE(std::find(utf8.begin(), utf8.end(), "IPA明朝"), utf8.end());
  EXPECT_EQ(std::find(utf8.begin(), utf8.end(), "IPA Pゴシック"), utf8.end());
}

}  // namespace
}  // namespace zephel
