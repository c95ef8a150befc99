// Private to text/: the text window's operations shared by the display of
// text, the click wait and the commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/layout.h"
#include "text/text.h"

namespace zephel::text {

// The grid of the current settings (ruby as given).
Grid window_grid(const Engine& e, bool ruby, int ruby_h);
// The ruby glyph size of the settings: the rubyon size, or half the glyph.
int ruby_width(const Engine& e);
int ruby_height(const Engine& e);

// The current speed in ms per cell: text speed, or the menu choice's default.
int effective_speed(const Engine& e);
// Instant mode: cells are not shown one by one.
bool instant_mode(const Engine& e);

// WrapLine: NewLine without the history record, then the indent.
void wrap_line(Engine& e);

// Redraws the window rectangle grown by `grow` pixels right and down; with
// `effect` the window effect shows it, else it is shown at once.
void redraw_window(Engine& e, int grow, bool effect);
// Copies the window rectangle (instant mode) or a cell area to the window.
void show_window_area(Engine& e);
void show_area(Engine& e, int left, int top, int right, int bottom);
// Clamps the window rectangle to the screen; false when nothing is left.
bool clamp_window_rect(Engine& e);

// The history of the page (kept by the text history; records here are the
// bytes of the shown text, line breaks, and the ruby marks).
void history_record(Engine& e, std::string_view bytes);
void history_line_break(Engine& e);
void history_commit_page(Engine& e);
void history_clear(Engine& e);
// Pages by number: 0 the page being recorded, 1 the last committed, up to
// the number of committed pages; any other number has the empty text.
bool history_has_page(const Engine& e, std::int32_t n);
std::string history_page(const Engine& e, std::int32_t n);
std::string history_tag(const Engine& e, std::int32_t n);

// --text-out: one UTF-8 line per shown segment. Its characters are written
// as they are shown (the file flushed), so a run that ends in a wait, or is
// killed there, keeps what the player saw; `written` counts the segment's
// bytes already out. The end adds the rest and the line break.
void text_out_shown(Engine& e, std::string_view segment, std::size_t& written);
void text_out_end(Engine& e, std::string_view segment, std::size_t& written);

// The click cursor's cell step at `now`: true when a new cell is to be drawn
// (never for a single cell, nor for a cursor stopped on its last cell).
bool step_cursor_cell(graphics::ImageSlot& slot, std::uint32_t now);

// The click cursors of a reset: relative, offset 0, the default pictures.
void reset_click_cursors(Engine& e);

// The string-image and text-box hooks of the loader and the sprites.
void install_sprite_text_seams(Engine& e);

// The sound folder, as the click wait needs it (sound_link.cpp).
bool voice_sounding(Engine& e);
void play_sound_effect(Engine& e, const std::string& file);

// The glyph size of the window as drawn (clamped).
int glyph_width(const Engine& e);
int glyph_height(const Engine& e);

}  // namespace zephel::text
