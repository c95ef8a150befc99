// The headless backend: no window, a virtual clock that sleeping advances at
// once and work advances a little, scripted input, frames kept in memory and
// written on request.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <set>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless/input_script.h"
#include "platform/platform.h"
#include "platform/text_convert.h"

namespace zephel::platform {

namespace {

class HeadlessPlatform final : public Platform {
 public:
  HeadlessPlatform(const HeadlessOptions& options, std::vector<ScriptedEvent> events,
                   std::uint64_t clock_start, std::optional<std::uint32_t> seed, LocalTime date,
                   std::deque<std::uint32_t> recorded_seeds)
      : options_(options), pending_(events.begin(), events.end()), start_(clock_start),
        now_us_(clock_start * 1000), seed_(seed), recorded_seeds_(std::move(recorded_seeds)),
        date_(date) {
    for (ScriptedEvent& s : pending_) s.due_ms += start_;
  }
  ~HeadlessPlatform() override { write_held_frame(); }

  bool headless() const override { return true; }

  std::uint32_t ticks_ms() override { return static_cast<std::uint32_t>(now_ms()); }
  // A recorded session's seeds come first, in the order they were taken.
  std::uint32_t random_seed() override {
    if (!recorded_seeds_.empty()) {
      std::uint32_t s = recorded_seeds_.front();
      recorded_seeds_.pop_front();
      return s;
    }
    return seed_ ? *seed_ : ticks_ms();
  }
  LocalTime local_time() override { return advance_local_time(date_, now_ms() - start_); }

  SleepResult sleep_ms(std::uint32_t ms, WaitFor why) override {
    if (why == WaitFor::Input && pending_.empty() && ready_.empty()) {
      if (options_.auto_click_ms == 0) return SleepResult::InputExhausted;
      schedule_auto_click();
    }
    // A sleep wakes on a whole millisecond: work shorter than that since
    // the last tick is lost in it, so a game that waits keeps its timing.
    std::uint64_t now = now_ms(), until = now + ms;
    // Wake exactly when the next scripted event falls due.
    if (!pending_.empty() && pending_.front().due_ms > now && pending_.front().due_ms < until)
      until = pending_.front().due_ms;
    if (until > limit_ms()) return out_of_time();
    if (wall_limit_reached()) return SleepResult::TimeLimit;
    now_us_ = until * 1000;
    // A sampled frame is written once its interval is over, not only when
    // the next one is presented: a long wait keeps what it showed.
    if (frame_held_ && (now_ms() - start_) / options_.frame_every_ms != held_interval_) write_held_frame();
    return SleepResult::Slept;
  }

  bool open_window(const WindowSpec& desc) override {
    width_ = desc.width;
    height_ = desc.height;
    return true;
  }
  void resize_window(int w, int h) override { width_ = w; height_ = h; }
  void set_title(std::string_view) override {}
  void set_fullscreen(bool on) override { fullscreen_ = on; }
  bool fullscreen() const override { return fullscreen_; }
  void minimize() override {}
  void show_cursor(bool) override {}
  void warp_pointer(int x, int y) override { px_ = x; py_ = y; }
  void show_window() override {}
  void center_window() override {}
  void set_menu_bar(int) override {}
  void present_menu_bar(const PixelView&) override {}
  void set_pointer_image(const std::uint8_t*, int, int, int, int) override {}
  // A fixed desktop, larger than every screen size, so runs are the same
  // on every machine.
  void desktop_size(int& w, int& h) override { w = 1920; h = 1080; }
  int display_bits_per_pixel() override { return 32; }
  void system_message_box(std::string_view, std::string_view) override {}

  bool wants_every_frame() override { return !options_.dump_frames_dir.empty(); }

  void present(const PixelView& picture, const Rect&) override {
    if (options_.dump_frames_dir.empty()) return;
    if (options_.frame_every_ms == 0) return write_frame(picture);
    // Sampling: the frame is held until a later interval begins, so that
    // each interval gives the last picture it showed.
    std::uint64_t interval = (now_ms() - start_) / options_.frame_every_ms;
    if (frame_held_ && interval != held_interval_) write_held_frame();
    held_bits_.assign(picture.bits, picture.bits + std::size_t(picture.stride) * picture.height);
    held_view_ = {held_bits_.data(), picture.width, picture.height, picture.stride};
    held_interval_ = interval;
    frame_held_ = true;
  }

  bool poll_event(Event& out) override {
    while (!pending_.empty() && pending_.front().due_ms <= now_ms()) {
      ScriptedEvent s = std::move(pending_.front());
      pending_.pop_front();
      if (s.uses_pointer) { s.event.x = px_; s.event.y = py_; }
      ready_.push_back(std::move(s.event));
    }
    if (ready_.empty()) return false;
    out = std::move(ready_.front());
    ready_.pop_front();
    switch (out.kind) {
      case Event::Kind::MouseMove: px_ = out.x; py_ = out.y; break;
      case Event::Kind::KeyDown: held_.insert(out.key); break;
      case Event::Kind::KeyUp: held_.erase(out.key); break;
      case Event::Kind::MouseDown: held_.insert(button_key(out.button)); break;
      case Event::Kind::MouseUp: held_.erase(button_key(out.button)); break;
      case Event::Kind::FocusLost: focus_ = false; break;
      case Event::Kind::FocusGained: focus_ = true; break;
      default: break;
    }
    out.ctrl = held_.count(vk::kControl) > 0;
    out.shift = held_.count(vk::kShift) > 0;
    out.alt = held_.count(vk::kMenu) > 0;
    if (out.kind == Event::Kind::KeyDown) type_character(out);
    return true;
  }

  // Once --auto-click has begun the file's events are all used up.
  bool scripted_input_left() override {
    return !auto_clicking_ && (!pending_.empty() || !ready_.empty());
  }

  bool key_down(int vk) override { return held_.count(vk) > 0; }
  bool has_focus() override { return focus_; }
  void pointer(int& x, int& y) override { x = px_; y = py_; }

  void debug_window_show(bool on) override { debug_open_ = on; shown_.clear(); }
  void debug_window_text(std::string_view utf8) override {
    // Print only what is new, so the trace reads as a log.
    std::string_view fresh = utf8;
    if (utf8.substr(0, shown_.size()) == shown_) fresh = utf8.substr(shown_.size());
    std::fprintf(stderr, "%.*s\n", static_cast<int>(fresh.size()), fresh.data());
    shown_ = std::string(utf8);
  }
  bool debug_window_open() override { return debug_open_; }
  bool debug_window_step_checked() override { return false; }

  std::string to_utf8(std::string_view s) override { return cp932_to_utf8(s); }
  std::string from_utf8(std::string_view s) override { return utf8_to_cp932(s); }

 protected:
  bool take_work() override {
    now_us_ += work_us_;
    work_us_ = 0;
    if (now_us_ <= limit_ms() * 1000) return wall_limit_reached();
    out_of_time();
    return true;
  }

 private:
  std::uint64_t now_ms() const { return now_us_ / 1000; }
  std::uint64_t limit_ms() const { return start_ + options_.max_ms; }

  // The clock stops at the limit, where the run ends.
  SleepResult out_of_time() {
    now_us_ = limit_ms() * 1000;
    report_limit("--max-ms", options_.max_ms, "virtual");
    return SleepResult::TimeLimit;
  }

  void write_frame(const PixelView& picture) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", frame_++);
    write_png(options_.dump_frames_dir + name, picture);
  }

  void write_held_frame() {
    if (!frame_held_) return;
    frame_held_ = false;
    write_frame(held_view_);
  }

  // The mouse buttons are keys to key_down(), as on Windows.
  static int button_key(int button) {
    return button == Event::kRight ? vk::kRButton : button == Event::kMiddle ? vk::kMButton : vk::kLButton;
  }

  // A printable key types its character, as a keyboard does: the text
  // event comes right after the key.
  void type_character(const Event& key) {
    char c = typed_character(key.key, key.shift, key.ctrl, key.alt);
    if (c == 0) return;
    Event t;
    t.kind = Event::Kind::Text;
    t.text = std::string(1, c);
    t.shift = key.shift;
    ready_.push_front(std::move(t));
  }

  void schedule_auto_click() {
    auto_clicking_ = true;
    std::uint64_t due = now_ms() + options_.auto_click_ms;
    for (Event::Kind k : {Event::Kind::MouseDown, Event::Kind::MouseUp}) {
      Event e;
      e.kind = k;
      e.button = Event::kLeft;
      pending_.push_back(ScriptedEvent{due, e, true});
    }
  }

  HeadlessOptions options_;
  std::deque<ScriptedEvent> pending_;  // not yet due, in order
  std::deque<Event> ready_;            // due, not yet taken
  std::uint64_t start_ = 0;            // the clock's first value, ms
  std::uint64_t now_us_ = 0;           // the clock, in microseconds
  std::optional<std::uint32_t> seed_;  // ZEPHEL_HEADLESS_SEED
  std::deque<std::uint32_t> recorded_seeds_;  // `seed N` lines of the input
  LocalTime date_;                     // the local time at the clock's start
  int width_ = 640, height_ = 480;
  int px_ = 0, py_ = 0;
  bool fullscreen_ = false;
  std::set<int> held_;
  bool focus_ = true;  // `focus off` in the input gives the focus to another program
  int frame_ = 0;
  // --frame-every: the last frame of the current interval, not yet written.
  bool frame_held_ = false;
  std::uint64_t held_interval_ = 0;
  std::vector<std::uint8_t> held_bits_;
  PixelView held_view_;
  bool debug_open_ = false;
  bool auto_clicking_ = false;
  std::string shown_;
};

// A whole number 0 to 4294967295 from the environment; nothing when the
// variable is not set, and a line on standard error when it is no such
// number.
std::optional<std::uint32_t> env_u32(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  std::uint32_t n = 0;
  auto r = std::from_chars(v, v + std::strlen(v), n);
  if (r.ec == std::errc() && *r.ptr == '\0' && r.ptr != v) return n;
  std::fprintf(stderr, "zephel: %s=%s is not a number from 0 to 4294967295; ignored\n", name, v);
  return std::nullopt;
}

// ZEPHEL_HEADLESS_CLOCK_START=N starts the virtual clock at N, so a test can
// run a game across the 32-bit wrap of the millisecond timer. Input times
// and --max-ms count from there.
std::uint64_t clock_start() { return env_u32("ZEPHEL_HEADLESS_CLOCK_START").value_or(0); }

// ZEPHEL_HEADLESS_DATE=YYYY-MM-DD[ HH:MM:SS] is the local time when the
// virtual clock starts; "now" takes the real local time instead.
LocalTime headless_date() {
  LocalTime t;
  const char* v = std::getenv("ZEPHEL_HEADLESS_DATE");
  if (!v) return t;
  if (std::string_view(v) == "now") return system_local_time();
  if (!parse_local_time(v, t))
    std::fprintf(stderr, "zephel: ZEPHEL_HEADLESS_DATE=%s is not YYYY-MM-DD HH:MM:SS; ignored\n", v);
  return t;
}

}  // namespace

std::unique_ptr<Platform> make_headless(const HeadlessOptions& options, std::string& error) {
  std::vector<ScriptedEvent> events;
  InputSettings recorded;
  if (!options.input_file.empty()) {
    auto text = read_user_file(options.input_file);
    if (!text) {
      error = "cannot read input file " + options.input_file;
      return nullptr;
    }
    if (!parse_input_script(*text, events, error, &recorded)) return nullptr;
  }
  if (!options.dump_frames_dir.empty() && !make_directories(options.dump_frames_dir)) {
    error = "cannot create frame directory " + options.dump_frames_dir;
    return nullptr;
  }
  // A recorded session's moment wins over the environment's: it is what
  // the session saw.
  LocalTime date = recorded.date ? *recorded.date : headless_date();
  return std::make_unique<HeadlessPlatform>(options, std::move(events), clock_start(),
                                            env_u32("ZEPHEL_HEADLESS_SEED"), date,
                                            std::move(recorded.seeds));
}

}  // namespace zephel::platform
