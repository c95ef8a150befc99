#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zephel::sound {

namespace {

constexpr int kMaxBlock = 4096;       // frames mixed at a time
constexpr std::uint32_t kFeedMin = 1024;  // the feeder decodes at least this much at once

}  // namespace

float gain_from_cb(int cb) {
  if (cb <= kSilentCb) return 0.0f;
  if (cb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, cb / 2000.0));
}

Mixer::Mixer() : acc_(kMaxBlock * 2), scratch_(kMaxBlock * 2) {}

Mixer::~Mixer() {
  if (feeder_.joinable()) {
    {
      std::lock_guard<std::mutex> g(feed_mutex_);
      feeder_exit_ = true;
    }
    feed_wake_.notify_all();
    feeder_.join();
  }
  if (device_) device_->stop();
}

void Mixer::open(bool headless, std::uint32_t now_ms) {
  if (device_) return;
  origin_ms_ = now_ms;
  device_ = platform::make_audio_device(headless);
  std::string error;
  if (!device_->start(&Mixer::render_entry, this, now_ms, error)) {
    // No sound card: the game still runs, its sounds timed by the clock.
    device_ = std::make_unique<platform::NullAudioDevice>();
    device_->start(&Mixer::render_entry, this, now_ms, error);
  }
  realtime_ = device_->realtime();
  if (realtime_) feeder_ = std::thread([this] { feeder_loop(); });
}

std::uint32_t Mixer::ms_of(std::uint64_t frame) const {
  return origin_ms_ + static_cast<std::uint32_t>(frame * 1000 / kRate);
}

void Mixer::sync(std::uint32_t now_ms, std::vector<MixEvent>& events) {
  if (!device_) return;
  device_->pump(now_ms);
  std::uint64_t w = ev_written_.load(std::memory_order_acquire);
  std::uint64_t r = ev_read_.load(std::memory_order_relaxed);
  for (; r < w; ++r) events.push_back(events_[r % kEventCapacity]);
  ev_read_.store(r, std::memory_order_release);
}

void Mixer::post(MixEvent::Kind kind, int slot, int value, std::uint64_t frame, std::uint32_t voice) {
  std::uint64_t w = ev_written_.load(std::memory_order_relaxed);
  if (w - ev_read_.load(std::memory_order_acquire) >= kEventCapacity) return;  // full: dropped
  events_[w % kEventCapacity] = MixEvent{kind, static_cast<std::int16_t>(slot), value, frame, voice};
  ev_written_.store(w + 1, std::memory_order_release);
}

// ---- voices

Voice* Mixer::install(int slot, std::unique_ptr<Voice> v) {
  release(slot);
  Voice* raw = v.get();
  raw->id = ++next_id_;
  if (raw->stream) {
    raw->ring.data.assign(kRingFrames * 2, 0);
    feed(*raw);  // the first frames are ready before it can start
    if (realtime_) {
      std::lock_guard<std::mutex> g(feed_mutex_);
      fed_.push_back(raw);
    }
    feed_wake_.notify_all();
  }
  owned_[static_cast<std::size_t>(slot)] = std::move(v);
  locked([&] { slots_[static_cast<std::size_t>(slot)] = raw; });
  return raw;
}

void Mixer::release(int slot) {
  auto& own = owned_[static_cast<std::size_t>(slot)];
  if (!own) return;
  locked([&] { slots_[static_cast<std::size_t>(slot)] = nullptr; });
  if (own->stream && realtime_) {
    std::lock_guard<std::mutex> g(feed_mutex_);
    std::erase(fed_, own.get());
  }
  own.reset();  // freed here, on the main thread
}

void Mixer::release_voice(int slot, std::uint32_t id) {
  Voice* v = voice(slot);
  if (v && v->id == id) release(slot);
}

// Each pass of the loop writes frames into the ring, or restarts the loop
// of a stream that has written frames since its last restart, or ends the
// stream: it stops when the ring is full or the stream has ended, however
// the decoder behaves.
void Mixer::feed(Voice& v) {
  if (!v.stream || v.stream_done.load(std::memory_order_relaxed)) return;
  bool wrote_since_restart = true;
  for (;;) {
    std::uint64_t w = v.ring.written.load(std::memory_order_relaxed);
    std::uint32_t space = kRingFrames - static_cast<std::uint32_t>(w - v.ring.read.load(std::memory_order_acquire));
    if (space < kFeedMin) return;
    std::uint32_t at = static_cast<std::uint32_t>(w % kRingFrames);
    int n = static_cast<int>(std::min({space, kRingFrames - at, std::uint32_t{4096}}));
    int got = std::clamp(v.stream->read(v.ring.data.data() + at * 2, n), 0, n);
    if (got > 0) {
      v.ring.written.store(w + static_cast<std::uint64_t>(got), std::memory_order_release);
      wrote_since_restart = true;
      continue;
    }
    // The end: a loop goes back to its start once; a loop with nothing in
    // it (or one that cannot go back) ends.
    if (v.stream_loop.load(std::memory_order_relaxed) && wrote_since_restart &&
        v.stream->seek(v.loop_frame.load(std::memory_order_relaxed))) {
      wrote_since_restart = false;
      continue;
    }
    v.stream_done.store(true, std::memory_order_release);
    return;
  }
}

void Mixer::feeder_loop() {
  std::unique_lock<std::mutex> lock(feed_mutex_);
  while (!feeder_exit_) {
    for (Voice* v : fed_) feed(*v);
    feed_wake_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

// ---- rendering (device thread)

void Mixer::render_entry(void* self, std::int16_t* out, int frames) {
  static_cast<Mixer*>(self)->render(out, frames);
}

void Mixer::render(std::int16_t* out, int frames) {
  while (frames > 0) {
    int n = std::min(frames, kMaxBlock);
    // A loop waiting for its intro to end is put in its slot by mix_block.
    bool any = music_.loop_state == 1;
    for (Voice* v : slots_) {
      if (!v) continue;
      any = true;
      if (!realtime_) feed(*v);  // the null device runs here on the main thread: decode in step
    }
    if (any) std::fill(acc_.begin(), acc_.begin() + 2 * n, 0.0f);
    std::uint64_t base = frames_.load(std::memory_order_relaxed);
    int done = 0;
    while (done < n) {
      std::uint64_t now = base + static_cast<std::uint64_t>(done);
      if (now >= next_tick_) {  // the 5 ms pass of the sound thread
        duck_step(now);
        ++tick_index_;
        next_tick_ = tick_index_ * 441 / 2;
      }
      int piece = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n - done), next_tick_ - now));
      if (any) mix_block(acc_.data() + 2 * done, piece, now);
      done += piece;
    }
    // Nothing in a slot: silence, without mixing (a script's loop that
    // never waits moves the headless clock, and with it this, a long way).
    if (!any) std::fill(out, out + 2 * n, std::int16_t{0});
    for (int i = 0; any && i < 2 * n; ++i)
      out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(acc_[static_cast<std::size_t>(i)], -32768.0f, 32767.0f)));
    frames_.store(base + static_cast<std::uint64_t>(n), std::memory_order_relaxed);
    out += 2 * n;
    frames -= n;
  }
}

void Mixer::mix_block(float* acc, int frames, std::uint64_t now) {
  int intro_frames = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (slot == kLoopSlot && music_.loop_state == 1) {
      // The intro has ended (or never began): the loop takes over at the
      // next frame, inside this block, so there is no gap.
      Voice* intro = slots_[kIntroSlot];
      if (!intro || !intro->playing || intro->loop || intro->ended) switch_to_loop(intro_frames, now);
    }
    Voice* v = slots_[static_cast<std::size_t>(slot)];
    if (!v || !v->playing) continue;
    int m = mix_voice(slot, *v, acc, frames, now);
    if (slot == kIntroSlot) intro_frames = m;
  }
}

// Mixes one voice into the block; returns the frames it covered (its start
// offset included).
int Mixer::mix_voice(int slot, Voice& v, float* acc, int frames, std::uint64_t now) {
  int off = std::min(v.start_offset, frames);
  v.start_offset -= off;
  int want = frames - off;
  if (want <= 0) return frames;
  bool finished = false;
  int got = read_frames(v, scratch_.data(), want, finished);
  int fade_end = want;  // where in this block a closing fade reached its end
  if (v.fade.active) fade_end = advance_fade(v, want);
  float target = gain_from_cb(v.volume_cb);
  float g0 = v.gain_set ? v.gain : target;
  float step = (target - g0) / static_cast<float>(want);
  float* dst = acc + 2 * off;
  const std::int16_t* src = scratch_.data();
  for (int i = 0; i < got; ++i) {
    float g = g0 + step * static_cast<float>(i + 1);
    dst[2 * i] += static_cast<float>(src[2 * i]) * g;
    dst[2 * i + 1] += static_cast<float>(src[2 * i + 1]) * g;
  }
  v.gain = target;
  v.gain_set = true;
  if (got > 0 && !v.sounded) {
    v.sounded = true;
    v.first_sample_ns.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    post(MixEvent::FirstSample, slot, 0, now + static_cast<std::uint64_t>(off), v.id);
  }
  if (v.closed) {  // a fade that closes the voice has reached its end
    v.playing = false;
    v.ended = true;
    post(MixEvent::FadeClosed, slot, 0, now + static_cast<std::uint64_t>(off + fade_end), v.id);
  } else if (finished) {
    v.playing = false;
    v.ended = true;
    post(MixEvent::Ended, slot, 0, now + static_cast<std::uint64_t>(off + got), v.id);
  }
  return off + got;
}

int Mixer::read_frames(Voice& v, std::int16_t* dst, int want, bool& finished) {
  int got = 0;
  if (v.pcm) {
    const std::int16_t* src = v.pcm->data();
    while (got < want) {
      if (v.pos >= v.length) {
        if (!v.loop || v.length == 0) { finished = true; break; }
        std::int64_t from = v.loop_frame.load(std::memory_order_relaxed);
        v.pos = from < v.length ? std::max<std::int64_t>(from, 0) : 0;
      }
      int n = static_cast<int>(std::min<std::int64_t>(want - got, v.length - v.pos));
      std::memcpy(dst + 2 * got, src + 2 * v.pos, static_cast<std::size_t>(n) * 4);
      v.pos += n;
      got += n;
    }
    return got;
  }
  if (!v.stream) { finished = true; return 0; }
  // Read the end flag before the count: once it is set the count is final.
  bool done = v.stream_done.load(std::memory_order_acquire);
  std::uint64_t w = v.ring.written.load(std::memory_order_acquire);
  std::uint64_t r = v.ring.read.load(std::memory_order_relaxed);
  int n = static_cast<int>(std::min<std::uint64_t>(w - r, static_cast<std::uint64_t>(want)));
  const std::int16_t* ring = v.ring.data.data();
  while (got < n) {
    std::uint32_t at = static_cast<std::uint32_t>((r + static_cast<std::uint64_t>(got)) % kRingFrames);
    int k = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(n - got), kRingFrames - at));
    std::memcpy(dst + 2 * got, ring + 2 * at, static_cast<std::size_t>(k) * 4);
    got += k;
  }
  v.ring.read.store(r + static_cast<std::uint64_t>(got), std::memory_order_release);
  if (got < want) {
    if (done) finished = true;
    else std::memset(dst + 2 * got, 0, static_cast<std::size_t>(want - got) * 4);  // late: silence, not an end
  }
  return got;
}

int Mixer::advance_fade(Voice& v, int frames) {
  Fade& f = v.fade;
  std::uint64_t before = f.done;
  f.done += static_cast<std::uint64_t>(frames);
  if (f.done >= f.total) {
    v.volume_cb = f.to_cb;
    f.active = false;
    if (f.close) v.closed = true;
    return static_cast<int>(f.total - before);
  }
  v.volume_cb = f.from_cb + static_cast<int>(static_cast<std::int64_t>(f.to_cb - f.from_cb) *
                                             static_cast<std::int64_t>(f.done) / static_cast<std::int64_t>(f.total));
  return frames;
}

void Mixer::switch_to_loop(int offset, std::uint64_t now) {
  music_.loop_state = 2;
  Voice* loop = slots_[kLoopSlot];
  if (loop) {
    loop->playing = true;
    loop->loop = true;
    loop->stream_loop.store(true, std::memory_order_relaxed);
    loop->ended = false;
    loop->start_offset = offset;
  }
  Voice* intro = slots_[kIntroSlot];
  post(MixEvent::LoopSwitch, kLoopSlot, 0, now + static_cast<std::uint64_t>(offset), intro ? intro->id : 0);
}

// Ducking: music sinks by 2 points every 8 ms or more while a voice plays on
// channel 0, down to half its base level, and climbs back when it ends.
void Mixer::duck_step(std::uint64_t now) {
  MusicControl& m = music_;
  if (!m.duck || m.movie || m.quitting || m.fading) return;
  Voice* c0 = slots_[0];
  bool sounding = c0 && c0->playing && !c0->loop && !c0->ended;
  bool due = (now - m.last_duck_frame) * 1000 > std::uint64_t{8} * kRate;
  int level = 100 - m.attenuation, base_level = 100 - m.base;
  int a = m.attenuation;
  if (sounding) {
    if (!(level > base_level / 2 && due)) return;
    a += 2;
    if (100 - a < base_level / 4) a = 100 - base_level / 2;
  } else {
    if (!(m.attenuation != m.base && due)) return;
    a = std::max(a - 2, m.base);
  }
  m.attenuation = a;
  m.last_duck_frame = now;
  apply_music_attenuation(a);
  post(MixEvent::MusicVolume, -1, a, now);
}

void Mixer::apply_music_attenuation(int a) {
  int cb = cb_from_attenuation(a);
  auto set = [cb](Voice* v) {
    if (!v) return;
    v->volume_cb = cb;
    if (v->fade.active && !v->fade.close) v->fade.active = false;
  };
  if (Voice* movie = slots_[kMovieSlot]) movie->volume_cb = movie_cb_from_attenuation(a);
  if (music_.library_music) {
    set(slots_[static_cast<std::size_t>(kLibBase + music_.library_channel)]);
    return;
  }
  channel_att_[kIntroSlot] = channel_att_[kLoopSlot] = a;
  set(slots_[kIntroSlot]);
  set(slots_[kLoopSlot]);
  if (music_.graph_music) set(slots_[kMusicSlot]);
}

}  // namespace zephel::sound
