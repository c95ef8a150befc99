/* The C interface that effect and layer plug-ins are built against. On
 * Windows their drawing-context arguments were device contexts; here each is
 * a pointer to a surface record. Plain C, so a plug-in needs nothing but
 * this header. */
#ifndef ZEPHEL_GRAPHICS_PLUGIN_ABI_H
#define ZEPHEL_GRAPHICS_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A 24-bit picture: rows bottom-up, B,G,R bytes, rows padded to 4 bytes. */
typedef struct ZephelSurface {
  uint8_t* bits;
  int32_t width, height, stride;
  /* The window surface only (null in the others): shows the inclusive
   * rectangle of what the plug-in drew at once, and the engine's clock and
   * sleep (the virtual clock in headless runs), so an animation is paced as
   * the engine paces its own. */
  void* engine;
  void (*update)(void* engine, int32_t left, int32_t top, int32_t right, int32_t bottom);
  uint32_t (*ticks_ms)(void* engine);
  void (*sleep_ms)(void* engine, uint32_t ms);
} ZephelSurface;

/* Effect plug-ins export `Effect`; the rectangle is (left, top, right,
 * bottom), inclusive, cut to the screen. Returns when the animation is done. */
typedef int32_t (*ZephelEffectProc)(ZephelSurface* window, ZephelSurface* display, ZephelSurface* composition,
                                     uint8_t* display_bits, uint8_t* composition_bits, const int32_t* rect,
                                     const char* params, int32_t duration_ms);

#ifdef __cplusplus
}
#endif

#endif
