// The SDL audio device: a short buffer pulled on SDL's audio thread.
#include <SDL.h>

#include "platform/audio.h"

namespace zephel::platform {

namespace {

constexpr int kBufferFrames = 512;

// A nonzero `id_` means that a device is open and that this object holds one count of SDL's audio
// subsystem.
class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { stop(); }

  const char* name() const override { return "sdl"; }

  bool start(AudioRender render, void* user, std::uint32_t, std::string& error) override {
    // A second start closes the earlier device first, so inits and quits stay paired.
    stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    // Set before the device runs, because the callback reads both on SDL's thread.
    render_ = render;
    user_ = user;
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id_ == 0) {
      error = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    frames_ = have.samples;
    // SDL opens devices paused; the callback starts running here.
    SDL_PauseAudioDevice(id_, 0);
    return true;
  }

  void stop() override {
    if (id_ == 0) return;
    // Closing comes first: once it returns, the callback no longer runs and the caller may free
    // what `user_` points to. Clearing `id_` makes a repeated stop do nothing.
    SDL_CloseAudioDevice(id_);
    id_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool realtime() const override { return true; }
  void lock() override { if (id_ != 0) SDL_LockAudioDevice(id_); }
  void unlock() override { if (id_ != 0) SDL_UnlockAudioDevice(id_); }
  void pump(std::uint32_t) override {}
  int buffer_frames() const override { return frames_; }
  void record(std::uint32_t, std::string_view) override {}

 private:
  static void SDLCALL callback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    // `len` counts bytes and a stereo 16-bit frame takes 4, so 2048 bytes are 512 frames.
    d->render_(d->user_, reinterpret_cast<std::int16_t*>(stream), len / 4);
  }

  SDL_AudioDeviceID id_ = 0;
  AudioRender render_ = nullptr;
  void* user_ = nullptr;
  int frames_ = kBufferFrames;
};

}  // namespace

std::unique_ptr<AudioDevice> make_sdl_audio_device() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace zephel::platform
