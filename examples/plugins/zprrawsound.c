/* A sound reader: `soundpressplgin "raw|zprrawsound.dll"` plays files of
 * unsigned 8-bit mono samples at 11025 Hz by writing them out as WAV. */
#include <stdio.h>
#include <stdlib.h>

#include "zephel/plugin.h"

static void put(FILE* f, uint32_t v, int bytes) {
  int i;
  for (i = 0; i < bytes; ++i) fputc((int)((v >> (8 * i)) & 0xFF), f);
}

int32_t expand(const char* source_path, const char* dest_path) {
  FILE* in = fopen(source_path, "rb");
  FILE* out;
  long n;
  int c;
  if (!in) return 1;
  fseek(in, 0, SEEK_END);
  n = ftell(in);
  fseek(in, 0, SEEK_SET);
  out = fopen(dest_path, "wb");
  if (!out) {
    fclose(in);
    return 1;
  }
  fputs("RIFF", out);
  put(out, (uint32_t)(36 + n), 4);
  fputs("WAVEfmt ", out);
  put(out, 16, 4);
  put(out, 1, 2);     /* PCM */
  put(out, 1, 2);     /* mono */
  put(out, 11025, 4); /* rate */
  put(out, 11025, 4); /* bytes a second */
  put(out, 1, 2);     /* block */
  put(out, 8, 2);     /* bits */
  fputs("data", out);
  put(out, (uint32_t)n, 4);
  while ((c = fgetc(in)) != EOF) fputc(c, out);
  fclose(out);
  fclose(in);
  return 0;
}
