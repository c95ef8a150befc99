// Reading a saved game: the whole file is parsed and checked into a
// SavedGame before anything of the running game changes, so a damaged or
// foreign file is refused with the game going on as it was.
#include <algorithm>
#include <climits>

#include "core/engine.h"
#include "persistence/save_format.h"

namespace zephel::persistence {

namespace {

// Turns the bytes of a saved game into a SavedGame, or into a reason for refusing it. One Parser
// holds the read position and the first reason found, and its group methods take the fields in the
// order save_state.cpp writes them, each starting where the last one stopped. The file names no
// fields and leaves several counts to the running script, so one field too many or too few shifts
// everything after it. parse_saved_game runs the groups in turn and hands the result over only
// when the last one has passed.
constexpr std::int32_t kMaxTextCells = 10000;  // columns and rows of a text window

struct Parser {
  const Engine& e;
  core::ByteReader r;
  std::string why;

  // The first reason stays, since later ones may only follow from it. Running out of bytes shows
  // in r.ok() instead, so a group can fail without giving a reason here.
  bool fail(const char* reason) {
    if (why.empty()) why = reason;
    return false;
  }
  std::int32_t u32() {
    std::int32_t v = 0;
    r.i32le(v);
    return v;
  }
  std::string str() {
    std::string s;
    bool too_long = false;
    r.until(0, kSaveBufferLimit, s, too_long);
    return s;
  }
  // A picture tag the loader would refuse is a damaged file, not a script error.
  std::string tag() {
    std::string s = str();
    // An empty tag passes: it stands for a place without a picture.
    if (!s.empty() && graphics::parse_image_tag(s).error != graphics::TagError::None) fail("a picture tag is damaged");
    return s;
  }
  template <std::size_t N>
  void ints(std::array<std::int32_t, N>& out) {
    for (std::int32_t& v : out) v = u32();
  }

  void text_window(SavedGame& g);
  void pictures(SavedGame& g);
  void values_and_stack(SavedGame& g);
  void sound_and_overlays(SavedGame& g);
  void rest(SavedGame& g);
  void tail(SavedGame& g);
  bool stack_ok(const std::vector<std::int32_t>& s);
};

void Parser::text_window(SavedGame& g) {
  g.format = u32();
  if (r.ok() && g.format != 0 && g.format != 1) fail("its format is unknown");
  g.bold = u32();
  g.shadow = u32();
  g.page_length = u32();
  g.rmode = u32();
  g.red = u32();
  g.blue = u32();
  g.green = u32();
  for (std::string& t : g.cursor_tags) t = tag();
  g.window_effect = u32();
  g.window_effect_ms = u32();
  g.window_effect_rule = str();
  for (std::int32_t* v : {&g.origin_x, &g.origin_y, &g.columns, &g.rows, &g.glyph_w, &g.glyph_h, &g.pitch_x,
                          &g.pitch_y, &g.window_colour, &g.text_speed, &g.left, &g.top, &g.right, &g.bottom})
    *v = u32();
  if (g.columns < 0 || g.columns > kMaxTextCells || g.rows < 0 || g.rows > kMaxTextCells)
    fail("the text window is out of range");
  g.window_image = tag();
  ints(g.cursor_relative);
  ints(g.cursor_x);
  ints(g.cursor_y);
}

void Parser::pictures(SavedGame& g) {
  g.background = str();
  // The background may also be a colour or a special name, which the tag parser must not judge.
  bool plain = g.background.empty() || g.background[0] == '#' || g.background == "*bgcpy" ||
               g.background == "black" || g.background == "white";
  if (!plain && graphics::parse_image_tag(g.background).error != graphics::TagError::None)
    fail("a picture tag is damaged");
  // The standing pictures lie field by field (three tags, three x, three y and so on), while the
  // sprites below lie record by record. `visible` is not in the file for standing pictures and
  // stays 0.
  for (SavedPicture& p : g.standing) p.tag = tag();
  for (SavedPicture& p : g.standing) p.x = u32();
  for (SavedPicture& p : g.standing) p.y = u32();
  for (SavedPicture& p : g.standing) p.cell = u32();
  for (SavedPicture& p : g.standing) p.alpha = u32();
  g.sprites.resize(graphics::kSpriteCount);
  for (SavedPicture& p : g.sprites) {
    p.tag = tag();
    p.x = u32();
    p.y = u32();
    p.visible = u32();
    p.cell = u32();
    p.alpha = u32();
    if (!r.ok()) return;
  }
}

// Every entry must be something the running script can return to: a
// return offset inside it, or a whole `for` frame (variable, end, step,
// negated body offset) whose variable and body are valid.
bool Parser::stack_ok(const std::vector<std::int32_t>& s) {
  std::int32_t length = e.script.length;
  // Walks from the top, because only the last entry of a `for` frame marks it. In {5, 10, -1,
  // -200} the -200 claims the three entries below it, so variable 5 is checked and the step -1 is
  // never mistaken for a body offset.
  for (std::size_t i = s.size(); i-- > 0;) {
    std::int32_t v = s[i];
    if (v >= 0) {
      if (v > length) return false;
      continue;
    }
    // INT32_MIN is refused before the negation, which would overflow.
    if (i < 3 || v == INT32_MIN || -v > length) return false;
    std::int32_t variable = s[i - 3];
    if (variable < 0 || variable >= values::kVariableCount) return false;
    i -= 3;
  }
  return true;
}

void Parser::values_and_stack(SavedGame& g) {
  // The file holds no count of locals. The running script's boundary decides, limited just as
  // locals_and_stack limits it when writing.
  int boundary = std::min(e.vars.global_boundary, values::kVariableCount);
  g.num.resize(static_cast<std::size_t>(std::max(boundary, 0)));
  g.str.resize(g.num.size());
  for (std::size_t k = 0; k < g.num.size() && r.ok(); ++k) {
    g.num[k] = u32();
    g.str[k] = str();
  }
  std::int32_t depth = u32();
  // Checked before the resize, so a damaged depth cannot ask for a huge or negative size.
  if (depth < 0 || depth > flow::kGosubStackSize) {
    fail("its gosub stack is too deep");
    return;
  }
  g.stack.resize(static_cast<std::size_t>(depth));
  for (std::int32_t& v : g.stack) v = u32();
  if (r.ok() && !stack_ok(g.stack)) fail("its gosub stack does not fit this script");
}

void Parser::sound_and_overlays(SavedGame& g) {
  for (std::int32_t* v : {&g.monochrome, &g.tone_blue, &g.tone_green, &g.tone_red, &g.negative}) *v = u32();
  g.midi = str();
  g.wave = str();
  for (std::int32_t* v : {&g.cd_track, &g.midi_loop, &g.wave_loop, &g.cd_loop, &g.music_loop, &g.music_resumable})
    *v = u32();
  g.music = str();
  g.erase_window = u32();
  g.text_mode = u32();
  // Format 0 has no gauge and number tables. Trying to read them would swallow 100 * 7 * 4 + 100 *
  // 6 * 4 = 5200 bytes of the fields that follow.
  g.has_overlays = g.format >= 1;
  if (g.has_overlays) {
    for (auto& gauge : g.gauges) ints(gauge);
    for (auto& n : g.numbers) ints(n);
  }
  u32();  // reserved
}

void Parser::rest(SavedGame& g) {
  g.sprites_hidden = u32();
  g.history_enabled = u32();
  g.button_image = tag();
  for (const values::ArrayDecl& a : e.vars.arrays) {
    // Array sizes come from the script's declarations, not from the file; the test comes before
    // memory is taken for the elements.
    if (a.elements.size() * 4 > r.remaining()) {
      fail("it ends early");
      return;
    }
    std::vector<std::int32_t> elements(a.elements.size());
    for (std::int32_t& v : elements) v = u32();
    g.arrays.push_back(std::move(elements));
  }
  g.effect_speed = u32();
  g.erase_exempts = u32();
  g.loop_intro = str();
  g.loop_body = str();
  g.ruby_on = u32();
  g.ruby_w = u32();
  g.ruby_h = u32();
  g.ruby_face = str();
  g.ruby_per_line = u32();
  g.rotated.resize(graphics::kRotatedCount);
  for (SavedRotated& p : g.rotated) {
    p.tag = tag();
    for (std::int32_t* v : {&p.x, &p.y, &p.xscale, &p.yscale, &p.rotation, &p.visible, &p.alpha, &p.blend})
      *v = u32();
  }
  g.history_committed = u32();
  g.line_tag_done = u32();
  g.history_line = u32();
  u32();  // the history value again
  // Replaces the value read at the start of this group; the writer puts the same flag in both
  // places.
  g.sprites_hidden = u32();
  g.rotated_hidden = u32();
  g.music_loop_point = u32();
  g.music_loop_text = str();
  g.effect_skip_off = u32();
  ints(g.centre_x);
  g.baseline = u32();
}

void Parser::tail(SavedGame& g) {
  for (std::vector<std::string>* list : {&g.pages, &g.tags}) {
    std::int32_t count = u32();
    // A string takes at least its closing zero byte, so a count above the bytes left cannot be
    // true.
    if (count < 0 || static_cast<std::size_t>(count) > r.remaining()) {
      fail("its history is damaged");
      return;
    }
    for (std::int32_t i = 0; i < count && r.ok(); ++i) list->push_back(str());
  }
  std::int32_t line = u32(), statement = u32();
  if (!r.ok()) return;
  if (line < 0 || statement < 0) return void(fail("its position is damaged"));
  // The resume position: `line` newlines, then `statement` colons.
  const char* b = e.script.buffer.data();
  std::int32_t p = 0, length = e.script.length;
  // Each pass steps just over one newline, so p ends on the first byte of the line.
  for (std::int32_t n = 0; n < line; ++n) {
    while (p < length && b[p] != '\n') ++p;
    if (p >= length) return void(fail("its position lies beyond this script"));
    ++p;
  }
  for (std::int32_t n = 0; n < statement; ++n) {
    while (p < length && b[p] != ':' && b[p] != '\0') ++p;
    if (p >= length || b[p] == '\0') return void(fail("its position lies beyond this script"));
    ++p;
  }
  g.resume = p;
  // After the tail only savegame2's comment may follow.
  if (!r.at_end() && *r.here() != '"') fail("it has bytes after its end");
}

}  // namespace

bool parse_saved_game(const Engine& e, std::string_view bytes, SavedGame& out, std::string& why) {
  Parser p{e, core::ByteReader(bytes), {}};
  SavedGame g;
  p.text_window(g);
  // A group runs only after a clean one: behind a failure the reader may stand at the wrong field,
  // and further checks would judge unrelated bytes.
  if (p.r.ok() && p.why.empty()) p.pictures(g);
  if (p.r.ok() && p.why.empty()) p.values_and_stack(g);
  if (p.r.ok() && p.why.empty()) p.sound_and_overlays(g);
  if (p.r.ok() && p.why.empty()) p.rest(g);
  if (p.r.ok() && p.why.empty()) p.tail(g);
  // Gives the reason only when no group has named one.
  if (!p.r.ok()) p.fail("it ends early");
  if (!p.why.empty()) {
    why = p.why;
    return false;
  }
  out = std::move(g);
  return true;
}

}  // namespace zephel::persistence
