// Where the game picture and the menu bar go in a window, and how a pointer
// position in the window maps back to picture coordinates. Pure arithmetic,
// shared by the SDL backend and its tests.
#pragma once

namespace zephel::platform {

struct WindowLayout {
  double factor = 1;          // window units per picture pixel
  double pic_x = 0, pic_y = 0;  // picture's top-left in the window
  double bar_y = 0;           // menu bar's top in the window
  int bar_rows = 0;           // menu bar height in picture pixels (0: none)
};

// In window mode the bar sits above the picture; in full screen it lies over
// the picture's top rows. The content is scaled to fit the window, keeping
// its shape, and centred (letterboxed) in what is left.
WindowLayout compute_layout(int pic_w, int pic_h, int bar_rows, bool fullscreen, int win_w,
                            int win_h);

// A window-mode window on the desktop, in desktop coordinates: the window's
// own area (the bar above the picture, both scaled) and the picture in it.
struct WindowPlacement {
  int x = 0, y = 0, w = 0, h = 0;                  // the window
  int pic_x = 0, pic_y = 0, pic_w = 0, pic_h = 0;  // the picture
};

// The picture is centred on the desktop (integer halves, as games expect
// of their window) and the window grows upward from it for the bar, so a
// bar never moves the picture off the middle.
WindowPlacement centred_placement(int desk_x, int desk_y, int desk_w, int desk_h, int pic_w,
                                  int pic_h, int bar_rows, int scale);

// Window position -> picture pixel (floor, so positions left of or above
// the picture are negative).
void window_to_picture(const WindowLayout& l, double wx, double wy, int& x, int& y);
// Picture pixel -> window position of its centre.
void picture_to_window(const WindowLayout& l, int x, int y, int& wx, int& wy);

}  // namespace zephel::platform
