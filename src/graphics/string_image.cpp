// String images (`:s`): one cell per colour, each the text in that colour
// (already multiplied by its coverage on black) beside its coverage mask
// (255 = transparent). The layout is made here; the glyphs are drawn by the
// text folder through the seam in ImageLoadState.
#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/image_internal.h"
#include "graphics/image_load.h"

namespace zephel::graphics {

namespace {

// Until the text folder measures: the default glyph size of the text window.
constexpr int kDefaultGlyph = 26;

// The plain size rule: n bytes at half a pitch each, plus what a glyph
// wider than its pitch sticks out; style 2 (outlined) adds 2 each way.
void plain_size(const StringImageSpec& desc, std::string_view text, int& w, int& h) {
  const int gw = desc.has_size ? desc.glyph_width : kDefaultGlyph;
  const int gh = desc.has_size ? desc.glyph_height : kDefaultGlyph;
  const long long pitch = desc.has_size ? static_cast<long long>(gw) + desc.extra_pitch : gw;
  long long width = static_cast<long long>(text.size()) * pitch / 2;
  if (pitch < gw) width += gw - pitch;
  long long height = gh;
  if (desc.style == 2) width += 2, height += 2;
  w = static_cast<int>(std::clamp(width, -1LL, static_cast<long long>(kMaxSurfaceSide) + 1));
  h = static_cast<int>(std::clamp(height, -1LL, static_cast<long long>(kMaxSurfaceSide) + 1));
}

}  // namespace

void make_string_image(Engine& e, ImageSlot& slot, const StringImageSpec& desc) {
  std::string_view text = desc.text;
  if (desc.variable >= 0) {
    text = desc.variable < values::kVariableCount ? std::string_view(e.vars.str[static_cast<std::size_t>(desc.variable)])
                                                  : std::string_view();
  }
  const StringImageSeam& seam = e.graphics.images.string_seam;
  int w = 0, h = 0;
  if (!seam.measure || !seam.measure(e, desc, text, w, h)) plain_size(desc, text, w, h);
  const int colours = static_cast<int>(desc.colours.size());
  slot.string_image = true;
  slot.trans_mode = kAlpha;
  slot.current_cell = 0;
  slot.cell_count = colours;
  slot.interval = 268435455;
  slot.anim_mode = kAnimNone;
  slot.cell_intervals.clear();
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * 2 * colours > kMaxSurfaceSide) return;
  std::string tag = std::move(slot.tag);
  if (!create_blank_image(slot, 2 * w * colours, h)) return;
  slot.tag = std::move(tag);
  slot.string_image = true;
  for (int c = 0; c < colours; ++c)
    for (int y = 0; y < h; ++y) std::memset(slot.surface.row(y) + 3 * (2 * w * c + w), 255, static_cast<std::size_t>(w) * 3);
  if (seam.render) seam.render(e, slot, desc, text, w, h);
}

}  // namespace zephel::graphics
