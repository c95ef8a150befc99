/* An archive reader: `arc "pack.txt|zprpack.dll"`. The archive is text:
 * entries of "NAME SIZE\n" followed by SIZE bytes. */
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "zephel/plugin.h"

/* Reads the entry header at the file position: 1 and the name and size. */
static int entry(FILE* f, char* name, long* size) { return fscanf(f, "%199s %ld", name, size) == 2 && fgetc(f) == '\n'; }

int32_t GetFileInfo(const char* archive, int32_t offset, const char* want, uint32_t flag, ZprFileInfo* info) {
  FILE* f = fopen(archive, "rb");
  char name[200];
  long size = 0, at = 0;
  (void)offset;
  (void)flag;
  if (!f) return 1;
  for (at = ftell(f); entry(f, name, &size); at = ftell(f)) {
    if (strcasecmp(name, want) == 0) {
      memset(info, 0, sizeof *info);
      info->position = (uint32_t)at + 1; /* never 0 */
      info->file_size = (uint32_t)size;
      snprintf(info->file_name, sizeof info->file_name, "%s", name);
      fclose(f);
      return 0;
    }
    fseek(f, size, SEEK_CUR);
  }
  fclose(f);
  return 1;
}

int32_t GetFile(const char* archive, int32_t position, const char* dest_dir, uint32_t flag, void* progress,
                int32_t data) {
  FILE* f = fopen(archive, "rb");
  FILE* out;
  char name[200], path[4096];
  long size = 0;
  int c;
  (void)flag;
  (void)progress;
  (void)data;
  if (!f) return 1;
  if (fseek(f, position - 1, SEEK_SET) != 0 || !entry(f, name, &size)) {
    fclose(f);
    return 1;
  }
  snprintf(path, sizeof path, "%s%s", dest_dir, name);
  out = fopen(path, "wb");
  if (!out) {
    fclose(f);
    return 1;
  }
  while (size-- > 0 && (c = fgetc(f)) != EOF) fputc(c, out);
  fclose(out);
  fclose(f);
  return 0;
}
