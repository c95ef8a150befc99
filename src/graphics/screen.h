// The screen: the surfaces the compositor works on, the window buffer, the
// dirty region, the background and the three standing pictures, the screen
// filters and the layer plug-ins. Included from graphics/graphics.h.
//
// The cycle of every screen change: a command changes the picture model and
// calls mark_dirty; refresh_screen composes the dirty area afresh, layer by
// layer, into `composition`; an effect (graphics/effects.h) carries it onto
// the display surface and the window buffer; present() hands the window
// buffer's damaged rows to the platform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/draw.h"
#include "graphics/surface.h"
#include "platform/shared_library.h"

namespace zephel {
struct Engine;
}

namespace zephel::graphics {

// ---------------------------------------------------------------- dirty region

// Pieces kept apart before they are merged: enough for the animation tick's
// typical handful of changed cells, few enough that every refresh scans them
// cheaply.
constexpr int kMaxDirtyPieces = 16;

// The dirty rectangle scripts and plug-ins see (`bounds`, inclusive, in the
// order of marking: unioned, then clipped), plus the separate pieces it was
// made of, so that an instant show recomposes only what changed. The flag
// says "nothing is dirty": a one-pixel rectangle at the origin is real.
struct DirtyRegion {
  bool empty = true;
  ClipRect bounds;
  std::array<ClipRect, kMaxDirtyPieces> pieces{};
  int count = 0;
};

// ---------------------------------------------------------------- standing pictures

enum StandingPosition { kLeft = 0, kCentre = 1, kRight = 2 };

struct StandingImage {
  std::string tag;  // empty: none
  ImageSlot slot;
  int x = 0, y = 0; // top-left corner
};

// ---------------------------------------------------------------- layer plug-ins

constexpr int kLayerCount = 32;

// Entry points of a layer plug-in, as C functions. The pixel pointer is the
// composition surface (24-bit, bottom-up, screen-sized); the rectangle is the
// inclusive area being refreshed, as four 32-bit integers (left, top, right,
// bottom).
using LayerInitialize = int (*)(const char* params);
using LayerFinalize = int (*)();
using LayerTimer = int (*)();
using LayerDraw = int (*)(std::uint8_t* pixels, const std::int32_t* rect);
using LayerMessage = int (*)(const char* message, char* reply);

struct LayerPlugin {
  int interval = 0;            // ms between Timer calls; 0 = none
  std::uint32_t last_call = 0; // ms of the last Timer call
  LayerInitialize initialize = nullptr;
  LayerFinalize finalize = nullptr;
  LayerTimer timer = nullptr;
  LayerDraw draw = nullptr;
  LayerMessage message = nullptr;
  std::string params;
  bool registered = false, initialized = false;
};

// ---------------------------------------------------------------- the text window's seam

// A text box for text sprites: columns and rows at the given pitches.
struct TextBoxLayout {
  int columns = 23, rows = 16;
  int glyph_width = 26, glyph_height = 26;
  int pitch_x = 26, pitch_y = 28;
  bool bold = false, shadow = false;
  int shadow_dx = 0, shadow_dy = 0;  // 0,0: one pixel to the right
  bool vertical = false;
};

// Coverage of a rendered text box, one byte a pixel (0 = nothing), rows
// top-down, `width` bytes each.
struct TextCoverage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
};

// The text window and the glyphs live in the text folder; the compositor and
// the sprites call into them through these, which that folder fills in at
// its init. Each may be null: the screen then draws no text window, text
// sprites get no glyphs, and nothing is hidden before picture changes.
struct TextSeam {
  // HideTextWindow before a picture change. `standing` is true for ld, cl
  // and tal, which the erase-window setting may exempt.
  void (*hide_window)(Engine& e, bool standing) = nullptr;
  // DrawTextWindow: lays the window (background and text layer) over
  // `target` inside `area` while the window is drawn.
  void (*draw_window)(Engine& e, DibSurface& target, const ClipRect& area) = nullptr;
  // The window's frame picture and rectangle (spreload -1,
  // sp_rgb_gradation -1); null / false when there is none.
  ImageSlot* (*frame_slot)(Engine& e) = nullptr;
  bool (*window_rect)(const Engine& e, ClipRect& out) = nullptr;
  // The text window's current layout (logsp; strsp and logsp2 start from it).
  void (*layout)(const Engine& e, TextBoxLayout& out) = nullptr;
  // Renders `text` laid out as a text box into `out` (already sized).
  void (*render_box)(Engine& e, const TextBoxLayout& layout, std::string_view text, TextCoverage& out) = nullptr;
};

// ---------------------------------------------------------------- the screen state

struct ScreenState {
  DibSurface composition;  // where the screen is composed
  DibSurface work;         // screen-sized scratch of the effects and filters
  ImageSlot background;
  std::string background_name;  // what the last bg was given
  int bg_x = -1, bg_y = 0, bg_width = 0, bg_height = 0;  // bgalia; x -1 = off

  std::array<StandingImage, 3> standing;
  std::array<int, 3> centre_x{160, 320, 480};  // humanpos
  int baseline = 480;                          // underline
  std::string order;                           // humanorder, up to 3 letters
  int humanz = 499;                            // as stored (range reported)

  bool sprites_hidden = false;    // allsphide
  bool rotated_hidden = false;    // allsp2hide
  int hide_lo = 9999, hide_hi = -9999;  // sphide
  bool standing_stay = false;     // noteraseman: standing pictures stay when sprites hide
  bool window_back = false;       // windowback

  int negative = 0;               // 0 off, 1 before monochrome, 2 after
  bool monochrome = false;
  int tone_red = 255, tone_green = 255, tone_blue = 255;

  DirtyRegion dirty;
  std::array<LayerPlugin, kLayerCount> layers;
  TextSeam text;

  std::uint32_t last_present = 0;  // ms, for one present per display refresh
  bool presented_once = false;
  // Sees every presented frame with the clock at that moment (tests and
  // tools that check frames at chosen times).
  std::function<void(const DibSurface& window, std::uint32_t ms)> frame_observer;
  // Lays what covers the game picture (a playing movie) over the window
  // buffer just before it is presented, damaging what it changed; set and
  // cleared by its owner. Null: nothing covers it.
  void (*overlay)(Engine& e) = nullptr;
};

// ---------------------------------------------------------------- operations

// MarkDirty: unions the inclusive rectangle into the dirty region.
void mark_dirty(Engine& e, int left, int top, int right, int bottom);
void mark_screen_dirty(Engine& e);
void clear_dirty(Engine& e);

// RefreshScreen: recomposes the inclusive rectangle (null = whole screen)
// plus one column and row into the composition surface. Touches neither the
// display surface nor the window.
void refresh_screen(Engine& e, const ClipRect* rect);
// RefreshScreen of each of `count` rectangles in turn (0: the whole screen).
void refresh_pieces(Engine& e, const ClipRect* pieces, int count);
// The whole of the dirty region (its bounds, one refresh).
void refresh_dirty(Engine& e);
// Recomposes each dirty piece and shows it at once (effect 1 over the dirty
// region), emptying it: the cost is in proportion to what changed.
void show_dirty_now(Engine& e);

// ShowChanges: reads the trailing effect arguments and shows the changes.
void show_changes(Engine& e);

// The standing picture at a position letter (l, c, r in either case), or -1.
int standing_index(char letter);
// Removes standing picture i (dirty, released, tag emptied).
void clear_standing(Engine& e, int i);
// The dirty rectangle of standing picture i.
void mark_standing_dirty(Engine& e, int i);

// Window buffer: copies an inclusive rectangle of `src` into it and notes
// the damage; update_window presents when a display refresh has passed.
void copy_to_window(Engine& e, const DibSurface& src, const ClipRect& rect);
void damage_window(Engine& e, const ClipRect& rect);
void update_window(Engine& e);

// The screen rectangle, inclusive.
ClipRect screen_rect(const Engine& e);
// Cuts an inclusive rectangle to the screen; false when nothing is left.
bool cut_to_screen(const Engine& e, ClipRect& r);

// Layer plug-ins: setlayer's registration (the library name before the
// first '/', parameters after it), Initialize of every registered layer
// (once each, when the game starts), the timer of layer n at `now` (true
// when it asks for a redraw), Finalize at shutdown.
void register_layer(Engine& e, int n, int interval, const std::string& desc);
void start_layers(Engine& e);
bool run_layer_timer(Engine& e, int n, std::uint32_t now);
void finalize_layers(Engine& e);

// Start-up defaults (before each script load) and the run cycle's reset of
// the screen, sprite and effect state.
void init_screen_state(Engine& e);
void reset_screen_state(Engine& e);
// A `*n` tag is drawn by layer n; layer_number gives n, or -1 when n is
// not a layer number (such a sprite draws nothing).
inline bool is_layer_tag(std::string_view tag) { return !tag.empty() && tag[0] == '*'; }
int layer_number(std::string_view tag);

}  // namespace zephel::graphics
