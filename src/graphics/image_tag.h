// The image-tag grammar:
//   [*n]                          layer placeholder (nothing else is read)
//   [<b N, rgb R,G,B>]            colour adjustment, applied after loading
//   [:mode ... /cells[,interval[,animation]] ... ;]   drawing options
//   source                        file name, `>W,H,#rrggbb...` stripes,
//                                 or for `:s` the string image description
// Parsing is pure (no engine, no files), so the loader, the tests and the
// fuzzer share it; errors come back as a code for the loader to report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::graphics {

constexpr std::size_t kMaxTag = 255;
constexpr int kMaxStripes = 32;
constexpr int kMaxStringColours = 11;

enum class TagError {
  None,
  Syntax,         // タグの指定がおかしいです。 (タグエラー)
  StringColour,   // a string image without a colour
  Stripes,        // a stripe description without its commas or first '#'
  TooManyStripes  // a 33rd stripe colour
};

// `:s[/W,H,P[,T];]#rrggbb...text` or `...$N`.
struct StringImageSpec {
  bool has_size = false;
  int glyph_width = 0, glyph_height = 0, extra_pitch = 0;
  int style = -1;                      // -1: the current text style
  std::vector<std::uint32_t> colours;  // 0xRRGGBB, one cell each
  std::string text;
  int variable = -1;                   // `$N`: the text of string variable N
};

struct ParsedTag {
  bool placeholder = false;  // `*n`
  bool has_brightness = false;  // `<b N>`
  int brightness = 255;
  bool has_factors = false;  // `<rgb R,G,B>`
  int factor_r = 255, factor_g = 255, factor_b = 255;

  bool has_mode = false;
  int mode = 0;              // TransMode
  int key_red = 0, key_green = 0, key_blue = 0, key_index = 0;
  bool mask = false;         // `:m name`
  std::string mask_name;
  bool string_image = false;
  StringImageSpec string_spec;

  int cells = 1;
  int interval = 0;
  int anim_mode = 0;
  std::vector<int> cell_intervals;  // `<t0,t1,...>`: interval -1

  std::string source;
  bool stripes = false;      // `>W,H,#...`
  int stripe_width = 0, stripe_height = 0;
  std::vector<std::uint32_t> stripe_colours;  // 0xRRGGBB

  TagError error = TagError::None;
  // Errors of the stripe part are reported after the file log is written,
  // those of the other parts before.
  bool error_in_source = false;
};

ParsedTag parse_image_tag(std::string_view tag);

}  // namespace zephel::graphics
