/*
 * Draws a small window in software: the tail of a text and a check box are painted into an RGB
 * buffer, which is then copied to a texture and shown. Setting the text only marks the picture as
 * stale, and refresh() paints it later, so the owner has to call refresh() regularly. Events are
 * to be offered to handle() first, which keeps those that carry this window's id. The text and the
 * state of the box outlive hide(), while the SDL objects are made anew by the next show().
 */
#include "platform/sdl2/debug_window.h"

#include <algorithm>

#include "platform/font.h"

namespace zephel::platform::sdl {

namespace {

constexpr int kWidth = 440, kHeight = 260;
constexpr int kTextPx = 13, kLineH = 16, kBoxTop = 232;
// The clickable area is larger than the drawn box and takes in its label: x from 6 to 135 and y
// from 230 to 249.
constexpr SDL_Rect kCheckArea{6, kBoxTop - 2, 130, 20};
constexpr const char* kStepLabel = "ステップ実行";

// Paints a grey rectangle, clipped to the buffer, so coordinates may lie partly or wholly outside.
void fill(std::vector<std::uint8_t>& px, int x0, int y0, int w, int h, std::uint8_t v) {
  for (int y = std::max(0, y0); y < std::min(kHeight, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(kWidth, x0 + w); ++x) {
      std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
      p[0] = p[1] = p[2] = v;
    }
}

// Draws one line of text in black with its top left at x0, y0. Rows from `bottom` down are cut
// off, which keeps the text inside its panel. Empty text, or text that cannot be rasterized, draws
// nothing.
void draw_line(std::vector<std::uint8_t>& px, int x0, int y0, const std::string& utf8, int bottom) {
  CoverageBitmap bm;
  if (utf8.empty() || !rasterize_line(utf8, kTextPx, bm)) return;
  for (int y = 0; y < bm.height; ++y) {
    int sy = y0 + y;
    if (sy < 0 || sy >= bottom) continue;
    for (int x = 0; x < bm.width; ++x) {
      int sx = x0 + x;
      if (sx < 0 || sx >= kWidth) continue;
      int a = bm.pixels[static_cast<std::size_t>(y) * bm.width + x];
      std::uint8_t* p = px.data() + (static_cast<std::size_t>(sy) * kWidth + sx) * 3;
      // Coverage darkens what is there already: 0 leaves the pixel alone, 255 makes it black, and
      // 128 on white gives 127.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] * (255 - a) / 255);
    }
  }
}

// Splits at newlines and drops one carriage return at the end of each line, so "a\r\nb" gives "a"
// and "b". Empty text gives one empty line, and a final newline gives an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

DebugWindow::~DebugWindow() { hide(); }

void DebugWindow::show(SDL_Window* main_window, int below_y) {
  if (!window_) {
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    if (main_window) {
      SDL_GetWindowPosition(main_window, &x, &y);
      y += below_y;
      // Below the main window as asked, but kept on the display.
      SDL_Rect usable;
      // The display index is negative on failure, and max turns that into display 0. With a usable
      // area from 0 to 1040, y is at most 780. The outer max makes the top edge win when the area
      // is lower than the window.
      if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(main_window)), &usable) == 0)
        y = std::max(usable.y, std::min(y, usable.y + usable.h - kHeight));
    }
    window_ = SDL_CreateWindow("デバッグウィンドウ", x, y, kWidth, kHeight, 0);
    if (!window_) return;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_)
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                   kWidth, kHeight);
    pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight * 3, 0);
  }
  SDL_ShowWindow(window_);
  dirty_ = true;
  draw();
}

// The texture goes before its renderer and the renderer before its window. Clearing the pointers
// makes a second call harmless, which the destructor depends on.
void DebugWindow::hide() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void DebugWindow::set_text(std::string utf8) {
  if (utf8 == text_) return;
  text_ = std::move(utf8);
  dirty_ = true;
}

bool DebugWindow::handle(const SDL_Event& ev) {
  if (!window_) return false;
  Uint32 mine = id();
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      if (ev.window.windowID != mine) return false;
      // After hide() window_ is null, but the event was still ours and is reported as taken.
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) hide();
      else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) { dirty_ = true; draw(); }
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.windowID != mine) return false;
      if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT) {
        SDL_Point p{ev.button.x, ev.button.y};
        if (SDL_PointInRect(&p, &kCheckArea)) {
          step_ = !step_;
          dirty_ = true;
          draw();
        }
      }
      return true;
    case SDL_MOUSEMOTION:
      return ev.motion.windowID == mine;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return ev.key.windowID == mine;
    case SDL_TEXTINPUT:
      return ev.text.windowID == mine;
    case SDL_MOUSEWHEEL:
      return ev.wheel.windowID == mine;
    default:
      return false;
  }
}

void DebugWindow::refresh() {
  if (!window_ || !dirty_) return;
  // The text stays marked as changed when it is too soon to paint, so a later call draws the
  // newest version. A burst of changes costs one drawing.
  if (SDL_GetTicks() - last_draw_ < 50) return;
  draw();
}

void DebugWindow::draw() {
  if (!window_ || !renderer_ || !texture_) return;
  dirty_ = false;
  last_draw_ = SDL_GetTicks();
  fill(pixels_, 0, 0, kWidth, kHeight, 236);
  fill(pixels_, 4, 4, kWidth - 8, kBoxTop - 12, 255);
  std::vector<std::string> lines = lines_of(text_);
  int fit = (kBoxTop - 16) / kLineH;
  // Shows the newest lines: 13 fit, so of 20 lines the first 7 are skipped.
  std::size_t first = lines.size() > static_cast<std::size_t>(fit) ? lines.size() - fit : 0;
  int y = 6;
  for (std::size_t i = first; i < lines.size(); ++i, y += kLineH) draw_line(pixels_, 8, y, lines[i], kBoxTop - 8);
  // A dark square with a smaller white one on it forms the frame of the box; the mark is a third
  // square inside.
  fill(pixels_, 8, kBoxTop, 14, 14, 60);
  fill(pixels_, 9, kBoxTop + 1, 12, 12, 255);
  if (step_) fill(pixels_, 11, kBoxTop + 3, 8, 8, 30);
  draw_line(pixels_, 28, kBoxTop, kStepLabel, kHeight);
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kWidth * 3);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace zephel::platform::sdl
