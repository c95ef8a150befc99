// The movie player: opening a movie from a loose file or an archive entry,
// laying its frames over the window, its sound in the mixer, waiting for
// its end, looping and stopping.
#include "sound/movie.h"

#include <algorithm>
#include <cstring>

#include "archive/lookup.h"
#include "core/engine.h"
#include "graphics/effect_kernels.h"
#include "sound/avi_file.h"
#include "sound/backend.h"

namespace zephel::sound {

namespace {

// A resource opened for the decoder; each decoder gets its own.
class ResourceSource final : public platform::MovieSource {
 public:
  explicit ResourceSource(archive::ResourceStream s) : s_(std::move(s)) {}
  std::size_t read(void* dst, std::size_t n) override { return s_.read(dst, n); }
  bool seek(std::uint64_t pos) override { return s_.seek(pos); }
  std::uint64_t size() const override { return s_.size(); }

 private:
  archive::ResourceStream s_;
};

// Loose files and ZP2/ZPA entries are read in place; an entry that only
// the archive runner's archive holds is read into memory.
std::unique_ptr<platform::MovieSource> open_source(Engine& e, const std::string& name) {
  if (auto s = archive::open_resource(e, name)) return std::make_unique<ResourceSource>(std::move(*s));
  if (auto bytes = archive::read_extractable(e, name))
    return std::make_unique<ResourceSource>(archive::ResourceStream::from_bytes(std::move(*bytes)));
  return nullptr;
}

// The movie's sound as a mixer stream.
class MovieSound final : public SourceDecoder {
 public:
  explicit MovieSound(std::unique_ptr<platform::MovieAudio> a) : a_(std::move(a)) {}
  int rate() const override { return kRate; }
  int channels() const override { return 2; }
  int read(std::int16_t* out, int frames) override { return a_->read(out, frames); }
  bool seek(std::int64_t) override { return false; }  // a loop opens the movie again

 private:
  std::unique_ptr<platform::MovieAudio> a_;
};

std::uint32_t start_sound(Engine& e, const std::string& name) {
  auto source = open_source(e, name);
  if (!source) return 0;
  auto audio = platform::open_movie_audio(std::move(source));
  if (!audio) return 0;
  auto v = std::make_unique<Voice>();
  v->name = name;
  v->stream = std::make_unique<Stream>(std::make_unique<MovieSound>(std::move(audio)));
  Backend& b = backend(e);
  sync(e);
  Voice* raw = b.mixer.install(kMovieSlot, std::move(v));
  int cb = movie_cb_from_attenuation(e.sound.music_att);
  b.mixer.locked([&] {
    raw->volume_cb = cb;
    raw->playing = true;
  });
  log_event(e, "play movie " + name);
  return raw->id;
}

void stop_sound(Engine& e) {
  Backend* b = existing_backend(e);
  if (!b || !b->mixer.voice(kMovieSlot)) return;
  sync(e);
  b->mixer.release(kMovieSlot);
  log_event(e, "stop movie");
}

// The inclusive screen rectangle the video covers; false when none of it
// is on the screen.
bool movie_rect(const Engine& e, const platform::MovieFrame& f, graphics::ClipRect& r) {
  const MovieState& m = e.sound.movie;
  r = {m.x, m.y, m.x + f.width - 1, m.y + f.height - 1};
  return graphics::cut_to_screen(e, r);
}

// Copies the frame into the window buffer where the movie lies.
void draw_frame(Engine& e, const platform::MovieFrame& f, const graphics::ClipRect& r) {
  graphics::DibSurface& w = e.graphics.window_buffer;
  const MovieState& m = e.sound.movie;
  const auto bytes = static_cast<std::size_t>(r.right - r.left + 1) * 3;
  for (int y = r.top; y <= r.bottom; ++y) {
    const int fy = y - m.y;  // row of the frame, from its top
    const std::uint8_t* src = f.bits.data() + static_cast<std::size_t>(f.height - 1 - fy) * f.stride +
                              static_cast<std::size_t>(r.left - m.x) * 3;
    std::memcpy(w.row(y) + static_cast<std::size_t>(r.left) * 3, src, bytes);
  }
}

bool overlaps(const platform::Rect& a, const graphics::ClipRect& b) {
  return a.x <= b.right && b.left < a.x + a.w && a.y <= b.bottom && b.top < a.y + a.h;
}

// Called by every present: the frame due now goes over the window, and a
// frame already shown goes back over whatever was just copied onto it.
void overlay(Engine& e) {
  MovieState& m = e.sound.movie;
  if (!m.playback || !m.playback->video || !e.graphics.window_buffer.valid()) return;
  if (m.width <= 0 || m.height <= 0) return;  // a video area of no size shows nothing
  bool fresh = false;
  const platform::MovieFrame* f =
      m.playback->video->frame_at(static_cast<std::int64_t>(e.platform.ticks_ms() - m.start_ms), fresh);
  graphics::ClipRect r;
  if (!f || !movie_rect(e, *f, r)) return;
  if (!fresh && !(e.graphics.damaged && overlaps(e.graphics.damage, r))) return;
  draw_frame(e, *f, r);
  graphics::damage_window(e, r);
}

// The window shows the display surface again where the movie lay.
void restore_window(Engine& e, const MovieState& m) {
  graphics::ClipRect r{m.x, m.y, m.x + std::max(m.width, 1) - 1, m.y + std::max(m.height, 1) - 1};
  const graphics::DibSurface& d = e.graphics.display;
  if (!d.valid() || d.width != e.graphics.window_buffer.width || d.height != e.graphics.window_buffer.height) return;
  graphics::copy_to_window(e, d, r);
  graphics::present(e);
}

bool sound_over(Engine& e) {
  const MoviePlayback& p = *e.sound.movie.playback;
  if (p.audio_voice == 0) return true;
  Backend* b = existing_backend(e);
  Voice* v = b ? b->mixer.voice(kMovieSlot) : nullptr;
  if (!v || v->id != p.audio_voice) return true;
  bool ended = false;
  b->mixer.locked([&] { ended = v->ended || !v->playing; });
  return ended;
}

void close_playback(Engine& e) {
  stop_sound(e);
  e.graphics.screen.overlay = nullptr;
  e.sound.movie.playback.reset();
}

}  // namespace

bool movie_found(Engine& e, const std::string& name) {
  if (name.empty()) return false;
  return archive::open_resource(e, name).has_value() || archive::read_extractable(e, name).has_value();
}

bool start_movie(Engine& e, std::string& error) {
  MovieState& m = e.sound.movie;
  close_playback(e);
  auto source = open_source(e, m.name);
  if (!source) return error = "the file cannot be read", false;
  const int w = std::clamp(m.width, 1, platform::kMaxMovieSide), h = std::clamp(m.height, 1, platform::kMaxMovieSide);
  auto video = platform::open_movie_video(std::move(source), w, h, !e.platform.headless(), error);
  if (!video) return false;
  m.playback = std::make_unique<MoviePlayback>();
  m.playback->video = std::move(video);
  m.start_ms = e.platform.ticks_ms();
  m.playback->audio_voice = start_sound(e, m.name);
  e.graphics.screen.overlay = &overlay;
  overlay(e);  // frame 0 goes up with the next present
  return true;
}

bool movie_over(Engine& e) {
  MovieState& m = e.sound.movie;
  if (!m.playback) return true;
  sync(e);
  const auto t = static_cast<std::int64_t>(e.platform.ticks_ms() - m.start_ms);
  return m.playback->video->ended_at(t) && sound_over(e);
}

MovieEnd wait_for_movie(Engine& e, bool click_stop, bool interruptible) {
  for (;;) {
    if (interaction::pump_one_message(e) == interaction::Pump::Idle) interaction::idle(e, 5, false);
    if (click_stop && e.input.left_click) return MovieEnd::Clicked;
    if (interruptible && interaction::wait_interrupted(e)) return MovieEnd::Interrupted;
    if (movie_over(e)) return MovieEnd::Finished;
  }
}

void stop_movie(Engine& e) {
  MovieState& m = e.sound.movie;
  bool was_shown = m.shown || m.playback;
  close_playback(e);
  if (m.graph) set_movie_playing(e, false);
  m.graph = m.shown = m.background = m.loop = false;
  if (was_shown) restore_window(e, m);
}

void movie_timer_tick(Engine& e) {
  MovieState& m = e.sound.movie;
  if (!m.background || !m.loop || !m.playback || !movie_over(e)) return;
  std::string error;
  if (!start_movie(e, error)) stop_movie(e);
}

void close_avi_capture(Engine& e) {
  if (!e.sound.avi) return;
  e.sound.avi->close();
  e.sound.avi.reset();
  e.files.invalidate();  // the file is new to the directory listings
}

}  // namespace zephel::sound
