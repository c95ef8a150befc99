/*
 * Scales the picture and its bar by one common factor and turns points between window and picture
 * with the offsets that gives. The two conversions read factor and picture origin from a layout,
 * so compute_layout has to run first. centred_placement stands apart: it works in whole desktop
 * units, before any window size is known.
 */
#include "platform/window_layout.h"

#include <algorithm>
#include <cmath>

namespace zephel::platform {

WindowLayout compute_layout(int pic_w, int pic_h, int bar_rows, bool fullscreen, int win_w,
                            int win_h) {
  WindowLayout l;
  l.bar_rows = std::max(0, bar_rows);
  int content_h = pic_h + (fullscreen ? 0 : l.bar_rows);
  if (pic_w <= 0 || content_h <= 0 || win_w <= 0 || win_h <= 0) return l;
  // The tighter side decides: 640x480 with 20 bar rows in 1280x1100 gives min(2, 2.2) = 2,
  // content_y 50 and pic_y 90.
  l.factor = std::min(static_cast<double>(win_w) / pic_w, static_cast<double>(win_h) / content_h);
  double content_x = (win_w - pic_w * l.factor) / 2;
  double content_y = (win_h - content_h * l.factor) / 2;
  l.pic_x = content_x;
  l.bar_y = content_y;
  l.pic_y = content_y + (fullscreen ? 0 : l.bar_rows * l.factor);
  return l;
}

WindowPlacement centred_placement(int desk_x, int desk_y, int desk_w, int desk_h, int pic_w,
                                  int pic_h, int bar_rows, int scale) {
  scale = std::max(1, scale);
  WindowPlacement p;
  p.pic_w = std::max(1, pic_w) * scale;
  p.pic_h = std::max(1, pic_h) * scale;
  p.pic_x = desk_x + desk_w / 2 - p.pic_w / 2;
  p.pic_y = desk_y + desk_h / 2 - p.pic_h / 2;
  int bar = std::max(0, bar_rows) * scale;
  p.x = p.pic_x;
  p.y = p.pic_y - bar;
  p.w = p.pic_w;
  p.h = p.pic_h + bar;
  return p;
}

void window_to_picture(const WindowLayout& l, double wx, double wy, int& x, int& y) {
  // A plain cast would turn -0.5 into 0, a pixel inside the picture.
  x = static_cast<int>(std::floor((wx - l.pic_x) / l.factor));
  y = static_cast<int>(std::floor((wy - l.pic_y) / l.factor));
}

void picture_to_window(const WindowLayout& l, int x, int y, int& wx, int& wy) {
  wx = static_cast<int>(std::floor(l.pic_x + (x + 0.5) * l.factor));
  wy = static_cast<int>(std::floor(l.pic_y + (y + 0.5) * l.factor));
}

}  // namespace zephel::platform
