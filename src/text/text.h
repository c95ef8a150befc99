// The text window and the display of text lines; glyphs and fonts; the
// click wait.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/graphics.h"
#include "platform/font.h"
#include "text/history.h"

namespace zephel {
struct Engine;
}

namespace zephel::text {

// ---- glyphs and fonts

// Sizes past this are clamped wherever a glyph is made: no text cell is
// larger than a screen, and the 3x work picture stays small.
constexpr int kMaxGlyphSize = 640;

// The screen-sized record of the page's characters, laid over the scene by
// the compositor. Colour = text colour * coverage / 255; mask = coverage.
// Both bottom-up like the display surface.
struct TextLayer {
  int width = 0, height = 0;
  graphics::DibSurface colour;
  std::vector<std::uint8_t> mask;
  std::size_t mask_index(int x, int y) const {
    return static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
};

// Draws the bytes of one cell white on black into a work picture with a
// font, the reference point at (x, y) (see platform::draw_text). The engine
// draws through the installed fonts; tests put in a synthetic source.
using GlyphSource = void (*)(const platform::FontSpec& font, std::string_view bytes,
                             platform::GrayCanvas& work, int x, int y);

// Filtered cells by font, size and bytes: a glyph drawn again costs a copy.
struct GlyphCache {
  std::unordered_map<std::uint64_t, std::uint32_t> index;  // key -> offset in pixels
  std::vector<std::uint8_t> pixels;
  std::uint64_t hits = 0, misses = 0;
};

// One cell as drawn, for tests of the layout (GlyphState::trace).
struct CellTrace {
  int x = 0, y = 0;
  std::string bytes;
  std::uint32_t rgb = 0;
  bool ruby = false;
};

// spfont: the font of text sprites and string images.
struct SpriteFont {
  std::string face;
  int size_x = -1, size_y = 0;  // size_x -1: the text window's settings
  int pitch_x = 0, pitch_y = 0;
  bool bold = false, shadow = false;
};

// The font of one kind of text as the renderer uses it.
struct GlyphFont {
  platform::FontSpec desc;  // UTF-8 face, the 3x work size
  int glyph_w = 0, glyph_h = 0;
  bool bold = false, vertical = false;
  std::uint32_t key = 0;    // identifies desc in the cache
};

struct GlyphState {
  bool distance_set = false;         // shadedistance
  int shadow_dx = 0, shadow_dy = 0;
  bool ruby_on = false, ruby_per_line = false;  // rubyon / rubyon2
  int ruby_w = -1, ruby_h = -1;      // -1: half the glyph size
  std::string ruby_face;             // empty: the text face
  int mojitype = 0;                  // 0 filtered, 1 plain, 2 outlined, 3 font DLL
  SpriteFont spfont;

  GlyphFont text_font, ruby_font;    // made by prepare_glyph_font / per ruby
  std::vector<std::uint8_t> work;    // the 3x work picture, grown only
  int work_w = 0, work_h = 0;
  std::vector<std::uint8_t> ruby_work;
  int ruby_work_w = 0, ruby_work_h = 0;
  std::vector<std::uint8_t> coverage;  // scratch of one filtered cell
  GlyphCache cache;
  GlyphSource source = nullptr;      // null: the installed fonts
  std::vector<CellTrace>* trace = nullptr;  // when set, every cell drawn is noted
  std::unordered_map<std::string, std::uint32_t> font_ids;  // font desc -> cache key part
  TextLayer layer;
};

// ---- the click wait

// A click cursor: an animated picture shown while a wait waits.
struct ClickCursor {
  std::string tag;
  graphics::ImageSlot image;
  bool loaded = false;          // image holds tag
  int x = 0, y = 0;             // offset (relative) or screen position
  bool relative = true;         // setcursor: from the cell after the wait
};

struct ClickWaitState {
  ClickCursor cursors[2];       // 0: click waits, 1: page waits
  int cursor_kind = 0;          // 0 none, 1 cursor 0, 2 cursor 1
  int cursor_x = 0, cursor_y = 0;
  graphics::DibSurface under;   // what the cursor covers
  int under_x = 0, under_y = 0, under_w = 0, under_h = 0;
  std::string voice[2];         // clickvoice: click wait, page wait
};

// ---- the history view

// Define-block settings of the view and its page indicators.
struct HistoryViewSettings {
  std::uint32_t colour = 0xFFFF40;      // lookbackcolor
  // lookbackbutton: older page hovered, older page, newer page hovered,
  // newer page; the defaults are loaded after the define block unless the
  // script loaded some.
  graphics::ImageSlot indicators[4];
  bool indicators_loaded = false;
  bool use_sprites = false;             // lookbacksp: sprites instead of the pictures
  int older_sprite = 0, newer_sprite = 0;
  std::string voice;                    // lookbackvoice: played at each page change
};

// ---- the text window

struct WindowSettings {
  int x = 21, y = 16;                // origin of the top-left cell
  int glyph_w = 26, glyph_h = 26;
  int pitch_x = 26, pitch_y = 28;
  bool bold = true, shadow = true;
  std::int32_t colour = 0x999999;    // -1 when an image is used
  std::string image_tag;
  int left = 0, top = 0, right = 640, bottom = 480;  // inclusive
};

// A text button of the current page, as `<n text>` left it.
struct TextButton {
  int number = 0;
  int x = 0, y = 0, right_x = 0;  // left, top and right edge, pixels
  std::string text;               // at most 255 bytes
  std::string ext;                // extended-button string (buttons set it)
};
constexpr int kMaxTextButtons = 100;
constexpr int kMaxWindowChips = 1000;

struct TextState {
  bool page_tag_mode = false;   // pagetag
  bool english_mode = false;    // english
  bool zenkakko = false;        // zenkakko: 【...】 is a tag in tag mode
  bool linepage = false, linepage2 = false;
  int column = 0, row = 0;      // text position; 0,0 = window empty
  int chars_per_line = 23, rows = 16;  // the window's columns and rows
  int clickstr_lines = 0;
  std::FILE* text_out = nullptr;  // --text-out, UTF-8

  // Speeds and faces that the window menu and its dialogs change.
  int speed_choice = 1;               // menu: 0 slow, 1 normal, 2 fast
  int text_speed = -1;                // textspeed ms; -1: the speed choice's default
  int default_speed[3] = {40, 10, 0}; // defaultspeed: slow, normal, fast
  int speed_min = 0, speed_max = 100; // settextspeed: the speed dialog's range
  bool slider_menu = false;           // the script menu has a text-speed entry
  bool page_only = false;             // menu: click waits are skipped, pages wait
  std::string font_face, pending_face, default_face;  // CP932, set by init
  std::vector<std::string> font_list; // faces of the font menu; index = command
  int log_page_limit = 16;            // maxkaisoupage: pages the text log keeps
  bool font_dll = false;              // dllfont: style 3 draws through the DLL
  std::string font_dll_name;
  void* font_proc = nullptr;          // its Font procedure (ZprFontProc); null: style 3 draws as style 0

  WindowSettings window;
  std::uint8_t colour_r = 255, colour_g = 255, colour_b = 255;  // text colour
  bool vertical_requested = false, vertical = false;            // tateyoko
  std::uint32_t link_colour = 0xFFFF00, link_highlight = 0x88FFFF;  // linkcolor
  std::uint32_t palette[256] = {};                              // setcolor, for &n

  // Page state.
  bool window_shown = false;    // the background is on the screen
  bool window_drawn = false;    // the compositor draws the window
  bool text_hidden = false;     // texthide
  int last_column = 0, last_row = 0;  // the last cell drawn
  bool skip_to_page = false;    // clickskippage: @ passed over until the next \.
  bool rest_instant = false;    // a click showed the rest of the text at once
  int line_cells = 0;           // cells of the last line shown (automatic mode)

  // Flow settings.
  std::string click_chars;      // clickstr, in two-byte units
  bool click_skips_page = false;
  std::string no_start, no_end; // kinsoku sets
  bool kinsoku_off = false;
  int indent = 0;
  int text_mode = 1;            // 0: text must not be written
  bool erase_window = true;     // erasetextwindow
  bool erase_exempts_standing = false;  // erasetextwindow 2: ld, cl, tal keep the window
  std::vector<int> window_chips;

  // Text buttons of the current page.
  std::vector<TextButton> buttons;
  int next_button = -2000;      // -2000: not set
  int first_button = 0;         // textbtnstart

  graphics::ImageSlot window_image;  // the window's background picture
  bool history_shown = false;   // the text history has the screen
  HistoryState history;
  HistoryViewSettings lookback;

  ClickWaitState click;
  GlyphState glyphs;
};

// Shows one collected text line (CP932) with its inline codes and waits.
void display_text(Engine& e, std::string_view line);
// Empties the text window (the deferred clear of texec2).
void clear_window(Engine& e);
// The text history's view of the run loop: the tag of the current line, and
// the page that a window clear ends.
void record_tag_text(Engine& e, std::string_view tag);
void flush_log_page(Engine& e);
// Opens --text-out; closes it at shutdown.
void open_text_out(Engine& e);
void close_text_out(Engine& e);

// ---- the text window, for the screen, buttons, menus and saves

// NewLine (br): the next line, reporting a line past the last.
void new_line(Engine& e);
// NewPage: cursor home, text buttons and the text layer cleared, the pending
// face made current, the window redrawn at once when shown.
void new_page(Engine& e);
// textclear: the page goes to the history and is cleared; buttons stay.
void clear_page(Engine& e);
// HideTextWindow (force: as if erase window were set) and ShowTextWindow.
void hide_window(Engine& e, bool force);
void show_window(Engine& e);
// Shows or hides the window chips (the sprites that go with the window).
void set_chips_visible(Engine& e, bool shown);
// DrawTextWindow: the window's background and the text layer over `target`
// inside the inclusive area, while the window is drawn.
void draw_text_window(Engine& e, graphics::DibSurface& target, const graphics::ClipRect& area);
// Fills in the screen's and the image loader's hooks into this folder.
void install_seams(Engine& e);

// ---- the click wait

// ClickWait: the cursor kind and position are set by the caller.
void click_wait(Engine& e);
// setcursor / abssetcursor: cursor n (0 click, 1 page) from an image tag.
void set_click_cursor(Engine& e, int n, std::string_view tag, int x, int y, bool relative);
// HistoryView: the committed pages one at a time in the text window. 1
// when it ended normally and restored the screen itself; 0 when it showed
// nothing (an empty history) or a reset broke it off (the caller then
// recomposes the screen).
int open_history_view(Engine& e);
// The default page indicators, after the define block, unless
// lookbackbutton loaded some.
void load_default_history_indicators(Engine& e);

// ---- glyphs (the drawing of every character outside pictures)

// Makes the glyph font of the text window's settings; at the start of each
// line and after each wait.
void prepare_glyph_font(Engine& e);
// Draws one cell of story text at (x, y) of the display surface, writing the
// text layer.
void render_glyph(Engine& e, int x, int y, std::string_view cell);
// Ruby over a base; record = the text layer is written too.
void draw_ruby(Engine& e, int x, int y, std::string_view ruby, bool record, std::uint32_t rgb,
               int half_base);
// Draws a line of menu text at a cell position (column, row >= 0) or a pixel
// position (-p means pixel p); column and row move to the start of the next
// line. Colour 0xRRGGBB. Returns the cells on the last line.
int draw_string(Engine& e, std::string_view text, int& column, int& row, std::uint32_t rgb);
// Lays the text layer over the composition surface inside the inclusive
// rectangle (the text part of drawing the window).
void blend_text_layer(Engine& e, graphics::DibSurface& target, int left, int top, int right, int bottom);
// Empties the text layer (and makes it screen-sized).
void clear_text_layer(Engine& e);
// The installed fixed-pitch Japanese faces for the font menu (CP932, sorted,
// at most 180).
std::vector<std::string> installed_font_faces();

// font2bmp's test sheet: each byte of `chars` drawn in white at x = i * w of
// a black picture of chars.size() * w by h, with a plain font of that face
// (CP932) w pixels wide. False when the size is refused.
bool draw_font_sheet(Engine& e, std::string_view face, int w, int h, std::string_view chars,
                     graphics::DibSurface& out);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::text
