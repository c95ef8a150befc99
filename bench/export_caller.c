/* Built as a plug-in for bench_plugins: calls an export of the engine n
 * times, as a plug-in's loop would. */
#include "zephel/plugin.h"

int32_t CallWindowSize(int32_t n) {
  int32_t w = 0, h = 0, sum = 0, i;
  for (i = 0; i < n; ++i) {
    ZprGetWindowSize(&w, &h);
    sum += w;
  }
  return sum;
}
