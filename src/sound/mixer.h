// The mixer: a fixed table of voice slots summed into the device's buffer.
// Pull chain: a voice reads frames (a whole buffer, or a ring that the
// feeder fills from a stream), applies its volume and fade, the mixer sums
// and only the device's render call runs the mixer. Music ducking and the
// intro-to-loop switch run inside the mixer, at exact frames.
//
// Threads: the main thread owns every Voice (creates, changes under the
// device lock, frees); the device thread runs render() under the device
// lock; the feeder thread decodes streams into rings under feed_mutex_.
// Nothing on the device thread allocates, frees, locks or does I/O.
#pragma once

#include <array>
#include <atomic>
// <condition_variable> brings the clocks too; <chrono> itself does not
// compile under the engine's CP932 execution character set.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "sound/decode.h"

namespace zephel::sound {

// Slots: the 200 device channels, the 200 channels of the built-in Ogg
// playback library, and one slot each for the streamed music player, the
// wave player, MIDI, the CD and a movie's sound.
constexpr int kChannelCount = 200;
constexpr int kLibBase = 200;
constexpr int kMusicSlot = 400, kWaveSlot = 401, kMidiSlot = 402, kCdSlot = 403, kMovieSlot = 404,
              kSlotCount = 405;
constexpr int kIntroSlot = 198, kLoopSlot = 199;

// Hundredths of a decibel: 0 full volume, -10000 silent.
constexpr int kSilentCb = -10000;
inline int cb_from_attenuation(int a) { return a >= 100 ? kSilentCb : -25 * a; }
float gain_from_cb(int cb);
// A movie's volume follows the music attenuation; silent is one step short
// of the floor, as the movie's audio renderer takes it.
inline int movie_cb_from_attenuation(int a) { return a >= 100 ? -9999 : -25 * a; }

// Frames decoded ahead of the mixer for a stream (about 370 ms).
constexpr std::uint32_t kRingFrames = 16384;

// Single producer (feeder), single consumer (mixer) ring of stereo frames.
struct Ring {
  std::vector<std::int16_t> data;  // kRingFrames * 2, made with the voice
  std::atomic<std::uint64_t> written{0}, read{0};
  std::uint32_t space() const { return kRingFrames - static_cast<std::uint32_t>(written - read); }
};

struct Fade {
  bool active = false;
  int from_cb = 0, to_cb = 0;
  std::uint64_t total = 0, done = 0;  // frames
  bool close = false;                 // the voice closes at the end
};

struct Voice {
  std::uint32_t id = 0;  // set by install(); events name their voice by it
  std::string name;  // for the log
  std::unique_ptr<std::vector<std::int16_t>> pcm;
  std::unique_ptr<Stream> stream;  // owned by the feeder while fed
  Ring ring;
  std::atomic<bool> stream_done{false};
  std::atomic<bool> stream_loop{false};
  std::atomic<std::int64_t> loop_frame{0};  // where a loop starts again (the feeder reads it)
  std::int64_t length = 0;      // pcm frames

  // Changed by the main thread under the device lock and by the mixer.
  std::int64_t pos = 0;  // next pcm frame
  bool playing = false, loop = false, ended = false, closed = false;
  int volume_cb = 0;
  Fade fade;
  float gain = 1.0f;  // applied at the end of the last block
  bool gain_set = false;
  int start_offset = 0;  // frames of this block before it starts (loop switch)
  bool sounded = false;  // produced its first frame
  std::atomic<std::int64_t> first_sample_ns{0};  // steady clock, for latency figures
};

// What the mixer tells the main thread, with the frame it happened at.
struct MixEvent {
  enum Kind : std::uint8_t { Ended, LoopSwitch, MusicVolume, FadeClosed, FirstSample };
  Kind kind = Ended;
  std::int16_t slot = 0;
  std::int32_t value = 0;
  std::uint64_t frame = 0;
  std::uint32_t voice = 0;  // the voice's id (0: none)
};

// Music state the mixer reads and ducking changes (under the device lock).
struct MusicControl {
  bool duck = false;           // bgmdownmode
  bool movie = false;          // a movie's graph plays (ducking pauses)
  bool quitting = false;
  bool fading = false;         // a software fade runs (ducking pauses)
  int attenuation = 0;         // current music attenuation
  int base = 0;                // what ducking returns to
  bool library_music = false;  // the library plays the music...
  int library_channel = 199;   // ...on this library channel
  bool graph_music = false;    // the streamed music slot plays it
  bool voice_as_music = false; // an mv voice: its volume is not stored
  int loop_state = 0;          // loopbgm: 0 idle, 1 intro, 2 loop
  std::uint64_t last_duck_frame = 0;
};

class Mixer {
 public:
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Opens the device (headless: the null device); falls back to a null
  // device on the engine clock when the real one cannot be opened.
  void open(bool headless, std::uint32_t now_ms);
  bool is_open() const { return device_ != nullptr; }
  platform::AudioDevice& device() { return *device_; }
  // Renders what is due (null device) and returns the events since the last call.
  void sync(std::uint32_t now_ms, std::vector<MixEvent>& events);
  std::uint32_t ms_of(std::uint64_t frame) const;
  std::uint64_t frames() const { return frames_.load(); }

  // ---- voices (main thread)
  Voice* voice(int slot) const { return owned_[static_cast<std::size_t>(slot)].get(); }
  // Installs a new voice in the slot (replacing and freeing what was there).
  Voice* install(int slot, std::unique_ptr<Voice> v);
  void release(int slot);
  // Releases the slot only while it still holds that voice.
  void release_voice(int slot, std::uint32_t id);
  // Runs `f` with the render call excluded.
  template <typename F>
  void locked(F&& f) {
    platform::AudioLock lock(*device_);
    f();
  }
  MusicControl& music() { return music_; }  // under locked()
  // A device channel's attenuation (kept without a voice too); under locked().
  int& channel_attenuation(int c) { return channel_att_[static_cast<std::size_t>(c)]; }
  // Applies the music attenuation to whatever plays the music (mixer or
  // main thread, under the lock).
  void apply_music_attenuation(int a);

  // Decodes ahead for one voice (main thread before install, or the feeder).
  static void feed(Voice& v);

 private:
  static void render_entry(void* self, std::int16_t* out, int frames);
  void render(std::int16_t* out, int frames);
  void mix_block(float* acc, int frames, std::uint64_t now);
  int mix_voice(int slot, Voice& v, float* acc, int frames, std::uint64_t now);
  int read_frames(Voice& v, std::int16_t* dst, int want, bool& finished);
  // Moves the voice's fade on; returns the frames of the block until it ended.
  int advance_fade(Voice& v, int frames);
  void switch_to_loop(int offset, std::uint64_t now);
  void duck_step(std::uint64_t now);
  void post(MixEvent::Kind kind, int slot, int value, std::uint64_t frame, std::uint32_t voice = 0);
  void feeder_loop();

  std::unique_ptr<platform::AudioDevice> device_;
  bool realtime_ = false;
  std::uint32_t origin_ms_ = 0;
  std::array<std::unique_ptr<Voice>, kSlotCount> owned_;  // main thread
  std::array<Voice*, kSlotCount> slots_{};                // what render sees
  std::uint32_t next_id_ = 0;
  MusicControl music_;
  std::array<int, kChannelCount> channel_att_{};  // device channels' attenuations
  std::atomic<std::uint64_t> frames_{0};
  std::uint64_t next_tick_ = 0;  // frame of the next 5 ms pass
  std::uint64_t tick_index_ = 0;
  std::vector<float> acc_;
  std::vector<std::int16_t> scratch_;

  // Events: single producer (render), single consumer (main thread).
  static constexpr std::uint32_t kEventCapacity = 4096;
  std::array<MixEvent, kEventCapacity> events_{};
  std::atomic<std::uint64_t> ev_written_{0}, ev_read_{0};

  // The feeder thread (real-time devices only).
  std::mutex feed_mutex_;
  std::condition_variable feed_wake_;
  std::vector<Voice*> fed_;
  bool feeder_exit_ = false;
  std::thread feeder_;
};

}  // namespace zephel::sound
