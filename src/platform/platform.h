// Everything the engine asks of the operating system. Two backends implement
// it: SDL (a real window, clock and audio device) and headless (a virtual
// clock, scripted input, frames kept in memory). All calls come from the main
// thread unless a method says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::platform {

// Keys are named by the Windows virtual-key codes that scripts and saved
// settings use, so the engine above never sees a backend's key names.
namespace vk {
constexpr int kLButton = 0x01, kRButton = 0x02, kMButton = 0x04;
constexpr int kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10,
              kControl = 0x11, kMenu = 0x12, kEscape = 0x1B, kSpace = 0x20,
              kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
              kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
              kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70, kF4 = 0x73,
              kF10 = 0x79, kF12 = 0x7B;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as on Windows.
}  // namespace vk

// Name of a key in the headless input format ("RETURN", "F5", "A"), or 0.
int key_from_name(std::string_view name);
// The headless input name of a key (key_from_name's inverse), or "".
std::string key_name(int vk);
// The character a key-down types in a headless run (the scripted keyboard
// types only letters, digits and space, and nothing with Ctrl or Alt), or 0.
char typed_character(int vk, bool shift, bool ctrl, bool alt);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// A 24-bit picture in Windows DIB layout: rows bottom-up, B,G,R bytes,
// each row padded to a multiple of 4 bytes.
struct PixelView {
  const std::uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;
};

struct Event {
  enum class Kind { MouseDown, MouseUp, MouseMove, Wheel, KeyDown, KeyUp, Text,
                    Close, FocusGained, FocusLost, Exposed,
                    Restored,  // back from minimised
                    Quit,      // the system asks the program to end (a signal)
                    Drop };    // a file or folder dropped onto the window: `text`
  enum Button { kLeft = 1, kMiddle = 2, kRight = 3 };
  Kind kind = Kind::MouseMove;
  int button = 0;   // MouseDown / MouseUp
  // Screen coordinates of the game picture (floor of the scaled position):
  // negative or past the size outside it, y < 0 over a menu bar above it.
  int x = 0, y = 0;
  int wheel = 0;    // > 0 away from the user
  int key = 0;      // virtual-key code
  bool alt = false, ctrl = false, shift = false;
  std::string text; // UTF-8: Text events; the path of Drop events
};

// Why the engine sleeps: a headless run ends when its input is used up only
// while the engine waits for the player.
enum class WaitFor { Time, Input };

enum class SleepResult { Slept, InputExhausted, TimeLimit };

// A moment of the local calendar, as the date and time commands read it.
struct LocalTime {
  int year = 2000, month = 1, day = 1;    // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;   // 0-23, 0-59, 0-60
};

struct WindowSpec {
  int width = 640, height = 480;  // the game picture
  int scale = 1;
  bool fullscreen = false;
  std::string title;              // UTF-8
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual bool headless() const = 0;

  // ---- time
  virtual std::uint32_t ticks_ms() = 0;  // wraps like the Windows timer
  virtual SleepResult sleep_ms(std::uint32_t ms, WaitFor why) = 0;
  // The seed of the script's random generator: the milliseconds since the
  // system started (wrapping). Headless: ZEPHEL_HEADLESS_SEED when set,
  // else the virtual clock, so that runs repeat exactly.
  virtual std::uint32_t random_seed() = 0;
  // The local date and time. Headless: a fixed moment
  // (ZEPHEL_HEADLESS_DATE, default 2000-01-01 00:00:00) advanced by the
  // virtual time of the run, so that runs repeat exactly.
  virtual LocalTime local_time() = 0;

  // ---- window
  virtual bool open_window(const WindowSpec& desc) = 0;
  virtual void resize_window(int width, int height) = 0;
  virtual void set_title(std::string_view utf8) = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual bool fullscreen() const = 0;
  virtual void minimize() = 0;
  virtual void show_cursor(bool on) = 0;
  virtual void warp_pointer(int x, int y) = 0;
  // Shows the picture; only the rows of `dirty` need to be copied out.
  virtual void present(const PixelView& picture, const Rect& dirty) = 0;
  // Whether every change of the window is to be presented, however close
  // together (frames are being recorded); else a display refresh may
  // gather them.
  virtual bool wants_every_frame() { return false; }
  // The window starts hidden (so the define block can size and name it).
  virtual void show_window() = 0;
  // Puts the picture in the middle of the desktop; the menu bar lies above
  // it, outside the middle.
  virtual void center_window() = 0;
  // The engine-drawn menu bar: a strip `height` picture rows high, scaled
  // like the picture. In window mode it sits above the picture and the
  // window grows upward by it, the picture staying put; in full screen it
  // is laid over the picture's top rows. 0 removes it. Pointer positions
  // stay those of the picture.
  virtual void set_menu_bar(int height) = 0;
  // The strip's pixels (the width of the picture, the height above).
  virtual void present_menu_bar(const PixelView& strip) = 0;
  // The pointer picture (rows top-down, R,G,B,A bytes); null: the arrow.
  virtual void set_pointer_image(const std::uint8_t* rgba, int width, int height, int hot_x,
                                 int hot_y) = 0;

  // ---- the display
  virtual void desktop_size(int& width, int& height) = 0;
  virtual int display_bits_per_pixel() = 0;  // 0 when it cannot be told

  // A box of the system's own (no engine window to draw it in yet), for the
  // start-up refusals. Waits until the user closes it; headless: nothing.
  virtual void system_message_box(std::string_view title_utf8, std::string_view text_utf8) = 0;

  // ---- input
  // Headless: whether events of the input file are still to come (clicks
  // of --auto-click do not count). With a real window there always are.
  virtual bool scripted_input_left() { return true; }
  virtual bool poll_event(Event& out) = 0;
  virtual bool key_down(int vk) = 0;  // asynchronous key state
  virtual bool has_focus() = 0;
  virtual void pointer(int& x, int& y) = 0;

  // ---- the debug window (a second window, or standard error)
  virtual void debug_window_show(bool on) = 0;
  virtual void debug_window_text(std::string_view utf8) = 0;
  virtual bool debug_window_open() = 0;        // false once the user closed it
  virtual bool debug_window_step_checked() = 0;

  // ---- text conversion (CP932 <-> UTF-8); invalid bytes become U+FFFD / '?'
  virtual std::string to_utf8(std::string_view cp932) = 0;
  virtual std::string from_utf8(std::string_view utf8) = 0;

  // ---- work and the run's limits
  // Time spent working rather than sleeping, in microseconds: the run loop
  // charges each step and the message pump each message it takes. The
  // virtual clock moves by it, so a loop that never waits still reaches
  // --max-ms; a real clock moves by itself. Inline, because every step
  // calls it: the backend hears of the work only every kWorkBatchUs.
  // True when a limit of the run (--max-ms, --max-wall-ms) ran out: the
  // caller ends the run as after a sleep that returned TimeLimit.
  bool charge_work(std::uint32_t us) {
    work_us_ += us;
    return work_us_ >= kWorkBatchUs && take_work();
  }
  // --max-wall-ms: the run ends once `ms` of real time have passed from
  // now, whatever the clock it runs on says. 0: no limit.
  void set_wall_limit(std::uint32_t ms);

 protected:
  static constexpr std::uint32_t kWorkBatchUs = 250;
  // Takes the work charged so far (work_us_, cleared here). The base checks
  // the wall-clock limit only; the headless backend also moves its clock.
  virtual bool take_work();
  // Whether --max-wall-ms ran out (said on standard error the first time).
  bool wall_limit_reached();
  // One line on standard error naming the limit that ended the run; once.
  void report_limit(const char* option, std::uint32_t ms, const char* clock);

  std::uint32_t work_us_ = 0;

 private:
  std::int64_t wall_deadline_ns_ = 0;  // on the steady clock; 0: no limit
  std::uint32_t wall_limit_ms_ = 0;
  bool limit_reported_ = false;
};

// Frames and the headless run's end, for the runner in main().
struct HeadlessOptions {
  std::string input_file;       // empty: no scripted input
  std::uint32_t auto_click_ms = 0;
  std::uint32_t max_ms = 3600000;
  std::string dump_frames_dir;  // empty: frames are not written
  // 0: every presented frame; else at most one a `frame_every_ms` of
  // virtual time (the last one presented in each such interval).
  std::uint32_t frame_every_ms = 0;
};

std::unique_ptr<Platform> make_headless(const HeadlessOptions& options, std::string& error);
std::unique_ptr<Platform> make_sdl(std::string& error);

// Writes a DIB picture as a PNG file (atomically). False on failure.
bool write_png(const std::string& path, const PixelView& picture);

}  // namespace zephel::platform
