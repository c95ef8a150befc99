// The SDL backend: a real window (scaled by --scale, or the desktop in full
// screen with the picture letterboxed), the real clock, and the window's
// events as the engine's events. Main thread only.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sdl2/debug_window.h"
#include "platform/sdl2/sdl_keys.h"
#include "platform/sdl2/window_manager.h"
#include "platform/text_convert.h"
#include "platform/window_layout.h"

namespace zephel::platform {

namespace {

using sdl::DebugWindow;

// Keeps the picture and the menu bar in two textures, so render() can redraw the whole window at
// any time without asking the engine for pixels. The sizes pic_w_, pic_h_, bar_rows_ and scale_
// decide the window's size, and layout() maps between window and picture for drawing and for the
// pointer alike.
class SdlPlatform final : public Platform {
 public:
  // Everything made by SDL must be gone before the video subsystem is shut down. Members are
  // destroyed only after this body, so the debug window is closed here by hand.
  ~SdlPlatform() override {
    debug_.hide();
    if (cursor_) SDL_FreeCursor(cursor_);
    close_window();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Textures belong to the renderer and the renderer to the window, hence the order. The bar and
  // full-screen state is reset too, so the next window starts plain. The cursor and the debug
  // window are kept.
  void close_window() {
    if (bar_texture_) SDL_DestroyTexture(bar_texture_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    bar_texture_ = picture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    bar_rows_ = 0;
    fullscreen_ = covering_ = false;
  }

  bool headless() const override { return false; }

  // ---- time

  std::uint32_t ticks_ms() override { return SDL_GetTicks(); }
  // SDL's ticks count from the program's start, which would give nearly
  // the same seed every run.
  std::uint32_t random_seed() override { return system_uptime_ms(); }
  LocalTime local_time() override { return system_local_time(); }
  // The debug window gets its chance to repaint before the delay. The wall limit is checked after
  // it, so a sleep runs its full length before TimeLimit is reported.
  SleepResult sleep_ms(std::uint32_t ms, WaitFor) override {
    debug_.refresh();
    SDL_Delay(ms);
    return wall_limit_reached() ? SleepResult::TimeLimit : SleepResult::Slept;
  }

  // ---- window

  bool open_window(const WindowSpec& desc) override {
    close_window();  // the launcher's window makes way for the game's
    pic_w_ = std::max(1, desc.width);
    pic_h_ = std::max(1, desc.height);
    scale_ = std::max(1, desc.scale);
    // Created hidden, so nothing is seen until show_window(). A picture of 640 by 480 at scale 2
    // gives a window of 1280 by 960.
    window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               pic_w_ * scale_, pic_h_ * scale_, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to software drawing where no accelerated renderer is to be had. On a failure from
    // here on, the parts already made stay in the members, and the next open_window() or the
    // destructor frees them.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    if (!make_picture_texture()) return false;
    // SDL sends typed characters as text events only while text input is on.
    SDL_StartTextInput();
    return true;
  }

  void resize_window(int width, int height) override {
    pic_w_ = std::max(1, width);
    pic_h_ = std::max(1, height);
    make_picture_texture();
    // The bar is as wide as the picture, so its texture has to follow a change of width. It is
    // empty until the next present_menu_bar().
    if (bar_rows_ > 0) make_bar_texture();
    fit_window();
    render();
  }

  void set_title(std::string_view utf8) override {
    if (window_) SDL_SetWindowTitle(window_, std::string(utf8).c_str());
  }

  // Desktop full screen: the window covers the display at its own mode and
  // the picture is scaled into it. Without a window manager to do it (a bare
  // X server) the window is made borderless and display-sized instead.
  void set_fullscreen(bool on) override {
    if (!window_ || on == fullscreen_) return;
    if (on) {
      covering_ = !sdl::window_manager_present(window_);
      if (covering_) {
        SDL_Rect b;
        // Leaving here, or when SDL refuses the switch below, keeps fullscreen_ false, so the
        // engine can see that nothing changed.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &b) != 0) return;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, b.x, b.y);
        SDL_SetWindowSize(window_, b.w, b.h);
        SDL_RaiseWindow(window_);
      } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return;
      }
      fullscreen_ = true;
    } else {
      if (covering_) SDL_SetWindowBordered(window_, SDL_TRUE);
      else if (SDL_SetWindowFullscreen(window_, 0) != 0) return;
      covering_ = false;
      // Cleared before fit_window(), which does nothing in full screen; the other order would
      // leave the window at display size.
      fullscreen_ = false;
      fit_window();
    }
    render();
  }

  bool fullscreen() const override { return fullscreen_; }
  void minimize() override {
    if (window_) SDL_MinimizeWindow(window_);
  }
  void show_cursor(bool on) override { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }

  void warp_pointer(int x, int y) override {
    if (!window_) return;
    int wx = 0, wy = 0;
    picture_to_window(layout(), x, y, wx, wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  // Copies the changed rows to the texture and redraws the window. Only the vertical extent of
  // `dirty` counts; whole rows are uploaded.
  void present(const PixelView& picture, const Rect& dirty) override {
    if (!picture_ || !picture.bits) return;
    // A picture of a new size needs a new texture, which holds nothing yet, so all of its rows are
    // uploaded whatever `dirty` says.
    if (picture.width != pic_w_ || picture.height != pic_h_) {
      pic_w_ = picture.width;
      pic_h_ = picture.height;
      make_picture_texture();
      upload_rows(picture, 0, pic_h_);
    } else {
      // Both ends are clamped, so a rectangle reaching outside the picture is cut to it: y -10
      // with height 30 uploads rows 0 to 19. One wholly outside gives an empty range, which
      // upload_rows() ignores.
      int y0 = std::clamp(dirty.y, 0, pic_h_), y1 = std::clamp(dirty.y + dirty.h, 0, pic_h_);
      upload_rows(picture, y0, y1);
    }
    render();
  }

  void show_window() override {
    if (!window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    render();
  }

  // The picture goes in the middle of the window's display, the bar above it.
  void center_window() override {
    if (!window_ || fullscreen_) return;
    SDL_Rect b;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &b) != 0) {
      // Without the display's bounds SDL centres the window as a whole, bar included.
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      return;
    }
    WindowPlacement p = centred_placement(b.x, b.y, b.w, b.h, pic_w_, pic_h_, bar_rows_, scale_);
    SDL_SetWindowPosition(window_, p.x, p.y);
  }

  // In window mode the window grows or shrinks at its top for the bar, so
  // the picture stays where it is (a bar that wraps to more rows included).
  void set_menu_bar(int height) override {
    height = std::max(0, height);
    if (height == bar_rows_) return;
    // The change in window units, negative when the bar shrinks. At scale 2, going from no bar to
    // 20 rows gives 40, so a window at y 100 moves to 60 and the picture below the bar stays put.
    int grown = (height - bar_rows_) * scale_;
    bar_rows_ = height;
    // The bar's texture and the window's size both depend on bar_rows_, so it is stored before
    // these two calls.
    make_bar_texture();
    fit_window();
    if (window_ && !fullscreen_) {
      int x = 0, y = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      SDL_SetWindowPosition(window_, x, y - grown);
    }
    render();
  }

  void present_menu_bar(const PixelView& strip) override {
    // The strip has to match the texture exactly, since it is copied over the whole of it. One
    // made for an earlier size is dropped.
    if (!bar_texture_ || !strip.bits || strip.width != pic_w_ || strip.height != bar_rows_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(bar_texture_, nullptr, &pixels, &pitch) != 0) return;
    copy_rows(strip, 0, strip.height, static_cast<std::uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(bar_texture_);
    render();
  }

  void set_pointer_image(const std::uint8_t* rgba, int width, int height, int hot_x,
                         int hot_y) override {
    // The image is recognised by its address and size; the pixels are not compared. This spares
    // making a new cursor when the same image is set again.
    if (rgba == cursor_pixels_ && width == cursor_w_ && height == cursor_h_) return;
    cursor_pixels_ = rgba;
    cursor_w_ = width;
    cursor_h_ = height;
    SDL_Cursor* made = nullptr;
    if (rgba && width > 0 && height > 0) {
      // The surface borrows the caller's pixels and is not written to, which is why the const may
      // be cast away. It is needed only until the cursor has been made from it.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width,
                                                          height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
      if (s) {
        made = SDL_CreateColorCursor(s, hot_x, hot_y);
        SDL_FreeSurface(s);
      }
    }
    // The new cursor is put in use before the old one is freed. Without an image, or when making
    // one failed, the system's default cursor is shown.
    SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = made;
  }

  // ---- the display

  void desktop_size(int& width, int& height) override {
    SDL_DisplayMode mode;
    // Asks for the display the window is on, or the first one before there is a window.
    int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
      // A fixed size stands in when SDL cannot tell, so callers get usable numbers in every case.
      width = 1024;
      height = 768;
      return;
    }
    width = mode.w;
    height = mode.h;
  }

  int display_bits_per_pixel() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  }

  void system_message_box(std::string_view title, std::string_view text) override {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string(title).c_str(),
                             std::string(text).c_str(), nullptr);
  }

  // ---- input

  bool poll_event(Event& out) override {
    debug_.refresh();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (debug_.handle(ev)) continue;
      if (translate(ev, out)) return true;
    }
    return false;
  }

  bool key_down(int vk) override { return sdl::vk_down(vk); }

  bool has_focus() override {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  void pointer(int& x, int& y) override {
    // Not limited to the window: the global position, relative to it.
    int gx = 0, gy = 0, wx = 0, wy = 0;
    // Unlike the position in a mouse event, this one is known while the pointer is outside the
    // window, so the result may be negative or beyond the picture.
    SDL_GetGlobalMouseState(&gx, &gy);
    if (window_) SDL_GetWindowPosition(window_, &wx, &wy);
    window_to_picture(layout(), gx - wx, gy - wy, x, y);
  }

  // ---- the debug window

  void debug_window_show(bool on) override {
    if (!on) return debug_.hide();
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    // The offset is the main window's height plus a gap of 40, measured from its top edge. In a
    // window 480 high the debug window is asked to open 520 below that edge.
    debug_.show(window_, wh + 40);
  }
  void debug_window_text(std::string_view utf8) override { debug_.set_text(std::string(utf8)); }
  bool debug_window_open() override { return debug_.open(); }
  // The box keeps its state while the window is closed, but a closed window must not hold the game
  // in step mode.
  bool debug_window_step_checked() override { return debug_.open() && debug_.step_checked(); }

  std::string to_utf8(std::string_view s) override { return cp932_to_utf8(s); }
  std::string from_utf8(std::string_view s) override { return utf8_to_cp932(s); }

 private:
  // Works in window units, the ones SDL uses for mouse positions, so no pixel density enters here.
  // It is computed afresh on each call and cannot lag behind a resize.
  WindowLayout layout() const {
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    return compute_layout(pic_w_, pic_h_, bar_rows_, fullscreen_, ww, wh);
  }

  // Replaces the texture with an empty one of the current picture size. On failure picture_ is
  // null, which present() and render() test for.
  bool make_picture_texture() {
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                 pic_w_, pic_h_);
    return picture_ != nullptr;
  }

  // With no rows there is no texture, and a null bar_texture_ makes render() leave the bar out.
  void make_bar_texture() {
    if (bar_texture_) SDL_DestroyTexture(bar_texture_);
    bar_texture_ = nullptr;
    if (bar_rows_ > 0)
      bar_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                       pic_w_, bar_rows_);
  }

  // Window mode: the window is the picture and the bar, scaled.
  void fit_window() {
    // In full screen the window's size belongs to the display, so it is left alone.
    if (window_ && !fullscreen_) SDL_SetWindowSize(window_, pic_w_ * scale_, (pic_h_ + bar_rows_) * scale_);
  }

  // DIB rows are bottom-up; texture rows top-down.
  static void copy_rows(const PixelView& p, int y0, int y1, std::uint8_t* dst, int pitch) {
    std::size_t n = static_cast<std::size_t>(p.width) * 3;
    for (int y = y0; y < y1; ++y)
      std::copy_n(p.bits + static_cast<std::size_t>(p.height - 1 - y) * p.stride, n,
                  dst + static_cast<std::size_t>(y - y0) * pitch);
  }

  // Locks only the band that changes. A locked area is for writing and its old contents are not to
  // be relied on, so each row in it is filled over the full width.
  void upload_rows(const PixelView& p, int y0, int y1) {
    if (y1 <= y0) return;
    SDL_Rect r{0, y0, pic_w_, y1 - y0};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, &r, &pixels, &pitch) != 0) return;
    copy_rows(p, y0, y1, static_cast<std::uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(picture_);
  }

  // Redraws everything from the textures: black first, then the picture, then the bar. The clear
  // is what paints the borders of a letterboxed picture.
  void render() {
    if (!renderer_ || !picture_) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // The renderer may have more pixels than the window has units: an output of 2560 for a width
    // of 1280 gives 2.
    double dpi = ww > 0 ? static_cast<double>(ow) / ww : 1.0;
    WindowLayout l = compute_layout(pic_w_, pic_h_, bar_rows_, fullscreen_, ww, wh);
    // At a whole number of screen pixels per picture pixel, nearest sampling stays sharp and even.
    // Otherwise it would make some pixels wider than others, so linear is used. A factor of 1.5 is
    // smoothed at density 1 but counts as whole at density 2, where it makes 3. The tolerance
    // absorbs rounding errors in the product.
    bool whole = std::abs(l.factor * dpi - std::round(l.factor * dpi)) < 1e-9;
    SDL_ScaleMode mode = whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    auto px = [dpi](double v) { return static_cast<int>(std::lround(v * dpi)); };
    SDL_Rect dst{px(l.pic_x), px(l.pic_y), px(pic_w_ * l.factor), px(pic_h_ * l.factor)};
    SDL_SetTextureScaleMode(picture_, mode);
    SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
    if (bar_texture_ && bar_rows_ > 0) {
      SDL_Rect bar{px(l.pic_x), px(l.bar_y), px(pic_w_ * l.factor), px(bar_rows_ * l.factor)};
      SDL_SetTextureScaleMode(bar_texture_, mode);
      SDL_RenderCopy(renderer_, bar_texture_, nullptr, &bar);
    }
    SDL_RenderPresent(renderer_);
  }

  void pointer_at(int wx, int wy, Event& out) const {
    window_to_picture(layout(), wx, wy, out.x, out.y);
  }

  static void modifiers(Uint16 mod, Event& out) {
    out.alt = (mod & KMOD_ALT) != 0;
    out.ctrl = (mod & KMOD_CTRL) != 0;
    out.shift = (mod & KMOD_SHIFT) != 0;
  }

  // Gives 0 for any further button, such as the side buttons, and translate() then drops the
  // event.
  static int button_of(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return Event::kRight;
    if (b == SDL_BUTTON_MIDDLE) return Event::kMiddle;
    return b == SDL_BUTTON_LEFT ? Event::kLeft : 0;
  }

  // Turns a window event into the engine's, or gives false for kinds it has no use for.
  bool window_event(const SDL_WindowEvent& w, Event& out) {
    switch (w.event) {
      case SDL_WINDOWEVENT_CLOSE: out.kind = Event::Kind::Close; return true;
      case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = Event::Kind::FocusGained; return true;
      case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = Event::Kind::FocusLost; return true;
      case SDL_WINDOWEVENT_RESTORED:
        render();
        out.kind = Event::Kind::Restored;
        return true;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The window is repaired at once from the textures; the engine is told as well, but the
        // picture does not wait for it.
        render();
        out.kind = Event::Kind::Exposed;
        return true;
      default:
        return false;
    }
  }

  // Fills `out` and gives true when the event is one for the engine. On false `out` may be partly
  // filled and must not be used.
  bool translate(const SDL_Event& ev, Event& out) {
    // Starts from a blank event, so nothing from an earlier one is left in fields that this kind
    // does not set.
    out = Event{};
    modifiers(SDL_GetModState(), out);
    switch (ev.type) {
      case SDL_QUIT:  // a signal: the program ends without asking
        out.kind = Event::Kind::Quit;
        return true;
      case SDL_WINDOWEVENT:
        return window_event(ev.window, out);
      case SDL_MOUSEMOTION:
        out.kind = Event::Kind::MouseMove;
        pointer_at(ev.motion.x, ev.motion.y, out);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out.button = button_of(ev.button.button);
        if (out.button == 0) return false;
        out.kind = ev.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::MouseDown : Event::Kind::MouseUp;
        pointer_at(ev.button.x, ev.button.y, out);
        return true;
      case SDL_MOUSEWHEEL: {
        // With a flipped direction, as under natural scrolling, SDL reports the opposite sign;
        // negating it gives the same meaning on every system. A purely sideways turn has y 0 and
        // is dropped.
        int turn = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        if (turn == 0) return false;
        out.kind = Event::Kind::Wheel;
        // Two notches up give 240, one down gives -120.
        out.wheel = turn * 120;  // the system's unit for one notch
        return true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out.key = sdl::vk_from_keycode(ev.key.keysym.sym);
        if (out.key == 0) return false;
        out.kind = ev.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp;
        // A key event carries the modifiers that held when it happened, which replace the current
        // ones read above; the two can differ when events have been waiting in the queue.
        modifiers(ev.key.keysym.mod, out);
        return true;
      case SDL_TEXTINPUT:
        out.kind = Event::Kind::Text;
        out.text = ev.text.text;
        return true;
      case SDL_DROPFILE:
        if (!ev.drop.file) return false;
        out.kind = Event::Kind::Drop;
        out.text = ev.drop.file;
        // SDL hands over the file name with the event, so it is freed here once it has been
        // copied.
        SDL_free(ev.drop.file);
        return true;
      default:
        return false;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* bar_texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  // Kept only to recognise the same image again; it is never read through, and the pixels stay the
  // caller's.
  const std::uint8_t* cursor_pixels_ = nullptr;
  int cursor_w_ = 0, cursor_h_ = 0;
  // The picture's size is in its own pixels, before scaling. The three values are kept at 1 or
  // more when a window is opened, so the window has an area.
  int pic_w_ = 640, pic_h_ = 480, scale_ = 1;
  int bar_rows_ = 0;
  bool fullscreen_ = false;
  bool covering_ = false;  // full screen by a display-sized borderless window
  DebugWindow debug_;
};

}  // namespace

// Gives null and fills `error` when there is no usable display. On success the platform's
// destructor undoes the initialisation made here; no window exists until open_window().
std::unique_ptr<Platform> make_sdl(std::string& error) {
  // One close box is one close request, and losing focus in full screen
  // must not minimise the game.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The click that brings the window to the front also reaches the game as a click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless";
    return nullptr;
  }
  return std::make_unique<SdlPlatform>();
}

}  // namespace zephel::platform
