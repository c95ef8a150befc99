// Writing a saved game: the state part at a save point, field by field in
// the file's order (one function per group), and the tail at the first
// save after it. Each group reads the state of the folder that owns it.
#include <algorithm>

#include "core/engine.h"
#include "persistence/save_format.h"

namespace zephel::persistence {

namespace {

// Appends the engine's state to a SaveWriter as bare numbers and strings, in the order the Parser
// in save_parse.cpp reads them. write_state calls the group functions one after another, and
// write_tail adds the history and the resume position later. The engine is only read here. Nothing
// in the output marks where a field begins, so a field added, dropped or moved needs the same
// change in the parser. A refused field sets the writer's overflow and drops all later ones; the
// groups do not look at it, so the caller has to test it at the end.
std::int32_t flag(bool b) { return b ? 1 : 0; }

void text_window_head(Engine& e, SaveWriter& w) {
  const text::TextState& t = e.text;
  // Format 1 tells the parser that the gauge and number tables are present.
  w.u32(1);  // format
  w.u32(flag(t.window.bold));
  w.u32(flag(t.window.shadow));
  w.u32(static_cast<std::int64_t>(t.history.page.size()));
  w.u32(e.input.rclick.enable);
  // The order is red, blue, green, here and in the parser.
  w.u32(t.colour_r);
  w.u32(t.colour_b);
  w.u32(t.colour_g);
  w.str(t.click.cursors[0].tag);
  w.str(t.click.cursors[1].tag);
  const graphics::EffectEntry& fx = e.graphics.effects.window;
  w.u32(fx.type);
  w.u32(fx.duration);
  w.str(fx.rule);
}

void text_window_body(Engine& e, SaveWriter& w) {
  const text::TextState& t = e.text;
  const text::WindowSettings& win = t.window;
  for (int v : {win.x, win.y, t.chars_per_line, t.rows, win.glyph_w, win.glyph_h, win.pitch_x, win.pitch_y})
    w.u32(v);
  w.u32(win.colour);
  w.u32(t.text_speed);
  for (int v : {win.left, win.top, win.right, win.bottom}) w.u32(v);
  w.str(win.image_tag);
  const text::ClickCursor* c = t.click.cursors;
  // Goes by field, not by cursor: both flags, both x, both y.
  for (int v : {flag(c[0].relative), flag(c[1].relative), c[0].x, c[1].x, c[0].y, c[1].y}) w.u32(v);
}

void pictures(Engine& e, SaveWriter& w) {
  const graphics::ScreenState& s = e.graphics.screen;
  w.str(s.background_name);
  // One loop per field, since the parser expects the three tags together, then the three x, and so
  // on.
  for (const graphics::StandingImage& st : s.standing) w.str(st.tag);
  for (const graphics::StandingImage& st : s.standing) w.u32(st.x);
  for (const graphics::StandingImage& st : s.standing) w.u32(st.y);
  for (const graphics::StandingImage& st : s.standing) w.u32(st.slot.current_cell);
  for (const graphics::StandingImage& st : s.standing) w.u32(st.slot.opacity);
}

void sprites(Engine& e, SaveWriter& w) {
  // No count is written: the parser reads kSpriteCount records. A text sprite therefore loses only
  // its tag and still writes its five numbers, which keeps the next sprite in its place.
  for (const graphics::Sprite& sp : e.graphics.sprites.plain) {
    // A text sprite cannot be made again from its tag: it is saved empty.
    w.str(sp.tag == graphics::kTextSpriteTag ? std::string_view() : std::string_view(sp.tag));
    w.u32(sp.x);
    w.u32(sp.y);
    w.u32(sp.visible);
    w.u32(sp.image.current_cell);
    w.u32(sp.image.opacity);
  }
}

void locals_and_stack(Engine& e, SaveWriter& w) {
  const values::VariableState& v = e.vars;
  // Number and string alternate, and no count goes out. The loop stops at the lower of the two
  // limits, the same bound the parser works out.
  for (int k = 0; k < v.global_boundary && k < values::kVariableCount; ++k) {
    w.u32(v.num[static_cast<std::size_t>(k)]);
    w.str(v.str[static_cast<std::size_t>(k)]);
  }
  // The stack does carry its depth, since it changes as the script runs. A `for` frame counts as
  // four entries.
  w.u32(static_cast<std::int64_t>(e.flow.stack.size()));
  for (const flow::Frame& f : e.flow.stack) w.u32(f.return_offset);
}

void filters_and_music(Engine& e, SaveWriter& w) {
  const graphics::ScreenState& s = e.graphics.screen;
  for (int v : {flag(s.monochrome), s.tone_blue, s.tone_green, s.tone_red, s.negative}) w.u32(v);
  const sound::SoundState& snd = e.sound;
  w.str(snd.midi.name);
  w.str(snd.wave.name);
  for (int v : {snd.cd.track, flag(snd.midi.loop), flag(snd.wave.loop), flag(snd.cd.loop), flag(snd.music.loop)})
    w.u32(v);
  w.u32(flag(snd.music.resumable));
  // The name is left empty for music that cannot be resumed or is a voice played as music, yet the
  // resumable flag above is written unchanged.
  bool named = snd.music.resumable && !snd.music.voice_as_music;
  w.str(named ? std::string_view(snd.music.name) : std::string_view());
  w.u32(flag(e.text.erase_window));
  w.u32(e.text.text_mode);
}

void overlays(Engine& e, SaveWriter& w) {
  // Widened to 64 bits so that one list can hold members of different integer types. u32 then
  // keeps the low 32 bits, and a -1 comes back from the parser as -1.
  for (const interaction::Gauge& g : e.input.gauges)
    for (std::int64_t v : {std::int64_t{g.value}, std::int64_t{g.x}, std::int64_t{g.y}, std::int64_t{g.width},
                           std::int64_t{g.height}, std::int64_t{g.maximum}, std::int64_t{g.colour}})
      w.u32(v);
  for (const interaction::NumberDisplay& n : e.input.numbers)
    for (std::int64_t v : {std::int64_t{n.value}, std::int64_t{n.x}, std::int64_t{n.y},
                           std::int64_t{n.digit_width}, std::int64_t{n.height}, std::int64_t{n.colour}})
      w.u32(v);
  w.u32(0);  // reserved
}

void middle(Engine& e, SaveWriter& w) {
  w.u32(flag(e.graphics.screen.sprites_hidden));
  w.u32(flag(e.text.history.enabled));
  w.str(e.input.buttons.image_file);
  // Elements only, without sizes: loading relies on the script declaring the same arrays in the
  // same order.
  for (const values::ArrayDecl& a : e.vars.arrays)
    for (std::int32_t v : a.elements) w.u32(v);
  w.u32(e.graphics.effects.speed);
  w.u32(flag(e.text.erase_exempts_standing));
  w.str(e.sound.loopbgm.intro);
  w.str(e.sound.loopbgm.loop);
  const text::GlyphState& g = e.text.glyphs;
  w.u32(flag(g.ruby_on));
  w.u32(g.ruby_w);
  w.u32(g.ruby_h);
  w.str(g.ruby_face);
  w.u32(flag(g.ruby_per_line));
}

void rotated_sprites(Engine& e, SaveWriter& w) {
  for (const graphics::RotatedSprite& r : e.graphics.sprites.rotated) {
    w.str(r.tag);
    for (int v : {r.x, r.y, r.xscale, r.yscale, r.rotation, r.visible, r.image.opacity, r.blend}) w.u32(v);
  }
}

void last_fields(Engine& e, SaveWriter& w) {
  const text::HistoryState& h = e.text.history;
  w.u32(flag(h.committed));
  w.u32(flag(e.script.line_tag_done));
  w.u32(flag(!h.page.empty()));
  // The second copy of this flag, which the parser reads and drops.
  w.u32(flag(h.committed));
  const graphics::ScreenState& s = e.graphics.screen;
  // Also written by middle; on reading, this later copy is the one that counts.
  w.u32(flag(s.sprites_hidden));
  w.u32(flag(s.rotated_hidden));
  w.u32(flag(e.sound.music.has_loop_point));
  w.str(e.sound.music.loop_point_text);
  // Stored inverted: 0 means that a click cuts effects short.
  w.u32(flag(!e.graphics.effects.click_cuts));
  for (int v : s.centre_x) w.u32(v);
  w.u32(s.baseline);
}

// The line of an offset (newlines before it) and its statement (colons
// from the line start up to it, the byte at the offset included).
void position_of(const Engine& e, std::int32_t offset, std::int32_t& line, std::int32_t& statement) {
  const char* b = e.script.buffer.data();
  // Clamped so that the counts below stay inside the script.
  std::int32_t end = std::clamp(offset, 0, e.script.length);
  line = static_cast<std::int32_t>(std::count(b, b + end, '\n'));
  std::int32_t start = end;
  while (start > 0 && b[start - 1] != '\n') --start;
  // Counting the byte at the offset makes an offset on a colon resume behind it. In "foo:bar",
  // offset 3 gives statement 1, which the parser turns into 4. Offset 5 also gives 1, so a
  // position inside a statement goes back to its start.
  std::int32_t last = end < e.script.length ? end + 1 : end;
  statement = static_cast<std::int32_t>(std::count(b + start, b + last, ':'));
}

}  // namespace

void write_state(Engine& e, SaveWriter& w) {
  text_window_head(e, w);
  text_window_body(e, w);
  pictures(e, w);
  sprites(e, w);
  locals_and_stack(e, w);
  filters_and_music(e, w);
  overlays(e, w);
  middle(e, w);
  rotated_sprites(e, w);
  last_fields(e, w);
}

void write_tail(Engine& e, SaveWriter& w, std::int32_t offset) {
  const text::HistoryState& h = e.text.history;
  // Both lists carry a count, because the parser cannot learn their lengths from the script.
  w.u32(static_cast<std::int64_t>(h.pages.size()));
  for (const std::string& p : h.pages) w.str(p);
  w.u32(static_cast<std::int64_t>(h.tags.size()));
  for (const std::string& t : h.tags) w.str(t);
  std::int32_t line = 0, statement = 0;
  // Stored as line and statement, not as a byte offset; the parser walks the running script to
  // find the place again.
  position_of(e, offset, line, statement);
  w.u32(line);
  w.u32(statement);
}

}  // namespace zephel::persistence
