// Font, ruby, shadow and text-style commands.
#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "text/text_bytes.h"

namespace zephel {

namespace {

// Parses each command's arguments and stores them in `e.text`, mostly in its glyph state; drawing
// happens later, when the display code reads these fields. Both ruby commands share one argument
// reader and differ only in the flag they raise, which `Display::set_up` checks line by line.
// Faces are held to 255 bytes.
constexpr std::size_t kMaxFace = 255;

void read_ruby_settings(Engine& e) {
  text::GlyphState& g = e.text.glyphs;
  core::skip_blanks(e);
  if (text::argument_list_ends(e.script.here())) {
    // With no arguments, -1 in both sizes and an empty face stand for "not given", so sizes from
    // an earlier call do not linger.
    g.ruby_w = g.ruby_h = -1;
    g.ruby_face.clear();
    return;
  }
  g.ruby_w = core::read_int_arg(e);
  core::expect_comma(e);
  g.ruby_h = core::read_int_arg(e);
  // Cleared before the optional third argument is looked for, so a call without a face drops the
  // one set before.
  g.ruby_face.clear();
  if (core::comma_follows(e)) {
    core::expect_comma(e);
    std::string face = core::read_string_arg(e);
    // A ruby face that is too long is reported, while the other faces in these commands are cut to
    // the limit.
    if (face.size() > kMaxFace) core::report_error(e, "エラー", "ルビフォント名が長すぎます。");
    g.ruby_face = face;
  }
}

}  // namespace

// shadedistance dx,dy
void cmd_shadedistance(Engine& e) {
  // A shadow farther off than any picture is wide falls outside every
  // picture; held there, glyph position plus distance never wraps.
  auto distance = [](int d) { return std::clamp(d, -graphics::kMaxSurfaceSide, graphics::kMaxSurfaceSide); };
  text::GlyphState& g = e.text.glyphs;
  g.shadow_dx = distance(core::read_int_arg(e));
  core::expect_comma(e);
  g.shadow_dy = distance(core::read_int_arg(e));
  // Set even for 0,0: from here on `Display::show_cell` widens the shown area by the distance
  // instead of by one pixel.
  g.distance_set = true;
}

// rubyon [width,height[,"face"]]
void cmd_rubyon(Engine& e) {
  read_ruby_settings(e);
  e.text.glyphs.ruby_on = true;
}

// rubyon2 [width,height[,"face"]]
void cmd_rubyon2(Engine& e) {
  read_ruby_settings(e);
  // Ruby then applies just to lines that contain a `(`. `ruby_on` is left as it was and, if set,
  // still covers lines without one.
  e.text.glyphs.ruby_per_line = true;
}

// rubyoff
void cmd_rubyoff(Engine& e) { e.text.glyphs.ruby_on = e.text.glyphs.ruby_per_line = false; }

// mojitype style
void cmd_mojitype(Engine& e) { e.text.glyphs.mojitype = core::read_int_arg(e); }

// spfont clear | spfont "face"[,size x,size y,spacing x,spacing y,bold,shadow]
void cmd_spfont(Engine& e) {
  text::SpriteFont& f = e.text.glyphs.spfont;
  core::skip_blanks(e);
  // The first byte decides the form: a letter or underscore begins a bare word, anything else is
  // read as the face string.
  char c = core::ascii_lower(e.script.here());
  if ((c >= 'a' && c <= 'z') || c == '_') {
    if (core::read_token(e) != "clear")
      core::report_error(e, "エラー", "spfontの引数は、文字列もしくはclearです。");
    f.size_x = -1;
    return;
  }
  f.face = text::truncate_chars(core::read_string_arg(e), kMaxFace);
  if (!core::comma_follows(e)) {
    const text::WindowSettings& w = e.text.window;
    // A face alone takes a copy of the window's metrics as they are now; a later setwindow does
    // not alter it.
    f.size_x = w.glyph_w;
    f.size_y = w.glyph_h;
    f.pitch_x = w.pitch_x;
    f.pitch_y = w.pitch_y;
    f.bold = w.bold;
    f.shadow = w.shadow;
    return;
  }
  int v[6];
  for (int& n : v) {
    core::expect_comma(e);
    n = core::read_int_arg(e);
  }
  f.size_x = v[0];
  f.size_y = v[1];
  // The pitch is the step from cell to cell, size plus spacing: size 24 and spacing 2 give 26.
  f.pitch_x = text::saturating_add(v[0], v[2]);
  f.pitch_y = text::saturating_add(v[1], v[3]);
  f.bold = v[4] != 0;
  f.shadow = v[5] != 0;
}

// font "face"
void cmd_font(Engine& e) { e.text.pending_face = text::truncate_chars(core::read_string_arg(e), kMaxFace); }

// setfont "face"
void cmd_setfont(Engine& e) { cmd_font(e); }

// defaultfont "face"
void cmd_defaultfont(Engine& e) {
  e.text.default_face = text::truncate_chars(core::read_string_arg(e), kMaxFace);
}

}  // namespace zephel
