/* A font library for `dllfont "zprboxfont.dll"` and `mojitype 3`: every
 * character is an open box in the text colour, one pixel wide, so that
 * what it draws can be checked pixel by pixel. */
#include "zephel/plugin.h"

int32_t Font(const char* character, uint8_t* pixels, int32_t width, int32_t height, int32_t red, int32_t green,
             int32_t blue, const char* face) {
  int32_t x, y;
  (void)character;
  (void)face;
  for (y = 0; y < height; ++y)
    for (x = 0; x < width; ++x) {
      uint8_t* p = pixels + ((long)y * width + x) * 4;
      int edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      p[0] = (uint8_t)blue;
      p[1] = (uint8_t)green;
      p[2] = (uint8_t)red;
      p[3] = edge ? 255 : 0; /* coverage */
    }
  return 0;
}
