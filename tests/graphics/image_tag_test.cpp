// The image-tag grammar, one row per form.
#include <gtest/gtest.h>

#include "graphics/image_tag.h"
#include "graphics/surface.h"

namespace zephel {
namespace {

using graphics::parse_image_tag;
using graphics::ParsedTag;
using graphics::TagError;

// Feeds literal tags to parse_image_tag and checks the fields or the error code of the ParsedTag
// it returns. The first three tests cover tags that parse: mode, cells and timing, then colour
// keys, masks and colour adjustments, then stripes and string images. The last test pairs
// malformed tags with their TagError, next to near neighbours that still pass. A result depends on
// its tag alone, so rows can be added or moved freely.
TEST(ImageTag, ModesCellsAndAnimation) {
  // A mode of -1 in a row means that the tag sets no mode. An interval of -1 means that the times
  // come from a per-cell list, which is checked after the loop.
  struct Case {
    const char* tag;
    int mode, cells, interval, anim;
    const char* source;
  } cases[] = {
      {":a/3,100,0;walk.bmp", graphics::kAlpha, 3, 100, 0, "walk.bmp"},
      {":c/2;btn.bmp", graphics::kCopy, 2, graphics::kNeverAdvance, 3, "btn.bmp"},
      {":l/4,<100,200,300,400>,2;x.bmp", graphics::kLeftUp, 4, -1, 2, "x.bmp"},
      {":r/2,50,3;x.bmp", graphics::kRightUp, 2, graphics::kNeverAdvance, 3, "x.bmp"},  // mode 3 never advances
      {": \tc/5,40;y.bmp", graphics::kCopy, 5, 40, 0, "y.bmp"},
      {":z;plain.bmp", -1, 1, 0, 0, "plain.bmp"},  // an unknown mode character is skipped
      {":;plain.bmp", -1, 1, 0, 0, "plain.bmp"},
      {"dir\\file.bmp", -1, 1, 0, 0, "dir\\file.bmp"},
      {":a/9,-1,0;x.bmp", graphics::kAlpha, 9, 0, 0, "x.bmp"},  // fuzz: a written -1 is no per-cell table
  };
  for (const Case& c : cases) {
    const ParsedTag t = parse_image_tag(c.tag);
    // ASSERT leaves the whole test at the first tag that fails to parse, so the rows after it are
    // not run.
    ASSERT_EQ(t.error, TagError::None) << c.tag;
    // mode is read only when has_mode is set. Otherwise -1 is compared, which is how the rows
    // spell "no mode".
    EXPECT_EQ(t.has_mode ? t.mode : -1, c.mode) << c.tag;
    EXPECT_EQ(t.cells, c.cells) << c.tag;
    EXPECT_EQ(t.interval, c.interval) << c.tag;
    EXPECT_EQ(t.anim_mode, c.anim) << c.tag;
    EXPECT_EQ(t.source, c.source) << c.tag;
  }
  EXPECT_EQ(parse_image_tag(":l/4,<100,200,300,400>,2;x.bmp").cell_intervals, (std::vector<int>{100, 200, 300, 400}));
  // A negative time is stored as 0: <-5,7> gives 0 and 7. The animation part after the list may be
  // left out.
  EXPECT_EQ(parse_image_tag(":l/2,<-5,7>;x.bmp").cell_intervals, (std::vector<int>{0, 7}));
}

TEST(ImageTag, KeysMasksAdjustmentsAndPlaceholders) {
  // Hex digits are taken in either case, and the six digits split into red FF, green 00 and blue
  // FE.
  ParsedTag t = parse_image_tag(":#FF00fe;x.bmp");
  EXPECT_EQ(t.mode, graphics::kSelect);
  EXPECT_EQ(t.key_red, 0xFF);
  EXPECT_EQ(t.key_green, 0);
  EXPECT_EQ(t.key_blue, 0xFE);
  t = parse_image_tag(":!12;x.bmp");
  EXPECT_EQ(t.mode, graphics::kSelect);
  EXPECT_EQ(t.key_index, 12);
  // The mask name runs up to the '/' and keeps its backslash. The cell count follows it as it
  // would after a mode letter.
  t = parse_image_tag(":mmask\\m.bmp/2;pic.bmp");
  EXPECT_TRUE(t.mask);
  EXPECT_EQ(t.mask_name, "mask\\m.bmp");
  EXPECT_EQ(t.cells, 2);
  EXPECT_EQ(t.source, "pic.bmp");
  // One pair of angle brackets holds both adjustments. The row also fixes that RGB may be upper
  // case and that blanks around the numbers and commas are skipped.
  t = parse_image_tag("<b128, RGB255,0 , 7>:c;x.bmp");
  ASSERT_EQ(t.error, TagError::None);
  EXPECT_TRUE(t.has_brightness);
  EXPECT_EQ(t.brightness, 128);
  EXPECT_TRUE(t.has_factors);
  EXPECT_EQ(t.factor_r, 255);
  EXPECT_EQ(t.factor_g, 0);
  EXPECT_EQ(t.factor_b, 7);
  EXPECT_EQ(t.source, "x.bmp");
  t = parse_image_tag("*2");
  EXPECT_TRUE(t.placeholder);
  EXPECT_TRUE(t.source.empty());
}

TEST(ImageTag, StripesAndStringImages) {
  ParsedTag t = parse_image_tag(":c;>640,20,#FF0000#00FF00");
  EXPECT_TRUE(t.stripes);
  EXPECT_EQ(t.stripe_width, 640);
  EXPECT_EQ(t.stripe_height, 20);
  EXPECT_EQ(t.stripe_colours, (std::vector<std::uint32_t>{0xFF0000, 0x00FF00}));
  // The third number is the extra pitch and the fourth the style, so this tag, with only three
  // numbers, leaves style at -1.
  t = parse_image_tag(":s/24,24,0;#FFFFFF#FFFF00Start");
  ASSERT_TRUE(t.string_image);
  EXPECT_TRUE(t.string_spec.has_size);
  EXPECT_EQ(t.string_spec.glyph_width, 24);
  EXPECT_EQ(t.string_spec.style, -1);
  EXPECT_EQ(t.string_spec.colours, (std::vector<std::uint32_t>{0xFFFFFF, 0xFFFF00}));
  EXPECT_EQ(t.string_spec.text, "Start");
  // A '$' after the colours makes the text come from a variable, so the number 5 is stored in
  // place of literal text.
  t = parse_image_tag(":s/10,12,2,3;#000001$5");
  EXPECT_EQ(t.string_spec.style, 3);
  EXPECT_EQ(t.string_spec.extra_pitch, 2);
  EXPECT_EQ(t.string_spec.variable, 5);
  t = parse_image_tag(":s#FFFFFF#1#2#3#4#5#6#7#8#9#A#B#C");  // at most 11 colours; the rest is text
  // FFFFFF, the digits 1 to 9 and A make 1 + 9 + 1 = 11 colours, so #B is the first one left in
  // the text.
  EXPECT_EQ(t.string_spec.colours.size(), 11u);
  EXPECT_EQ(t.string_spec.text, "#B#C");
}

TEST(ImageTag, MalformedTagsStopAtTheirEndWithTheirError) {
  // The tag is a std::string because the row for the length limit is built at run time. The two
  // long stripe rows sit on either side of a limit: three runs of ten colours plus two make 32,
  // which passes, and one more makes 33, which is TooManyStripes.
  struct Case {
    std::string tag;
    TagError error;
  } cases[] = {
      {":a/3,100", TagError::Syntax},             // a cell part reaching the end
      {":a/3", TagError::Syntax},
      {":a/0;x.bmp", TagError::Syntax},           // no cells
      {":a/2,<100,200", TagError::Syntax},        // a list without '>'
      {":a/2,<100,", TagError::Syntax},
      {":a/3,<1,2,3,4>,0;x.bmp", TagError::Syntax},  // the last time is not followed by '>'
      {":a/3,<1,2,3>,0;x.bmp", TagError::None},
      {":c x.bmp", TagError::Syntax},             // no ';'
      {"<b128", TagError::Syntax},
      {"<q>x.bmp", TagError::Syntax},
      {"<rg,1,2>x.bmp", TagError::Syntax},        // r without gb
      {"<rgb1 2,3>x.bmp", TagError::Syntax},      // a missing comma
      {":s/24,24;#FFFFFFx", TagError::Syntax},
      {":sNoColour", TagError::StringColour},
      {">640;20,#FF0000", TagError::Stripes},
      {">640,20,FF0000", TagError::Stripes},
      {">1,1,#0#1#2#3#4#5#6#7#8#9#0#1#2#3#4#5#6#7#8#9#0#1#2#3#4#5#6#7#8#9#0#1#2", TagError::TooManyStripes},
      {">1,1,#0#1#2#3#4#5#6#7#8#9#0#1#2#3#4#5#6#7#8#9#0#1#2#3#4#5#6#7#8#9#0#1", TagError::None},
      {std::string(256, 'a'), TagError::Syntax},  // longer than 255 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(parse_image_tag(c.tag).error, c.error) << c.tag;
  // error_in_source tells a fault in the part that names the picture, here the stripe description,
  // from one in the mode and cell part before it.
  EXPECT_TRUE(parse_image_tag(">640;20,#FF0000").error_in_source);
  EXPECT_FALSE(parse_image_tag(":a/3").error_in_source);
}

}  // namespace
}  // namespace zephel
