// Drawing for the engine's own window furniture (menu bar, drop-down menus,
// dialogs, message boxes): solid shapes and lines of UI text over the window
// buffer. Private to the shell folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/graphics.h"
#include "platform/font.h"
#include "platform/platform.h"

namespace zephel {
struct Engine;
}

namespace zephel::shell::ui {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

constexpr Rgb kFace{240, 240, 240}, kMenuFace{249, 249, 249}, kText{0, 0, 0},
    kGrey{120, 120, 120}, kLightGrey{200, 200, 200}, kDarkGrey{90, 90, 90},
    kHighlight{0, 102, 204}, kHighlightText{255, 255, 255}, kWhite{255, 255, 255},
    kTitle{52, 86, 140}, kTitleText{255, 255, 255};

constexpr int kFontPx = 12;  // UI text height

bool contains(const platform::Rect& r, int x, int y);

void fill(graphics::DibSurface& s, const platform::Rect& r, Rgb c);
// A one-pixel outline just inside `r`.
void frame(graphics::DibSurface& s, const platform::Rect& r, Rgb c);
void hline(graphics::DibSurface& s, int x0, int x1, int y, Rgb c);
void vline(graphics::DibSurface& s, int x, int y0, int y1, Rgb c);

// A line of CP932 text rendered once and kept (menus redraw often).
const platform::CoverageBitmap& text_bitmap(Engine& e, std::string_view cp932, int px = kFontPx);
int text_width(Engine& e, std::string_view cp932, int px = kFontPx);
// Draws text with its top at y, clipped to `clip`.
void text(Engine& e, graphics::DibSurface& s, int x, int y, std::string_view cp932, Rgb c,
          const platform::Rect& clip, int px = kFontPx);
// Text centred vertically in a row of height h starting at y.
void text_in_row(Engine& e, graphics::DibSurface& s, int x, int y, int h, std::string_view cp932,
                 Rgb c, const platform::Rect& clip, int px = kFontPx);

// Small marks: a check mark and a pop-up arrow in a 9 x 9 box at (x, y).
void check_mark(graphics::DibSurface& s, int x, int y, Rgb c);
void arrow_right(graphics::DibSurface& s, int x, int y, Rgb c);
void arrow_up(graphics::DibSurface& s, int x, int y, Rgb c);
void arrow_down(graphics::DibSurface& s, int x, int y, Rgb c);
// A cross (the close box) in a 9 x 9 box.
void cross(graphics::DibSurface& s, int x, int y, Rgb c);

// A menu or panel that ends on a key takes the character that key typed
// too, so the game never sees it (Return would count as a click).
void drop_typed_char(Engine& e, int vk);

// Keeps the window buffer as the game left it while furniture is drawn
// over it, and puts it back at the end. A frame starts from the kept copy.
class Overlay {
 public:
  explicit Overlay(Engine& e);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;
  // The window buffer, reset to the game's picture.
  graphics::DibSurface& begin_frame();
  // Presents what was drawn.
  void show();
  bool usable() const { return usable_; }

 private:
  Engine& e_;
  graphics::DibSurface saved_;
  bool usable_ = false;
};

}  // namespace zephel::shell::ui
