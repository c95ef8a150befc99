// Putting a parsed saved game into the engine: sound stopped, the history
// and the state fields back, the screen rebuilt, sound restarted, and the
// script resumed at the saved position. Runs only on a file that parsed.
#include "core/engine.h"
#include "core/error.h"
#include "graphics/decode/decode.h"
#include "persistence/save_format.h"
#include "persistence/save_folder.h"

namespace zephel::persistence {

namespace {

bool on(std::int32_t v) { return v != 0; }

void stop_sound(Engine& e) {
  sound::stop_all_now(e);
  sound::close_cd(e);
  sound::stop_wave(e);
  e.sound.music.channel = 199;
  sound::stop_movie(e);
}

// Moves the pages and tags out of the parsed save, so they can't be read from it afterwards.
void restore_history(Engine& e, SavedGame& g) {
  text::HistoryState& h = e.text.history;
  h.pages = std::move(g.pages);
  h.tags = std::move(g.tags);
  // With 5 pages and 3 tags, two empty tags are added; surplus tags are cut off.
  h.tags.resize(h.pages.size());  // the two lists stay parallel
  h.page.clear();
  h.tag.clear();
  h.committed = on(g.history_committed);
  h.enabled = on(g.history_enabled);
  e.script.line_tag_done = on(g.line_tag_done);
}

void restore_text(Engine& e, const SavedGame& g) {
  text::TextState& t = e.text;
  text::WindowSettings& w = t.window;
  w.bold = on(g.bold);
  w.shadow = on(g.shadow);
  // The casts keep the low byte of each saved colour: 255 stays 255, 256 would become 0.
  t.colour_r = static_cast<std::uint8_t>(g.red);
  t.colour_g = static_cast<std::uint8_t>(g.green);
  t.colour_b = static_cast<std::uint8_t>(g.blue);
  w.x = g.origin_x;
  w.y = g.origin_y;
  t.chars_per_line = g.columns;
  t.rows = g.rows;
  w.glyph_w = g.glyph_w;
  w.glyph_h = g.glyph_h;
  w.pitch_x = g.pitch_x;
  w.pitch_y = g.pitch_y;
  w.colour = g.window_colour;
  t.text_speed = g.text_speed;
  w.left = g.left;
  w.top = g.top;
  w.right = g.right;
  w.bottom = g.bottom;
  w.image_tag = g.window_image;
  t.erase_window = on(g.erase_window);
  t.erase_exempts_standing = on(g.erase_exempts);
  t.text_mode = g.text_mode;
  text::GlyphState& gl = t.glyphs;
  gl.ruby_on = on(g.ruby_on);
  gl.ruby_w = g.ruby_w;
  gl.ruby_h = g.ruby_h;
  gl.ruby_face = g.ruby_face;
  gl.ruby_per_line = on(g.ruby_per_line);
  static const char* const kDefaults[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};
  // The first tag decides for both cursors: when it is empty, the second takes its default too,
  // even if the save names one. Positions come from the save either way.
  bool defaults = g.cursor_tags[0].empty();
  for (int n = 0; n < 2; ++n) {
    text::ClickCursor& k = t.click.cursors[n];
    k.tag = defaults ? kDefaults[n] : g.cursor_tags[static_cast<std::size_t>(n)];
    k.x = g.cursor_x[static_cast<std::size_t>(n)];
    k.y = g.cursor_y[static_cast<std::size_t>(n)];
    k.relative = on(g.cursor_relative[static_cast<std::size_t>(n)]);
    k.loaded = false;  // loaded when first shown
  }
  t.click.cursor_kind = 0;
  // The page starts empty: the resumed line shows the window again.
  t.window_shown = t.window_drawn = false;
  text::new_page(e);
}

// Needs g.str to be as long as g.num, and the engine's tables to be no shorter than either.
// Strings and array elements are moved out, so a parsed save can be applied once.
void restore_values(Engine& e, SavedGame& g) {
  values::VariableState& v = e.vars;
  for (std::size_t k = 0; k < g.num.size(); ++k) {
    v.num[k] = g.num[k];
    v.str[k] = std::move(g.str[k]);
  }
  // Stops at the shorter list: with 2 saved arrays and 3 in the engine, the third keeps its
  // present elements.
  for (std::size_t i = 0; i < g.arrays.size() && i < v.arrays.size(); ++i)
    v.arrays[i].elements = std::move(g.arrays[i]);
  flow::FlowState& f = e.flow;
  f.stack.clear();
  for (std::int32_t entry : g.stack) f.stack.push_back(flow::Frame{entry});
  // A textgosub running or pending before the load belongs to the position being left, so it is
  // dropped with the old stack.
  f.textgosub_running = f.textgosub_pending = false;
  f.textgosub_marker = -1;
  e.input.rclick.enable = g.rmode;
  e.input.wait_broken = false;
}

void restore_effects_and_overlays(Engine& e, const SavedGame& g) {
  graphics::EffectState& fx = e.graphics.effects;
  fx.window.type = g.window_effect;
  fx.window.duration = g.window_effect_ms;
  fx.window.rule = g.window_effect_rule;
  fx.speed = g.effect_speed;
  // Only a saved 1 turns this off; 0 or another value leaves clicks cutting effects short.
  fx.click_cuts = g.effect_skip_off != 1;
  graphics::ScreenState& s = e.graphics.screen;
  s.monochrome = on(g.monochrome);
  s.tone_blue = g.tone_blue;
  s.tone_green = g.tone_green;
  s.tone_red = g.tone_red;
  s.negative = g.negative;
  s.sprites_hidden = on(g.sprites_hidden);
  s.rotated_hidden = on(g.rotated_hidden);
  s.centre_x = g.centre_x;
  s.baseline = g.baseline;
  // Without overlay data in the save, the gauges and number displays stay as they are in the
  // engine.
  if (!g.has_overlays) return;
  for (std::size_t i = 0; i < e.input.gauges.size(); ++i) {
    const auto& v = g.gauges[i];
    // The saved order differs from the struct's: v[0] becomes the fifth member, v[1] to v[4] the
    // first four, and v[5] and v[6] the last two. The number displays below shift v[0] in the same
    // way.
    e.input.gauges[i] = interaction::Gauge{v[1], v[2], v[3], v[4], v[0], v[5], static_cast<std::uint32_t>(v[6])};
  }
  for (std::size_t i = 0; i < e.input.numbers.size(); ++i) {
    const auto& v = g.numbers[i];
    e.input.numbers[i] = interaction::NumberDisplay{v[1], v[2], v[3], v[4], v[0], static_cast<std::uint32_t>(v[5])};
  }
}

// Runs after restore_text, whose window colour and image tag it reads. Sprites of both kinds are
// cleared before the saved ones are set.
void restore_pictures(Engine& e, const SavedGame& g, int slot) {
  graphics::clear_sprites(e, -1);
  graphics::clear_rotated(e, -1);
  graphics::DibSurface copied;
  // This background has no image file to load by name; its pixels come from the screenshot saved
  // with the slot, "save3.ss" for slot 3. If that can't be read, the surface handed on below is
  // still empty.
  if (g.background == "*bgcpy") {
    if (std::optional<std::string> bmp = read_save_file(e, screenshot_file_name(slot)))
      graphics::decode::decode_bmp(*bmp, copied);
  }
  graphics::restore_background(e, g.background, &copied);
  for (int i = 0; i < 3; ++i) {
    const SavedPicture& p = g.standing[static_cast<std::size_t>(i)];
    graphics::restore_standing(e, i, p.tag, p.x, p.y, p.cell, p.alpha);
  }
  for (int n = 0; n < graphics::kSpriteCount; ++n) {
    const SavedPicture& p = g.sprites[static_cast<std::size_t>(n)];
    graphics::restore_sprite(e, n, p.tag, p.x, p.y, p.visible, p.cell, p.alpha);
  }
  for (int n = 0; n < graphics::kRotatedCount; ++n) {
    const SavedRotated& p = g.rotated[static_cast<std::size_t>(n)];
    graphics::restore_rotated(e, n, p.tag, {p.x, p.y, p.xscale, p.yscale, p.rotation}, p.visible, p.alpha, p.blend);
  }
  const text::WindowSettings& w = e.text.window;
  // A colour of -1 is what makes the window use its image; with another colour the saved tag is
  // kept but not loaded here.
  if (w.colour == -1 && !w.image_tag.empty()) graphics::load_image(e, e.text.window_image, w.image_tag);
  interaction::ButtonState& b = e.input.buttons;
  b.image_file = g.button_image;
  // An empty name releases the picture, or the buttons would keep the one from before the load.
  if (g.button_image.empty()) {
    graphics::release_image(b.image);
  } else {
    graphics::load_image(e, b.image, g.button_image);
  }
}

void restart_sound(Engine& e, const SavedGame& g) {
  // Track 0 counts as a track; a negative number means no CD was playing.
  if (g.cd_track >= 0) sound::play_cd_track(e, g.cd_track, on(g.cd_loop));
  if (!g.midi.empty()) sound::play_midi(e, g.midi, on(g.midi_loop));
  // Only a looping wave starts again. A sound saved while playing once stays silent after the
  // load.
  if (!g.wave.empty() && on(g.wave_loop)) sound::play_wave(e, g.wave, true, false);
  sound::MusicState& m = e.sound.music;
  m.resumable = on(g.music_resumable);
  // The voice_as_music test reads the engine's present setting, not the save. The music must also
  // have been saved as resumable and have a name.
  if (m.resumable && !m.voice_as_music && !g.music.empty())
    sound::play_music(e, g.music, on(g.music_loop), on(g.music_loop_point), g.music_loop_text);
  // Either part is enough: a loop with just an intro or just a body is started too.
  if (!g.loop_intro.empty() || !g.loop_body.empty()) sound::play_loop_bgm(e, g.loop_intro, g.loop_body);
}

}  // namespace

// The order matters: old sound stops before anything changes, the text settings are in place
// before the pictures that depend on them, and new sound starts once the screen state is rebuilt.
// The slot number serves only to find the screenshot.
void apply_saved_game(Engine& e, SavedGame& g, int slot) {
  stop_sound(e);
  restore_history(e, g);
  restore_values(e, g);
  restore_text(e, g);
  restore_effects_and_overlays(e, g);
  // Pictures that have gone missing since the save stand in blank.
  bool& blank = e.graphics.images.blank_missing;
  // The earlier setting is kept and put back after the pictures, so that a missing image met later
  // in the script is treated as it was before the load.
  bool was = blank;
  blank = true;
  restore_pictures(e, g, slot);
  blank = was;
  restart_sound(e, g);
  e.script.cursor = g.resume;
  graphics::mark_screen_dirty(e);
  graphics::show_dirty_now(e);
}

}  // namespace zephel::persistence
