/*
 * Checks the arithmetic that places a picture and the menu bar above it in a window, on a full
 * screen or on a desktop. compute_layout gives the factor and offsets which window_to_picture and
 * picture_to_window then use in opposite directions, so the tests check fixed points, the layout
 * itself and the round trip. centred_placement is separate: it chooses where the window goes on
 * the desktop.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/window_layout.h"

namespace zephel::platform {
namespace {

// In a window the scaled bar comes off first: at scale 2 it is 40 high, so window point (3, 41)
// gives 3 / 2 and 1 / 2, which is pixel (1, 0). On a full screen the margin comes off and the bar
// takes no room.
TEST(WindowLayout, PointerPositionsMapBackToThePicture) {
  struct Case {
    const char* what;
    int pic_w, pic_h, bar, win_w, win_h;
    bool full;
    // wx and wy are the pointer in the window, x and y the picture pixel expected. Points outside
    // the picture are not clamped: 5 - 20 over the bar gives -15.
    int wx, wy, x, y;
  };
  const Case cases[] = {
      {"window, scale 1: the bar is above", 640, 480, 20, 640, 500, false, 10, 25, 10, 5},
      {"window, scale 1: over the bar", 640, 480, 20, 640, 500, false, 10, 5, 10, -15},
      {"window, scale 2", 640, 480, 20, 1280, 1000, false, 3, 41, 1, 0},
      {"window, scale 2: last pixel", 640, 480, 20, 1280, 1000, false, 1279, 999, 639, 479},
      {"full screen, wider desktop: pillarbox", 640, 480, 20, 1920, 1080, true, 240, 0, 0, 0},
      {"full screen: left of the picture", 640, 480, 20, 1920, 1080, true, 239, 10, -1, 4},
      {"full screen: the bar lies over the picture", 640, 480, 20, 1920, 1080, true, 1679, 1079,
       639, 479},
      {"full screen, taller desktop: letterbox", 800, 600, 0, 1600, 1600, true, 0, 200, 0, 0},
  };
  for (const Case& c : cases) {
    WindowLayout l = compute_layout(c.pic_w, c.pic_h, c.bar, c.full, c.win_w, c.win_h);
    // Results are rounded down, not towards zero: one pixel left of the pillarboxed picture is -1
    // / 2.25, about -0.44, and has to be -1 rather than the valid column 0.
    int x = 0, y = 0;
    window_to_picture(l, c.wx, c.wy, x, y);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

TEST(WindowLayout, FullScreenKeepsTheShapeAndCentres) {
  WindowLayout l = compute_layout(640, 480, 20, true, 1920, 1080);
  // The smaller ratio wins: 1920 / 640 is 3 and 1080 / 480 is 2.25. The picture is then 1440 wide,
  // which leaves 240 on each side.
  EXPECT_DOUBLE_EQ(l.factor, 2.25);
  EXPECT_DOUBLE_EQ(l.pic_x, 240);
  EXPECT_DOUBLE_EQ(l.pic_y, 0);
  EXPECT_DOUBLE_EQ(l.bar_y, 0);  // over the picture's top rows
  WindowLayout w = compute_layout(640, 480, 20, false, 1280, 1000);
  EXPECT_DOUBLE_EQ(w.factor, 2);
  EXPECT_DOUBLE_EQ(w.bar_y, 0);
  EXPECT_DOUBLE_EQ(w.pic_y, 40);
}

TEST(WindowLayout, PictureToWindowAndBackIsTheSamePixel) {
  for (bool full : {false, true}) {
    // The full screen case has a fractional factor, 768 / 480 = 1.6, and a left margin of 171.
    // Column 1 starts at 172.6; window pixel 172 would map back to column 0, so picture_to_window
    // must not simply round down.
    WindowLayout l = compute_layout(640, 480, 20, full, full ? 1366 : 1280, full ? 768 : 1000);
    for (int x : {0, 1, 319, 639})
      for (int y : {0, 7, 479}) {
        int wx = 0, wy = 0, bx = 0, by = 0;
        picture_to_window(l, x, y, wx, wy);
        window_to_picture(l, wx, wy, bx, by);
        EXPECT_EQ(bx, x);
        EXPECT_EQ(by, y);
      }
  }
}

// The picture is centred without regard to the bar, and the window then starts one scaled bar
// higher. At scale 2 on 1920 x 1080 the picture is at y = (1080 - 960) / 2 = 60 and the window at
// 60 - 40 = 20. The desktop's origin is added, so a second display at 1920 gives x = 1920 + 320. A
// negative window y is a valid result.
TEST(WindowLayout, ThePictureIsCentredAndTheWindowGrowsUpForTheBar) {
  struct Case {
    const char* what;
    int desk_x, desk_y, desk_w, desk_h, pic_w, pic_h, bar, scale;
    WindowPlacement want;  // window x, y, w, h; picture x, y, w, h
  };
  const Case cases[] = {
      {"640 x 480 with one bar row on 1024 x 768", 0, 0, 1024, 768, 640, 480, 20, 1,
       {192, 124, 640, 500, 192, 144, 640, 480}},
      {"no bar: window and picture are one", 0, 0, 1024, 768, 640, 480, 0, 1,
       {192, 144, 640, 480, 192, 144, 640, 480}},
      {"800 x 600, a bar of two rows, on 1920 x 1080", 0, 0, 1920, 1080, 800, 600, 40, 1,
       {560, 200, 800, 640, 560, 240, 800, 600}},
      {"scale 2: the bar grows with it", 0, 0, 1920, 1080, 640, 480, 20, 2,
       {320, 20, 1280, 1000, 320, 60, 1280, 960}},
      {"odd sizes: integer halves", 0, 0, 1365, 767, 321, 241, 19, 1,
       {522, 244, 321, 260, 522, 263, 321, 241}},
      {"a second display to the right", 1920, 0, 1280, 1024, 640, 480, 20, 1,
       {2240, 252, 640, 500, 2240, 272, 640, 480}},
      {"a picture as tall as the desktop: the bar goes above it", 0, 0, 800, 600, 800, 600, 20, 1,
       {0, -20, 800, 620, 0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    WindowPlacement p =
        centred_placement(c.desk_x, c.desk_y, c.desk_w, c.desk_h, c.pic_w, c.pic_h, c.bar, c.scale);
    const WindowPlacement& w = c.want;
    EXPECT_EQ((std::array{p.x, p.y, p.w, p.h}), (std::array{w.x, w.y, w.w, w.h})) << c.what;
    EXPECT_EQ((std::array{p.pic_x, p.pic_y, p.pic_w, p.pic_h}),
              (std::array{w.pic_x, w.pic_y, w.pic_w, w.pic_h}))
        << c.what;
  }
}

}  // namespace
}  // namespace zephel::platform
