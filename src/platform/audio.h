// The audio device and the WAV decoder: the only sound code that talks to SDL.
// The engine mixes its own channels; a device only pulls finished frames
// (44100 Hz, stereo, signed 16-bit, interleaved) from one render function.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::platform {

constexpr int kAudioRate = 44100;

// Fills `frames` stereo frames. A real-time device calls it on its own thread
// with the device lock held; the null device calls it from pump(). It must
// not allocate, free, wait for the main thread or do I/O.
using AudioRender = void (*)(void* user, std::int16_t* out, int frames);

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* name() const = 0;
  // Starts pulling from `render`; `now_ms` is the engine clock at this moment
  // (the null device renders from there on). False with `error` filled when
  // the device cannot be opened.
  virtual bool start(AudioRender render, void* user, std::uint32_t now_ms, std::string& error) = 0;
  virtual void stop() = 0;
  // True when the device pulls on a thread of its own, in real time.
  virtual bool realtime() const = 0;
  // While held, the render function does not run (main thread only; never
  // call pump() while holding it).
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // The null device renders every frame due by `now_ms` on the calling
  // thread; a real-time device does nothing.
  virtual void pump(std::uint32_t now_ms) = 0;
  // Frames per device buffer (the device's latency unit).
  virtual int buffer_frames() const = 0;
  // One line of the engine's sound log (plays, stops, volume changes, loop
  // switches) with the engine time it happened at. The null device keeps
  // them for tests; other devices drop them.
  virtual void record(std::uint32_t ms, std::string_view line) = 0;
};

// Holds the device lock for a scope.
class AudioLock {
 public:
  explicit AudioLock(AudioDevice& d) : d_(d) { d_.lock(); }
  ~AudioLock() { d_.unlock(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  AudioDevice& d_;
};

// The headless device: no sound leaves the process. Time is the engine's
// clock (virtual in headless runs); every frame due is rendered when pumped,
// so what a run plays is exact and repeatable.
class NullAudioDevice final : public AudioDevice {
 public:
  const char* name() const override { return "null"; }
  bool start(AudioRender render, void* user, std::uint32_t now_ms, std::string& error) override;
  void stop() override { render_ = nullptr; }
  bool realtime() const override { return false; }
  void lock() override {}
  void unlock() override {}
  void pump(std::uint32_t now_ms) override;
  int buffer_frames() const override { return kSlice; }
  void record(std::uint32_t ms, std::string_view line) override;

  const std::vector<std::string>& records() const { return records_; }
  // Keeps every rendered frame (tests that check the PCM itself).
  void set_capture(bool on) { capture_ = on; }
  const std::vector<std::int16_t>& captured() const { return captured_; }
  std::uint64_t frames_rendered() const { return done_; }

 private:
  static constexpr int kSlice = 512;
  AudioRender render_ = nullptr;
  void* user_ = nullptr;
  std::uint32_t origin_ms_ = 0;
  std::uint64_t done_ = 0;
  bool capture_ = false;
  std::vector<std::int16_t> captured_;
  std::vector<std::string> records_;
  std::int16_t slice_[kSlice * 2] = {};
};

// The SDL device (about 512 frames a buffer); SDL_AUDIODRIVER chooses the
// driver, "dummy" included.
std::unique_ptr<AudioDevice> make_sdl_audio_device();
// The device for a run: null when headless, else SDL.
std::unique_ptr<AudioDevice> make_audio_device(bool headless);

// A whole WAV file decoded (PCM, ADPCM, A-law, mu-law, float) and converted
// to stereo 16-bit at the file's own rate. Nothing for a file without a
// format or a data chunk, or one that the decoder refuses.
struct WavPcm {
  std::vector<std::int16_t> samples;  // interleaved stereo
  int rate = kAudioRate;
};
std::optional<WavPcm> decode_wav(std::string_view bytes);

}  // namespace zephel::platform
