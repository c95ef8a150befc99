// String images (:s tags) and text boxes: the sizes of the size rules and
// the pixels of the halves, with the synthetic glyph source.
#include <gtest/gtest.h>

#include "text_rig.h"

namespace zephel {
namespace {

using testrig::TextRig;

TEST(StringImage, SizesFollowTheSizeRules) {
  struct Case {
    const char* tag;
    int width, height;  // of the whole picture
    void (*setup)(Engine&);
  };
  const Case cases[] = {
      {":s/24,24,0;#FFFFFF#FFFF00ab", 2 * 2 * 25, 24, nullptr},  // 2 cells of 24 + 1 for the shadow
      {":s/24,24,4;#FFFFFFab", 2 * 29, 24, nullptr},
      {":s/24,24,-4;#FFFFFFab", 2 * 25, 24, nullptr},           // a glyph wider than its pitch
      {":s/24,24,0,2;#FFFFFFab", 2 * 27, 26, nullptr},          // outlined: 2 more each way
      {":s#FFFFFFab", 2 * 27, 26, nullptr},                     // the text window's size
      {":s#FFFFFFabcd", 2 * 44, 22,
       [](Engine& e) { e.text.glyphs.spfont = text::SpriteFont{"", 20, 22, 22, 24, false, false}; }},
      {":s#FFFFFFab", 2 * 29, 28,
       [](Engine& e) {
         e.text.glyphs.distance_set = true;
         e.text.glyphs.shadow_dx = 3;
         e.text.glyphs.shadow_dy = 2;
       }},
  };
  for (const Case& c : cases) {
    TextRig rig;
    if (c.setup) c.setup(rig.e());
    graphics::ImageSlot slot;
    graphics::load_image(rig.e(), slot, c.tag);
    EXPECT_EQ(slot.surface.width, c.width) << c.tag;
    EXPECT_EQ(slot.surface.height, c.height) << c.tag;
    EXPECT_TRUE(slot.string_image) << c.tag;
  }
}

TEST(StringImage, ColourBesideItsMask) {
  TextRig rig;
  rig.e().text.window.shadow = false;
  graphics::ImageSlot slot;
  graphics::load_image(rig.e(), slot, ":s/24,24,0;#FF0000ab");
  ASSERT_EQ(slot.surface.width, 48);
  const std::uint8_t* mid = slot.surface.row(12);
  EXPECT_EQ(mid[3 * 12 + 2], 255);  // red inside the glyph
  EXPECT_EQ(mid[3 * 12 + 0], 0);
  EXPECT_EQ(mid[3 * (24 + 12)], 0);  // the mask: covered
  EXPECT_EQ(slot.surface.row(0)[3 * (24 + 12)], 255);  // nothing drawn: transparent
  EXPECT_EQ(slot.surface.row(0)[3 * 12 + 2], 0);
}

TEST(TextBox, CellsWrapAtTheBoxWidth) {
  TextRig rig;
  graphics::TextBoxLayout l;
  l.columns = 2;
  l.rows = 2;
  l.glyph_width = l.glyph_height = 12;
  l.pitch_x = l.pitch_y = 12;
  graphics::TextCoverage cov;
  cov.width = 26;
  cov.height = 26;
  cov.alpha.assign(26 * 26, 0);
  rig.e().graphics.screen.text.render_box(rig.e(), l, testkit::sjis("あいう"), cov);
  auto at = [&](int x, int y) { return cov.alpha[static_cast<std::size_t>(y) * 26 + x]; };
  EXPECT_EQ(at(6, 6), 255);    // あ
  EXPECT_EQ(at(18, 6), 255);   // い
  EXPECT_EQ(at(6, 18), 255);   // う on the second line
  EXPECT_EQ(at(18, 18), 0);
}

}  // namespace
}  // namespace zephel
