// The recorder: a Platform that passes everything to the backend it wraps
// and writes down what the engine took from it, in the headless input
// format, stamped with the backend's clock.
#include "platform/recording.h"

#include <cstdio>

#include "platform/files.h"

namespace zephel::platform {

namespace {

// The left button adds no word, so a right click reads "mousedown 10 20 right" and a left one
// "mousedown 10 20". The leading space is part of the word because callers append it straight
// after the coordinates.
const char* button_word(int button) {
  return button == Event::kRight ? " right" : button == Event::kMiddle ? " middle" : "";
}

std::string at(const Event& e) { return std::to_string(e.x) + " " + std::to_string(e.y); }

// Pads to two places, 7 giving "07" and 12 staying "12".
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Gives a line such as "date 2001-02-03 04:05:06", with its newline, since the constructor appends
// it directly and not through write().
std::string date_line(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "date %04d-%s-%s %s:%s:%s\n", t.year, two_digits(t.month).c_str(),
                two_digits(t.day).c_str(), two_digits(t.hour).c_str(), two_digits(t.minute).c_str(),
                two_digits(t.second).c_str());
  return buf;
}

// Owns the backend and forwards to it. Lines come from three places only: the constructor (the
// date), random_seed() and poll_event(). They gather in text_ and reach the disk in the
// destructor.
class RecordingPlatform final : public Platform {
 public:
  // The clock is read through the member inner_, since the parameter has been moved from by then.
  // This relies on inner_ being declared before last_ms_, as members are initialised in order of
  // declaration. `inner` must not be null.
  RecordingPlatform(std::unique_ptr<Platform> inner, std::string path)
      : inner_(std::move(inner)), path_(std::move(path)), last_ms_(inner_->ticks_ms()) {
    text_ = "# recorded by zephel --record; play it with --headless --input\n";
    text_ += date_line(inner_->local_time());
  }
  // The whole session is held in memory until here, so a process that dies without running this
  // destructor leaves no recording. A failed write can only be reported, as a destructor has no
  // result to give.
  ~RecordingPlatform() override {
    if (!write_file_atomic(path_, text_))
      std::fprintf(stderr, "zephel: cannot write the recording %s\n", path_.c_str());
  }

  bool headless() const override { return inner_->headless(); }
  std::uint32_t ticks_ms() override { return inner_->ticks_ms(); }
  SleepResult sleep_ms(std::uint32_t ms, WaitFor why) override { return inner_->sleep_ms(ms, why); }
  // Each seed in the order taken: a replay hands them out in that order.
  std::uint32_t random_seed() override {
    std::uint32_t s = inner_->random_seed();
    write("seed " + std::to_string(s));
    return s;
  }
  LocalTime local_time() override { return inner_->local_time(); }

  bool open_window(const WindowSpec& d) override { return inner_->open_window(d); }
  void resize_window(int w, int h) override { inner_->resize_window(w, h); }
  void set_title(std::string_view t) override { inner_->set_title(t); }
  void set_fullscreen(bool on) override { inner_->set_fullscreen(on); }
  bool fullscreen() const override { return inner_->fullscreen(); }
  void minimize() override { inner_->minimize(); }
  void show_cursor(bool on) override { inner_->show_cursor(on); }
  void warp_pointer(int x, int y) override { inner_->warp_pointer(x, y); }
  void present(const PixelView& p, const Rect& r) override { inner_->present(p, r); }
  bool wants_every_frame() override { return inner_->wants_every_frame(); }
  void show_window() override { inner_->show_window(); }
  void center_window() override { inner_->center_window(); }
  void set_menu_bar(int h) override { inner_->set_menu_bar(h); }
  void present_menu_bar(const PixelView& s) override { inner_->present_menu_bar(s); }
  void set_pointer_image(const std::uint8_t* rgba, int w, int h, int hx, int hy) override {
    inner_->set_pointer_image(rgba, w, h, hx, hy);
  }
  void desktop_size(int& w, int& h) override { inner_->desktop_size(w, h); }
  int display_bits_per_pixel() override { return inner_->display_bits_per_pixel(); }
  void system_message_box(std::string_view t, std::string_view m) override {
    inner_->system_message_box(t, m);
  }

  bool scripted_input_left() override { return inner_->scripted_input_left(); }
  // Only events that the engine really takes are recorded, at the time it takes them, which is the
  // moment a replay has to hand them out.
  bool poll_event(Event& out) override {
    if (!inner_->poll_event(out)) return false;
    record(out);
    return true;
  }
  bool key_down(int vk) override { return inner_->key_down(vk); }
  bool has_focus() override { return inner_->has_focus(); }
  void pointer(int& x, int& y) override { inner_->pointer(x, y); }

  void debug_window_show(bool on) override { inner_->debug_window_show(on); }
  void debug_window_text(std::string_view t) override { inner_->debug_window_text(t); }
  bool debug_window_open() override { return inner_->debug_window_open(); }
  bool debug_window_step_checked() override { return inner_->debug_window_step_checked(); }

  std::string to_utf8(std::string_view s) override { return inner_->to_utf8(s); }
  std::string from_utf8(std::string_view s) override { return inner_->from_utf8(s); }

 protected:
  // Work goes on to the backend, whose clock it moves.
  bool take_work() override {
    // The counter is emptied before the work is handed on, so the same microseconds are not
    // charged twice. The result is the backend's own answer.
    std::uint32_t us = work_us_;
    work_us_ = 0;
    return inner_->charge_work(us);
  }

 private:
  // A line stamped with the time since the last one (the clock wraps at
  // 2^32 ms; the difference does not mind).
  void write(const std::string& line) {
    std::uint32_t now = inner_->ticks_ms();
    // Unsigned subtraction carries over the wrap: with 4294967290 before and 4 now, it gives 10.
    std::uint32_t passed = now - last_ms_;
    last_ms_ = now;
    // Lines that fall in the same millisecond follow each other without a "wait 0" between them.
    if (passed > 0) text_ += "wait " + std::to_string(passed) + "\n";
    text_ += line + "\n";
  }

  void record(const Event& e) {
    // A key-down is often followed by the text it typed. If 'a' was expected and the text is "a",
    // the "hold" line already covers it, and a "type" line would enter it twice. Longer or
    // different text is kept.
    if (e.kind == Event::Kind::Text && e.text.size() == 1 && e.text[0] == typed_) {
      typed_ = 0;  // the replayed key-down types it again
      return;
    }
    // Any event but a key-down clears the expectation, so only text that comes directly after the
    // key is dropped.
    typed_ = e.kind == Event::Kind::KeyDown ? typed_character(e.key, e.shift, e.ctrl, e.alt) : 0;
    // An event without a line does not touch last_ms_, so the time before it is counted in the
    // next "wait" and the timing is kept.
    std::string line = input_line_of(e);
    if (!line.empty()) write(line);
  }

  std::unique_ptr<Platform> inner_;
  std::string path_;
  std::string text_;
  std::uint32_t last_ms_ = 0;
  char typed_ = 0;  // what the last key-down types when played back
};

}  // namespace

// An empty result means "write nothing", and record() tests for it. The line carries no newline
// and no time; write() adds both.
std::string input_line_of(const Event& e) {
  switch (e.kind) {
    case Event::Kind::MouseMove: return "move " + at(e);
    case Event::Kind::MouseDown: return "mousedown " + at(e) + button_word(e.button);
    case Event::Kind::MouseUp: return "mouseup " + at(e) + button_word(e.button);
    case Event::Kind::Wheel: return "wheel " + std::to_string(e.wheel);
    case Event::Kind::KeyDown:
    case Event::Kind::KeyUp: {
      std::string name = key_name(e.key);
      // Without a name there is nothing a replay could look up, so both the press and the release
      // are left out.
      if (name.empty()) return {};
      return (e.kind == Event::Kind::KeyDown ? "hold " : "release ") + name;
    }
    // A newline would end the line; the input format has no way to type one.
    case Event::Kind::Text:
      return e.text.find('\n') == std::string::npos ? "type " + e.text : std::string();
    case Event::Kind::Close: return "close";
    case Event::Kind::FocusGained: return "focus on";
    case Event::Kind::FocusLost: return "focus off";
    case Event::Kind::Exposed:
    case Event::Kind::Restored:
    case Event::Kind::Quit: return {};
  }
  return {};
}

// Takes ownership of `inner`, which must exist already, because its clock and date are read during
// construction.
std::unique_ptr<Platform> make_recording(std::unique_ptr<Platform> inner, const std::string& path) {
  return std::make_unique<RecordingPlatform>(std::move(inner), path);
}

}  // namespace zephel::platform
