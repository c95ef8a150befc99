// Screen commands: background, standing pictures, filters, layers, print.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

// Yields the variable's number, not its value, so that callers can store into it. They index
// e.vars.num with the result unchecked, so the 0 to 4095 test here is what keeps them inside the
// table.
int read_num_var(Engine& e, std::string_view syntax) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", syntax);
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n > 4095) core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  core::skip_blanks(e);
  return n;
}

// The `$` counterpart of read_num_var, with the same range; cmd_getbgname uses the result directly
// as an index.
int read_str_var(Engine& e, std::string_view syntax) {
  core::skip_blanks(e);
  if (e.script.here() != '$') core::report_error(e, "構文エラー", syntax);
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n > 4095) core::report_error(e, "エラー", "文字列変数番号が範囲外です。");
  core::skip_blanks(e);
  return n;
}

// The hook may be unset, in which case nothing is hidden.
void hide_text_window(Engine& e, bool standing) {
  if (e.graphics.screen.text.hide_window) e.graphics.screen.text.hide_window(e, standing);
}

namespace {

// A position letter: a bare word (its first letter) or a string.
char read_position(Engine& e) {
  core::skip_blanks(e);
  char c = e.script.here();
  // A quote or `$` starts a string expression, anything else is read as a token; `left` and "l"
  // both give 'l', and an empty word gives '\0'.
  std::string word = (c == '"' || c == '$') ? core::read_string_arg(e) : core::read_token(e);
  return word.empty() ? '\0' : word[0];
}

// A bare word at the cursor, or nothing (the cursor stays).
bool bare_word_is(Engine& e, std::string_view a, std::string_view b, std::string& out) {
  // Kept because read_token moves the cursor even when the word turns out to be neither choice;
  // cmd_bg then reads the same characters again as a string.
  std::int32_t at = e.script.cursor;
  std::string w = core::read_token(e);
  if (w == a || w == b) {
    out = w;
    return true;
  }
  e.script.cursor = at;
  return false;
}

}  // namespace

}  // namespace zephel::graphics

namespace zephel {

using namespace graphics;

// bg picture-or-colour, effect
void cmd_bg(Engine& e) {
  hide_text_window(e, false);
  core::skip_blanks(e);
  std::string word;
  if (e.script.here() == '#') {  // a bare #rrggbb
    std::string name;
    // The spelling is copied before read_colour moves past it: at most seven characters, `#` and
    // six digits, and fewer if the script ends first.
    for (int i = 0; i < 7 && e.script.ptr(e.script.cursor)[i] != '\0'; ++i) name += e.script.ptr(e.script.cursor)[i];
    std::uint32_t rgb = core::read_colour(e);
    set_background_colour(e, rgb, name);
  } else if (bare_word_is(e, "black", "white", word)) {
    set_background_colour(e, word == "black" ? 0x000000 : 0xFFFFFF, word);
  } else {
    set_background_text(e, core::read_string_arg(e));
  }
  finish_background(e);
  core::expect_comma(e);
  // The effect is still unread at this point: show_changes takes it from the cursor, as cmd_print
  // shows, so the comma has to be consumed first.
  show_changes(e);
}

// bgalia x, y, width, height
void cmd_bgalia(Engine& e) {
  ScreenState& s = e.graphics.screen;
  s.bg_x = core::read_int_arg(e);
  core::expect_comma(e);
  s.bg_y = core::read_int_arg(e);
  core::expect_comma(e);
  s.bg_width = core::read_int_arg(e);
  core::expect_comma(e);
  s.bg_height = core::read_int_arg(e);
}

// cl position, effect
void cmd_cl(Engine& e) {
  hide_text_window(e, true);
  char c = read_position(e);
  if (c == 'a' || c == 'A') {
    // Relies on the standing picture indices running without a gap from kLeft to kRight.
    for (int i = kLeft; i <= kRight; ++i) clear_standing(e, i);
  } else if (int i = standing_index(c); i >= 0) {
    clear_standing(e, i);
  }
  core::expect_comma(e);
  show_changes(e);
}

// getbgname $var
void cmd_getbgname(Engine& e) {
  // After bgcpy the stored name is the marker "*bgcpy", not a picture the script named.
  int n = read_str_var(e, "getbgnameの第一引数は文字変数です。");
  e.vars.str[static_cast<std::size_t>(n)] = e.graphics.screen.background_name;
}

// humanorder "order", effect
void cmd_humanorder(Engine& e) {
  std::string order = core::read_string_arg(e);
  // Only the first three letters count: "lcrl" is stored as "lcr", and a shorter order is kept as
  // it is.
  if (order.size() > 3) order.resize(3);
  e.graphics.screen.order = order;
  mark_screen_dirty(e);
  core::expect_comma(e);
  show_changes(e);
}

// humanpos xl, xc, xr
void cmd_humanpos(Engine& e) {
  auto& c = e.graphics.screen.centre_x;
  c[kLeft] = core::read_int_arg(e);
  core::expect_comma(e);
  c[kCentre] = core::read_int_arg(e);
  core::expect_comma(e);
  c[kRight] = core::read_int_arg(e);
}

// humanz n
void cmd_humanz(Engine& e) {
  std::int32_t n = core::read_int_arg(e);
  e.graphics.screen.humanz = n;  // kept as given; drawn clamped to 0..999
  // Only a warning, given after the store, so 1200 stays in humanz.
  if (n < 0 || n > 999) warn(e, "エラー", "humanz指定が範囲外です。");
}

// ld position, "tag", effect
void cmd_ld(Engine& e) {
  hide_text_window(e, true);
  char c = read_position(e);
  core::expect_comma(e);
  std::string tag = core::read_string_arg(e);
  // The tag has been read by now even for an unknown position letter, so the cursor still reaches
  // the effect; only the loading is skipped.
  if (int i = standing_index(c); i >= 0) load_standing(e, i, tag);
  core::expect_comma(e);
  show_changes(e);
}

// monocro #rrggbb | "string" | off
void cmd_monocro(Engine& e) {
  ScreenState& s = e.graphics.screen;
  core::skip_blanks(e);
  char c = e.script.here();
  // Marked before the branches because the colour form returns early and both forms change the
  // tone.
  mark_screen_dirty(e);
  if (c == '#' || c == '"' || c == '$') {
    std::uint32_t rgb = core::read_colour(e);
    s.monochrome = true;
    // The colour is packed with red on top: #3366CC splits into 51, 102 and 204.
    s.tone_red = static_cast<int>((rgb >> 16) & 0xFF);
    s.tone_green = static_cast<int>((rgb >> 8) & 0xFF);
    s.tone_blue = static_cast<int>(rgb & 0xFF);
    return;
  }
  std::string w = core::read_token(e);
  // Any word other than `off` is warned about and then still switches the tone off.
  if (w != "off")
    warn(e, "構文エラー",
         "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
  s.monochrome = false;
}

// nega mode
void cmd_nega(Engine& e) {
  e.graphics.screen.negative = core::read_int_arg(e);
  mark_screen_dirty(e);
}

// print effect
void cmd_print(Engine& e) { show_changes(e); }

// repaint
void cmd_repaint(Engine& e) {
  refresh_screen(e, nullptr);
  // The effect is fixed as instant with duration 0, so this command reads no arguments from the
  // script.
  run_effect(e, kEffectInstant, 0, {}, nullptr);
}

// setlayer n, interval, "library/params"
void cmd_setlayer(Engine& e) {
  std::int32_t n = core::read_int_arg(e);
  core::expect_comma(e);
  std::int32_t interval = core::read_int_arg(e);
  core::expect_comma(e);
  std::string desc = core::read_string_arg(e);
  // Tested once all three arguments are read and before register_layer, which therefore only gets
  // numbers from 0 to kLayerCount - 1.
  if (n < 0 || n >= kLayerCount) core::report_error(e, "エラー", "レイヤ番号が不正です");
  register_layer(e, n, interval, desc);
}

// underline y
void cmd_underline(Engine& e) { e.graphics.screen.baseline = core::read_int_arg(e); }

// windowback
void cmd_windowback(Engine& e) { e.graphics.screen.window_back = true; }

}  // namespace zephel
