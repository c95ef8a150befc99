// Sprite commands. None shows anything by itself: the change waits for the
// next print or other display. Sprite numbers outside the tables consume
// their arguments and change nothing.
#include "core/engine.h"
#include "core/readers.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

namespace {

int arg(Engine& e) {
  core::expect_comma(e);
  return core::read_int_arg(e);
}

int optional_arg(Engine& e) {
  if (!core::comma_follows(e)) return kKeepOpacity;
  return arg(e);
}

void lsp_common(Engine& e, bool shown) {
  int n = core::read_int_arg(e);
  core::expect_comma(e);
  hide_text_window(e, false);
  std::string tag = core::read_string_arg(e);
  int x = 0, y = 0;
  if (!is_layer_tag(tag)) {
    x = arg(e);
    y = arg(e);
  } else if (Sprite* s = sprite(e, n)) {
    x = s->x;
    y = s->y;
  }
  int opacity = optional_arg(e);
  load_sprite(e, n, tag, x, y, shown, opacity);
}

RotatedPlacement read_placement(Engine& e) {
  RotatedPlacement p;
  p.x = arg(e);
  p.y = arg(e);
  p.xscale = arg(e);
  p.yscale = arg(e);
  p.rotation = arg(e);
  return p;
}

void lsp2_common(Engine& e, bool shown, int blend) {
  int n = core::read_int_arg(e);
  core::expect_comma(e);
  hide_text_window(e, false);
  std::string tag = core::read_string_arg(e);
  RotatedPlacement p = read_placement(e);
  int opacity = optional_arg(e);
  load_rotated(e, n, tag, p, blend, shown, opacity);
}

void move_common(Engine& e, bool relative) {
  int n = core::read_int_arg(e);
  int x = arg(e), y = arg(e);
  move_sprite(e, n, x, y, optional_arg(e), relative);
}

void move2_common(Engine& e, bool relative) {
  int n = core::read_int_arg(e);
  RotatedPlacement p = read_placement(e);
  move_rotated(e, n, p, optional_arg(e), relative);
}

std::vector<std::uint32_t> read_colours(Engine& e) {
  std::vector<std::uint32_t> colours;
  while (core::comma_follows(e)) {
    core::expect_comma(e);
    core::skip_blanks(e);
    colours.push_back(core::read_colour(e));
  }
  return colours;
}

TextBoxLayout current_layout(Engine& e) {
  TextBoxLayout l;
  if (e.graphics.screen.text.layout) e.graphics.screen.text.layout(e, l);
  return l;
}

// The start of every text sprite command: n, text, x, y.
struct TextSpriteArgs {
  int n = 0, x = 0, y = 0;
  std::string text;
};

TextSpriteArgs read_text_sprite_head(Engine& e) {
  TextSpriteArgs a;
  a.n = core::read_int_arg(e);
  core::expect_comma(e);
  a.text = core::read_string_arg(e);
  a.x = arg(e);
  a.y = arg(e);
  hide_text_window(e, false);
  return a;
}

void glyph_args(Engine& e, TextBoxLayout& l) {
  l.glyph_width = arg(e);
  l.glyph_height = arg(e);
  l.pitch_x = l.glyph_width + arg(e);
  l.pitch_y = l.glyph_height + arg(e);
}

void strsp_common(Engine& e, bool shown) {
  TextSpriteArgs a = read_text_sprite_head(e);
  TextBoxLayout l = current_layout(e);
  l.columns = arg(e);
  l.rows = arg(e);
  glyph_args(e, l);
  l.bold = arg(e) != 0;
  l.shadow = arg(e) != 0;
  make_text_sprite(e, a.n, a.text, a.x, a.y, l, read_colours(e), shown);
}

void logsp_common(Engine& e, bool shown) {
  TextSpriteArgs a = read_text_sprite_head(e);
  make_text_sprite(e, a.n, a.text, a.x, a.y, current_layout(e), read_colours(e), shown);
}

void logsp2_common(Engine& e, bool shown) {
  TextSpriteArgs a = read_text_sprite_head(e);
  TextBoxLayout l = current_layout(e);
  glyph_args(e, l);
  make_text_sprite(e, a.n, a.text, a.x, a.y, l, read_colours(e), shown);
}

void hide_all(Engine& e, bool& flag, bool on) {
  flag = on;
  mark_screen_dirty(e);
}

}  // namespace

}  // namespace zephel::graphics

namespace zephel {

using namespace graphics;

// lsp n, "tag", x, y[, opacity]
void cmd_lsp(Engine& e) { lsp_common(e, true); }
// lsph n, "tag", x, y[, opacity]
void cmd_lsph(Engine& e) { lsp_common(e, false); }
// lsp2 n, "tag", x, y, xscale, yscale, rotation[, opacity]
void cmd_lsp2(Engine& e) { lsp2_common(e, true, 0); }
// lsph2 n, "tag", x, y, xscale, yscale, rotation[, opacity]
void cmd_lsph2(Engine& e) { lsp2_common(e, false, 0); }
// lsp2add n, "tag", x, y, xscale, yscale, rotation[, opacity]
void cmd_lsp2add(Engine& e) { lsp2_common(e, true, 1); }
// lsph2add n, "tag", x, y, xscale, yscale, rotation[, opacity]
void cmd_lsph2add(Engine& e) { lsp2_common(e, false, 1); }
// lsp2sub n, "tag", x, y, xscale, yscale, rotation[, opacity]
void cmd_lsp2sub(Engine& e) { lsp2_common(e, true, 2); }
// lsph2sub n, "tag", x, y, xscale, yscale, rotation[, opacity]
void cmd_lsph2sub(Engine& e) { lsp2_common(e, false, 2); }

// csp n
void cmd_csp(Engine& e) { clear_sprites(e, core::read_int_arg(e)); }
// csp2 n
void cmd_csp2(Engine& e) { clear_rotated(e, core::read_int_arg(e)); }

// msp n, dx, dy[, dopacity]
void cmd_msp(Engine& e) { move_common(e, true); }
// amsp n, x, y[, opacity]
void cmd_amsp(Engine& e) { move_common(e, false); }
// msp2 n, dx, dy, dxscale, dyscale, drotation[, dopacity]
void cmd_msp2(Engine& e) { move2_common(e, true); }
// amsp2 n, x, y, xscale, yscale, rotation[, opacity]
void cmd_amsp2(Engine& e) { move2_common(e, false); }

// vsp n, flag
void cmd_vsp(Engine& e) {
  int n = core::read_int_arg(e);
  set_sprite_visible(e, n, arg(e));
}
// vsp2 n, flag
void cmd_vsp2(Engine& e) {
  int n = core::read_int_arg(e);
  set_rotated_visible(e, n, arg(e));
}

// cell n, cell
void cmd_cell(Engine& e) {
  int n = core::read_int_arg(e);
  set_sprite_cell(e, n, arg(e));
}

// allsphide
void cmd_allsphide(Engine& e) { hide_all(e, e.graphics.screen.sprites_hidden, true); }
// allspresume
void cmd_allspresume(Engine& e) { hide_all(e, e.graphics.screen.sprites_hidden, false); }
// allsp2hide
void cmd_allsp2hide(Engine& e) { hide_all(e, e.graphics.screen.rotated_hidden, true); }
// allsp2resume
void cmd_allsp2resume(Engine& e) { hide_all(e, e.graphics.screen.rotated_hidden, false); }

// sphide lo, hi
void cmd_sphide(Engine& e) {
  ScreenState& s = e.graphics.screen;
  s.hide_lo = core::read_int_arg(e);
  s.hide_hi = arg(e);
  mark_screen_dirty(e);
}
// spresume
void cmd_spresume(Engine& e) {
  ScreenState& s = e.graphics.screen;
  s.hide_lo = 9999;
  s.hide_hi = -9999;
  mark_screen_dirty(e);
}

// getspsize n, %width, %height[, %cells]
void cmd_getspsize(Engine& e) {
  int n = core::read_int_arg(e);
  core::expect_comma(e);
  int w = read_num_var(e, "getspsizeの第ニ引数は数字変数です。");
  core::expect_comma(e);
  int h = read_num_var(e, "getspsizeの第三引数は数字変数です。");
  int c = -1;
  if (core::comma_follows(e)) {
    core::expect_comma(e);
    c = read_num_var(e, "getspsizeの第四引数は数字変数です。");
  }
  Sprite* s = sprite(e, n);
  if (!s) return;
  e.vars.num[static_cast<std::size_t>(w)] = cell_width(s->image);
  e.vars.num[static_cast<std::size_t>(h)] = s->image.surface.height;
  if (c >= 0) e.vars.num[static_cast<std::size_t>(c)] = s->image.cell_count;
}

// getspmode %var, n
void cmd_getspmode(Engine& e) {
  int v = read_num_var(e, "getspmodeの第一引数は数字変数です。");
  int n = arg(e);
  if (Sprite* s = sprite(e, n)) e.vars.num[static_cast<std::size_t>(v)] = s->visible;
}

// spreload n
void cmd_spreload(Engine& e) { reload_sprite(e, core::read_int_arg(e)); }

// sp_rgb_gradation n, tr, tg, tb, br, bg, bb, kr, kg, kb, mask
void cmd_sp_rgb_gradation(Engine& e) {
  int n = core::read_int_arg(e);
  int v[10];
  for (int& x : v) x = arg(e);
  auto rgb = [&](int i) {
    return (static_cast<std::uint32_t>(v[i] & 0xFF) << 16) | (static_cast<std::uint32_t>(v[i + 1] & 0xFF) << 8) |
           static_cast<std::uint32_t>(v[i + 2] & 0xFF);
  };
  if (n == -1) {
    TextSeam& t = e.graphics.screen.text;
    ImageSlot* frame = t.frame_slot ? t.frame_slot(e) : nullptr;
    ClipRect r;
    if (!frame || !frame->has_bitmap()) return;
    rgb_gradation(*frame, rgb(0), rgb(3), rgb(6), v[9]);
    if (t.window_rect && t.window_rect(e, r)) mark_dirty(e, r.left, r.top, r.right, r.bottom);
    return;
  }
  Sprite* s = sprite(e, n);
  if (!s || !s->image.has_bitmap()) return;
  rgb_gradation(s->image, rgb(0), rgb(3), rgb(6), v[9]);
  mark_sprite_dirty(e, *s);
}

// spstr "string"
void cmd_spstr(Engine& e) {
  std::string s = core::read_string_arg(e);
  interaction::run_extended_string(e, s);
  show_dirty_now(e);
}

// strsp n, "text", x, y, columns, rows, glyph w, glyph h, extra x, extra y, bold, shadow[, #colours]
void cmd_strsp(Engine& e) { strsp_common(e, true); }
// strsph (as strsp, hidden)
void cmd_strsph(Engine& e) { strsp_common(e, false); }
// logsp n, "text", x, y[, #colours]
void cmd_logsp(Engine& e) { logsp_common(e, true); }
// logsph n, "text", x, y[, #colours]
void cmd_logsph(Engine& e) { logsp_common(e, false); }
// logsp2 n, "text", x, y, glyph w, glyph h, extra x, extra y[, #colours]
void cmd_logsp2(Engine& e) { logsp2_common(e, true); }
// logsph2 (as logsp2, hidden)
void cmd_logsph2(Engine& e) { logsp2_common(e, false); }

}  // namespace zephel
