/*
 * Gives the text state its starting values in two layers. init writes the settings, the faces and
 * the glyph options and installs the hooks; reset then rebuilds the window, the page position, the
 * buttons and the text layer. reset also takes over values kept elsewhere: the screen size,
 * pending_face and vertical_requested. So init has to run before the first reset, or the current
 * face would be copied from an empty pending_face.
 */
#include "core/engine.h"
#include "text/window.h"

namespace zephel::text {

void init(Engine& e) {
  TextState& t = e.text;
  t.page_tag_mode = t.english_mode = t.zenkakko = false;
  t.linepage = t.linepage2 = false;
  t.font_face = t.pending_face = t.default_face = "ＭＳ ゴシック";
  t.default_speed[0] = 40;
  t.default_speed[1] = 10;
  t.default_speed[2] = 0;
  t.speed_choice = 1;
  t.link_colour = 0xFFFF00;
  t.link_highlight = 0x88FFFF;
  t.no_start = "、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』";
  t.no_end = "（［｛「『";
  t.kinsoku_off = false;
  t.window_chips.clear();
  t.click_chars.clear();
  t.clickstr_lines = 0;
  t.click_skips_page = false;
  t.click.voice[0].clear();
  t.click.voice[1].clear();
  for (std::uint32_t& c : t.palette) c = 0;
  t.first_button = 0;
  t.log_page_limit = 16;
  t.font_dll = false;
  t.font_dll_name.clear();
  HistoryViewSettings& v = t.lookback;
  v.colour = 0xFFFF40;
  for (graphics::ImageSlot& s : v.indicators) graphics::reset_image(s);
  v.indicators_loaded = v.use_sprites = false;
  v.older_sprite = v.newer_sprite = 0;
  v.voice.clear();
  t.font_proc = nullptr;

  GlyphState& g = t.glyphs;
  g.distance_set = false;
  g.shadow_dx = g.shadow_dy = 0;
  g.ruby_on = g.ruby_per_line = false;
  g.ruby_w = g.ruby_h = -1;
  g.ruby_face.clear();
  g.mojitype = 0;
  g.spfont = SpriteFont{};
  install_seams(e);
}

void reset(Engine& e) {
  TextState& t = e.text;
  WindowSettings& w = t.window;
  // The whole struct is replaced, so the edges that depend on the screen have to be set after this
  // line.
  w = WindowSettings{};
  w.right = e.shell.screen_width;
  w.bottom = e.shell.screen_height;
  t.chars_per_line = 23;
  t.rows = 16;
  t.text_speed = 20;
  graphics::reset_image(t.window_image);
  t.column = t.row = 0;
  t.last_column = t.last_row = 0;
  t.window_shown = t.window_drawn = false;
  t.text_hidden = false;
  t.colour_r = t.colour_g = t.colour_b = 255;
  t.text_mode = 1;
  t.history.enabled = true;
  t.history.page.clear();  // the page being recorded goes with the screen
  t.history.committed = false;
  t.history_shown = false;
  t.erase_window = true;
  t.erase_exempts_standing = false;
  t.indent = 0;
  t.buttons.clear();
  t.next_button = -2000;
  t.skip_to_page = t.rest_instant = false;
  // A requested change of writing direction takes effect here, when the page is empty, so one page
  // does not mix both directions.
  t.vertical = t.vertical_requested;
  reset_click_cursors(e);
  e.input.skip_mode = e.input.auto_mode = false;
  t.font_face = t.pending_face;
  t.glyphs.text_font = GlyphFont{};
  clear_text_layer(e);
}

}  // namespace zephel::text
