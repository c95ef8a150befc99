/* A script plug-in for exec_dll: `exec_dll "zprexample.dll/WORD ARGS"`.
 * Each word tries one part of the engine's exported functions and reports
 * what it saw through getret's integer and text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zephel/plugin.h"

static int starts(const char* s, const char* word) { return strncmp(s, word, strlen(word)) == 0; }

int32_t ZprPlugInMain(void* instance, ZprWindow window, const char* params, int32_t* result, char* text) {
  (void)instance;
  if (window != ZprGetWindow()) return 0;
  if (starts(params, "size")) { /* size: the screen size */
    int32_t w = 0, h = 0;
    ZprGetWindowSize(&w, &h);
    *result = w * 10000 + h;
    snprintf(text, ZPR_RESULT_TEXT_MAX, "%dx%d", w, h);
  } else if (starts(params, "fill ")) { /* fill R G B: the display, shown at once */
    int r = 0, g = 0, b = 0;
    sscanf(params + 5, "%d %d %d", &r, &g, &b);
    DrawFill(r, g, b);
    ZprRefreshWindow();
    return 1;
  } else if (starts(params, "exec ")) { /* exec COMMAND: one script command */
    ZprExecWord(params + 5);
  } else if (starts(params, "sprite ")) { /* sprite N: cell width, height, cells */
    int32_t cw = -1, h = -1, cells = -1;
    GetSpriteData(atoi(params + 7), &cw, &h, &cells);
    snprintf(text, ZPR_RESULT_TEXT_MAX, "%d,%d,%d", cw, h, cells);
    *result = GetSpriteCellNum(atoi(params + 7));
  } else if (starts(params, "drawsp ")) { /* drawsp N CELL X Y: onto the display */
    int n = 0, cell = 0, x = 0, y = 0;
    sscanf(params + 7, "%d %d %d %d", &n, &cell, &x, &y);
    DrawSP(n, cell, 255, x, y);
    ZprRefreshWindow();
  } else if (starts(params, "alloc ")) { /* alloc TAG: size, colours, first bytes */
    ZprPicture p;
    AllocDIB(&p, params + 6);
    snprintf(text, ZPR_RESULT_TEXT_MAX, "%d,%d,%d,%d", p.width, p.height, p.colour_count,
             p.pixels ? p.pixels[0] | p.pixels[1] << 8 | p.pixels[2] << 16 : -1);
    FreeDIB(&p);
  } else if (starts(params, "key ")) { /* key NAME: held now? */
    *result = ZprGetKey(params + 4);
  } else if (starts(params, "mouse")) { /* mouse: the pointer */
    int32_t x = 0, y = 0;
    ZprGetMouse(&x, &y);
    snprintf(text, ZPR_RESULT_TEXT_MAX, "%d,%d", x, y);
  } else if (starts(params, "zpa ")) { /* zpa NAME: where the archive holds it */
    char path[ZPR_PATH_MAX];
    int32_t offset = -1, size = -1;
    *result = ZPAGetFile(params + 4, path, &offset, &size);
    snprintf(text, ZPR_RESULT_TEXT_MAX, "%d,%d", offset, size);
  } else if (starts(params, "long")) { /* long: fills the whole text buffer, no NUL */
    memset(text, 'x', ZPR_RESULT_TEXT_MAX);
  } else if (starts(params, "bad")) { /* bad: numbers and pointers a careless plug-in passes */
    int32_t a = 7, b = 7, c = 7;
    GetSpriteData(-1, &a, &b, &c);
    GetSpriteData(5000, &a, &b, &c);
    DrawSP(1000, 0, 255, 0, 0);
    RenderSprite(-3, 99, 0, 0, 999);
    GetSpriteDIB(99999, NULL);
    GetSpriteData(0, NULL, NULL, NULL);
    ZprGetWindowSize(NULL, NULL);
    ZprGetMouse(NULL, NULL);
    ZprExecWord(NULL);
    AllocDIB(NULL, "x.bmp");
    *result = (a == 7 && b == 7 && c == 7 && GetSpriteCellNum(-1) == 0 && BltSpriteTo(NULL, 0) == 0) ? 1 : 0;
  } else if (starts(params, "system ")) { /* system WORD */
    ZprSystemCall(params + 7);
  } else if (starts(params, "events")) { /* events: the window loop of a long plug-in */
    int i;
    for (i = 0; i < 3; ++i) *result += ZprDoEvents();
  }
  return 0;
}
