// Private to src/persistence: the layout of save<N>.dat. The state part is
// written at each save point, the tail (the text history and the resume
// position) by the first save after it, and savegame2's comment last.
// Reading parses a whole file into a SavedGame before anything is applied.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "persistence/persistence.h"

namespace zephel::persistence {

// Appends little-endian numbers and zero-terminated strings, refusing any
// field that would take the buffer past the limit.
struct SaveWriter {
  std::string& out;
  bool overflow = false;
  void u32(std::int64_t v) {
    if (room(4)) core::put_u32le(out, static_cast<std::uint32_t>(v));
  }
  void str(std::string_view s) {
    if (!room(s.size() + 1)) return;
    out.append(s);
    out.push_back('\0');
  }
  bool room(std::size_t n) {
    if (overflow || out.size() + n > kSaveBufferLimit) return !(overflow = true);
    return true;
  }
};

// A picture place of the file: a tag, where, shown, cell and opacity.
struct SavedPicture {
  std::string tag;
  std::int32_t x = 0, y = 0, visible = 0, cell = 0, alpha = 0;
};

struct SavedRotated {
  std::string tag;
  std::int32_t x = 0, y = 0, xscale = 100, yscale = 100, rotation = 0, visible = 0, alpha = 0, blend = 0;
};

// One saved game, parsed and checked, in the file's order of fields.
struct SavedGame {
  std::int32_t format = 1;
  std::int32_t bold = 0, shadow = 0, page_length = 0, rmode = 1;
  std::int32_t red = 0, blue = 0, green = 0;
  std::array<std::string, 2> cursor_tags;
  std::int32_t window_effect = 1, window_effect_ms = 0;
  std::string window_effect_rule;
  std::int32_t origin_x = 0, origin_y = 0, columns = 0, rows = 0, glyph_w = 0, glyph_h = 0, pitch_x = 0,
               pitch_y = 0;
  std::int32_t window_colour = 0, text_speed = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string window_image;
  std::array<std::int32_t, 2> cursor_relative{}, cursor_x{}, cursor_y{};
  std::string background;
  std::array<SavedPicture, 3> standing;
  std::vector<SavedPicture> sprites;          // 1000
  std::vector<std::int32_t> num;              // locals, below the global boundary
  std::vector<std::string> str;
  std::vector<std::int32_t> stack;            // gosub stack entries, bottom first
  std::int32_t monochrome = 0, tone_blue = 0, tone_green = 0, tone_red = 0, negative = 0;
  std::string midi, wave;
  std::int32_t cd_track = -1, midi_loop = 0, wave_loop = 0, cd_loop = 0, music_loop = 0;
  std::int32_t music_resumable = 0;
  std::string music;
  std::int32_t erase_window = 0, text_mode = 0;
  std::array<std::array<std::int32_t, 7>, 100> gauges{};  // value, x, y, w, h, maximum, colour
  std::array<std::array<std::int32_t, 6>, 100> numbers{}; // value, x, y, w, h, colour
  bool has_overlays = true;                   // format 1 and up
  std::int32_t sprites_hidden = 0, history_enabled = 1;
  std::string button_image;
  std::vector<std::vector<std::int32_t>> arrays;  // the script's arrays, in table order
  std::int32_t effect_speed = 0, erase_exempts = 0;
  std::string loop_intro, loop_body;
  std::int32_t ruby_on = 0, ruby_w = -1, ruby_h = -1;
  std::string ruby_face;
  std::int32_t ruby_per_line = 0;
  std::vector<SavedRotated> rotated;          // 256
  std::int32_t history_committed = 0, line_tag_done = 0, history_line = 0;
  std::int32_t rotated_hidden = 0, music_loop_point = 0;
  std::string music_loop_text;
  std::int32_t effect_skip_off = 0;
  std::array<std::int32_t, 3> centre_x{};
  std::int32_t baseline = 0;
  // The tail.
  std::vector<std::string> pages, tags;
  std::int32_t resume = 0;                    // script offset of the resume position
};

// Appends the state part of the engine as it is now.
void write_state(Engine& e, SaveWriter& w);
// Appends the tail: the history as it is now and the position of `offset`.
void write_tail(Engine& e, SaveWriter& w, std::int32_t offset);
// Parses and checks a whole file against the running script (its size, its
// global boundary, its arrays); false with the reason when it is refused.
bool parse_saved_game(const Engine& e, std::string_view bytes, SavedGame& out, std::string& why);
// Puts a parsed game into the engine: pictures, sound, text and the cursor.
void apply_saved_game(Engine& e, SavedGame& g, int slot);

}  // namespace zephel::persistence
