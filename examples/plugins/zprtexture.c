/* A texture procedure for Lua's ZPDDLL/ZPDCall: `ZPDDLL("zprtexture.dll",
 * "Invert")` turns every colour of a texture into its opposite and keeps
 * the alpha; a parameter "red" makes every pixel opaque red instead. */
#include <string.h>

#include "zephel/plugin.h"

int32_t Invert(uint32_t* pixels, int32_t width, int32_t height, const char* params) {
  long i, n = (long)width * height;
  for (i = 0; i < n; ++i)
    pixels[i] = (params && strcmp(params, "red") == 0) ? 0xFFFF0000u : (pixels[i] & 0xFF000000u) | (~pixels[i] & 0xFFFFFFu);
  return 0;
}
