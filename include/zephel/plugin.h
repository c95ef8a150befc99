/* Zephel plug-in interface: the functions the engine exports to plug-in
 * libraries, and the procedures each kind of plug-in provides.
 *
 * A plug-in is a shared object (`name.so`) in the game folder; a script that
 * names `name.dll` gets `name.so` (or `name.dll` when that file is an ELF
 * library). Nothing is loaded unless the player starts the engine with
 * --allow-plugins.
 *
 * All functions use the C calling convention with 32-bit integers. Strings
 * are NUL-terminated bytes in the game's code page (CP932). The engine's
 * exports may be called only on the thread that called into the plug-in,
 * and only while the engine is inside one of its calls into a plug-in
 * (an exec_dll run, a layer or effect callback, a reader or font call).
 *
 * Build a plug-in with: cc -shared -fPIC -I<zephel>/include -o name.so name.c
 * The exported functions are resolved against the running engine at load
 * time; do not link against anything of the engine. */
#ifndef ZEPHEL_PLUGIN_H
#define ZEPHEL_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------ records */

/* A drawing context: a 24-bit picture, rows bottom-up, B,G,R bytes, rows
 * padded to 4 bytes. */
typedef struct ZephelSurface {
  uint8_t* bits;
  int32_t width, height, stride;
  /* The window surface of an effect only (null elsewhere): shows the
   * inclusive rectangle of what the plug-in drew at once, and the engine's
   * clock and sleep (the virtual clock in headless runs). */
  void* engine;
  void (*update)(void* engine, int32_t left, int32_t top, int32_t right, int32_t bottom);
  uint32_t (*ticks_ms)(void* engine);
  void (*sleep_ms)(void* engine, uint32_t ms);
} ZephelSurface;

/* The main window, opaque to plug-ins: pass it back, never look inside. */
typedef void* ZprWindow;

/* A picture handed out by AllocDIB (owned copy, FreeDIB releases it) or
 * GetSpriteDIB (the sprite's own bytes, valid until the sprite changes). */
typedef struct ZprPicture {
  int32_t width;
  int32_t height;
  int32_t colour_count; /* entries of a colour table; 0 for 24-bit pictures */
  uint8_t* pixels;      /* rows bottom-up, stride ((24 * width + 31) / 32) * 4 */
} ZprPicture;

/* Room the caller gives an archive path written by ZPAGetFile/ZP2GetFile. */
#define ZPR_PATH_MAX 4096
/* Room of exec_dll's text result: 255 bytes and the NUL. */
#define ZPR_RESULT_TEXT_MAX 256

/* ------------------------------------------------------------ exports: window and surfaces */

ZprWindow ZprGetWindow(void);
void ZprGetWindowSize(int32_t* width, int32_t* height);
/* The display surface (what the window shows) and the composition surface. */
ZephelSurface* ZprGetDestDC(void);
ZephelSurface* ZprGetSrcDC(void);
/* Recomposes the whole composition surface. */
void ZprUpdateSrcDC(void);
/* Shows the display surface in the window at once. */
void ZprRefreshWindow(void);
/* Waits 2 ms, handles at most one pending window event; 1 once the program
 * has been asked to end. */
int32_t ZprDoEvents(void);
/* The pending font face (at most 255 bytes and NUL; face needs 256 bytes);
 * its position in the font list in *index when it is listed. */
void ZprGetFontType(char* face, int32_t* index);

/* ------------------------------------------------------------ exports: input and commands */

/* The pointer in screen coordinates, or -1, -1 when the window is not in
 * front or the pointer is outside it. */
void ZprGetMouse(int32_t* x, int32_t* y);
/* 1 while the key is held and the window is in front. A one-byte name is
 * that letter's or digit's key; longer names (any case): SPACE ESC CTRL UP
 * DOWN LEFT RIGHT F1..F12 RETURN ENTER PAGEUP PAGEDOWN SHIFT. */
int32_t ZprGetKey(const char* key);
/* Runs one script command given as text (at most 8191 bytes). */
void ZprExecWord(const char* command);
/* "close" "end" "reset" "full" "window" "automode" "skip" "skipoff". */
void ZprSystemCall(const char* word);
/* Archive lookups: 1 found (archive path, absolute offset, size written),
 * 0 not. archive_path needs ZPR_PATH_MAX bytes. */
int32_t ZPAGetFile(const char* name, char* archive_path, int32_t* offset, int32_t* size);
int32_t ZP2GetFile(const char* name, char* archive_path, int32_t* offset, int32_t* size);

/* ------------------------------------------------------------ exports: sprites and background */

/* Sprite numbers are 0..999; other numbers are ignored (nothing stored,
 * nothing drawn, 0 returned). */
void GetSpriteData(int32_t sprite, int32_t* cell_width, int32_t* height, int32_t* cells);
int32_t GetSpriteCellNum(int32_t sprite);
void GetSpriteDIB(int32_t sprite, ZprPicture* out);
int32_t BltSpriteTo(ZephelSurface* dest, int32_t sprite);
int32_t BltBGTo(ZephelSurface* dest);
/* Draws a cell onto the composition surface (cell and opacity clamped). */
void RenderSprite(int32_t sprite, int32_t cell, int32_t x, int32_t y, int32_t opacity);
/* Draw onto the display surface. */
void DrawSP(int32_t sprite, int32_t cell, int32_t opacity, int32_t x, int32_t y);
void DrawSP2(int32_t sprite, int32_t cell, int32_t opacity, int32_t cx, int32_t cy, int32_t xscale, int32_t yscale,
             int32_t rotation);
int32_t DrawBG(void);
void DrawBG2(int32_t cx, int32_t cy, int32_t xscale, int32_t yscale, int32_t rotation);
void DrawClear(void);
void DrawFill(int32_t red, int32_t green, int32_t blue);
/* Loads an image tag into a copy the caller owns (all zero when nothing
 * loads); FreeDIB frees that copy's pixels. */
void AllocDIB(ZprPicture* out, const char* image_tag);
void FreeDIB(ZprPicture* picture);

/* ------------------------------------------------------------ procedures plug-ins provide */

/* exec_dll "name.dll/params": returns 1 to have the window repainted.
 * result_text has room for ZPR_RESULT_TEXT_MAX bytes; the engine ends it
 * with a NUL whatever the plug-in wrote. */
typedef int32_t (*ZprPlugInMainProc)(void* instance, ZprWindow window, const char* params, int32_t* result,
                                     char* result_text);

/* setlayer: the pixels are the composition surface (24-bit, bottom-up,
 * screen-sized); the rectangle is (left, top, right, bottom), inclusive. */
typedef int32_t (*ZprLayerInitializeProc)(const char* params);
typedef int32_t (*ZprLayerFinalizeProc)(void);
typedef int32_t (*ZprLayerTimerProc)(void); /* non-zero: redraw the screen */
typedef int32_t (*ZprLayerDrawProc)(uint8_t* pixels, const int32_t* rect);
typedef int32_t (*ZprLayerMessageProc)(const char* message, char* reply);

/* Effect 99: returns when the animation is done. */
typedef int32_t (*ZephelEffectProc)(ZephelSurface* window, ZephelSurface* display, ZephelSurface* composition,
                                     uint8_t* display_bits, uint8_t* composition_bits, const int32_t* rect,
                                     const char* params, int32_t duration_ms);

/* Archive readers (`arc "pack.dat|reader.dll"`). GetFileInfo finds `name`
 * in the archive and fills the record (0 = found; position must be
 * non-zero); GetFile then writes the file, under its base name, into the
 * directory dest_dir (which ends in '/'); 0 = written. */
#pragma pack(push, 1)
typedef struct ZprFileInfo {
  uint8_t method[8];
  uint32_t position; /* at byte 8: the entry's place, handed back to GetFile */
  uint32_t compressed_size;
  uint32_t file_size;
  int32_t timestamp;
  char path[200];
  char file_name[200];
  uint32_t crc;
} ZprFileInfo;
#pragma pack(pop)
typedef int32_t (*ZprGetFileInfoProc)(const char* archive, int32_t offset, const char* name, uint32_t flag,
                                      ZprFileInfo* info);
typedef int32_t (*ZprGetFileProc)(const char* archive, int32_t position, const char* dest_dir, uint32_t flag,
                                  void* progress, int32_t data);

/* Picture readers (`spi "ext|reader.dll"`): from a file (source = path,
 * length 0, flag 0) or from memory (source = bytes, length, flag 1). On
 * success (0) *info holds a 40-byte BITMAPINFOHEADER and its colour table,
 * *pixels the rows bottom-up, both from malloc; the engine frees them. */
typedef int32_t (*ZprGetPictureProc)(const char* source, int32_t length, uint32_t flag, void** info, void** pixels,
                                     void* progress, int32_t data);

/* Sound readers (`soundpressplgin "ext|reader.dll"`): write a playable file
 * (WAV, or MIDI for music) at dest_path. The result is not used. */
typedef int32_t (*ZprExpandProc)(const char* source_path, const char* dest_path);

/* The font library of `dllfont` (text style 3): draws one character (two
 * bytes and a NUL) into width x height pixels of 4 bytes each, rows from
 * the top: blue, green, red and its coverage (255 = solid, 0 = nothing). */
typedef int32_t (*ZprFontProc)(const char* character, uint8_t* pixels, int32_t width, int32_t height, int32_t red,
                               int32_t green, int32_t blue, const char* face);

/* ZPDDLL/ZPDCall from Lua: fills or changes a texture's pixels (32-bit
 * 0xAARRGGBB, rows top-down, width * 4 bytes each). params may be null. */
typedef int32_t (*ZprTextureProc)(uint32_t* pixels, int32_t width, int32_t height, const char* params);

#ifdef __cplusplus
}
#endif

#endif
