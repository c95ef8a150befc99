/* A picture reader: `spi "ppm|zprppm.dll"` reads binary PPM (P6, maxval
 * 255) pictures, from a file or from memory. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zephel/plugin.h"

/* Writes v lowest byte first whatever the host's byte order. */
static void put32(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

/* Returns 0 with two heap blocks that pass to the caller, or 1 with both outputs untouched. */
static int decode(const unsigned char* b, long n, void** info_out, void** pixels_out) {
  int w = 0, h = 0, max = 0, used = 0, x, y;
  long stride;
  unsigned char *info, *pixels;
  char head[64];
  /* At most 63 bytes are copied, leaving room for the NUL that sscanf needs to stop. */
  memcpy(head, b, n < 63 ? n : 63);
  head[n < 63 ? n : 63] = 0;
  /* %n is not counted in sscanf's result, so a full match gives 3. */
  if (sscanf(head, "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255 || w <= 0 || h <= 0 || w > 4096 ||
      h > 4096)
    return 1;
  ++used; /* the one blank after maxval */
  /* The 4096 limits keep this product within 50331648, which fits a 32-bit long. */
  if (n - used < (long)w * h * 3) return 1;
  /* Rows are padded to 4 bytes: w = 5 gives 151 / 32 = 4 words, so 16 bytes for 15 of colour. */
  stride = ((24L * w + 31) / 32) * 4;
  info = calloc(1, 40);
  pixels = calloc(1, (size_t)(stride * h));
  if (!info || !pixels) {
    free(info);
    free(pixels);
    return 1;
  }
  put32(info, 40);
  put32(info + 4, (uint32_t)w);
  put32(info + 8, (uint32_t)h);
  info[12] = 1;
  info[14] = 24;
  for (y = 0; y < h; ++y)
    for (x = 0; x < w; ++x) {
      const unsigned char* s = b + used + ((long)y * w + x) * 3;
      unsigned char* d = pixels + (long)(h - 1 - y) * stride + x * 3; /* rows bottom-up */
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  *info_out = info;
  *pixels_out = pixels;
  return 0;
}

int32_t GetPicture(const char* source, int32_t length, uint32_t flag, void** info, void** pixels, void* progress,
                   int32_t data) {
  (void)progress;
  (void)data;
  if ((flag & 7) == 1) return decode((const unsigned char*)source, length, info, pixels);
  FILE* f = fopen(source, "rb");
  long n;
  int r = 1;
  unsigned char* buf;
  if (!f) return 1;
  fseek(f, 0, SEEK_END);
  n = ftell(f);
  fseek(f, 0, SEEK_SET);
  /* An empty file or a failed ftell leaves buf null, so r stays 1. */
  buf = n > 0 ? malloc((size_t)n) : NULL;
  if (buf && (long)fread(buf, 1, (size_t)n, f) == n) r = decode(buf, n, info, pixels);
  free(buf);
  fclose(f);
  return r;
}
