// The null audio device: renders on the caller's thread, paced by the
// engine's clock, and keeps the sound log in memory.
#include <algorithm>

#include "platform/audio.h"

namespace zephel::platform {

bool NullAudioDevice::start(AudioRender render, void* user, std::uint32_t now_ms, std::string&) {
  render_ = render;
  user_ = user;
  origin_ms_ = now_ms;
  done_ = 0;
  return true;
}

void NullAudioDevice::pump(std::uint32_t now_ms) {
  if (!render_) return;
  // Elapsed time survives the 32-bit wrap of the clock.
  std::uint64_t elapsed = static_cast<std::uint32_t>(now_ms - origin_ms_);
  std::uint64_t due = elapsed * kAudioRate / 1000;
  while (done_ < due) {
    int n = static_cast<int>(std::min<std::uint64_t>(due - done_, kSlice));
    render_(user_, slice_, n);
    if (capture_) captured_.insert(captured_.end(), slice_, slice_ + 2 * n);
    done_ += static_cast<std::uint64_t>(n);
  }
}

void NullAudioDevice::record(std::uint32_t ms, std::string_view line) {
  records_.push_back(std::to_string(ms) + " " + std::string(line));
}

std::unique_ptr<AudioDevice> make_audio_device(bool headless) {
  if (headless) return std::make_unique<NullAudioDevice>();
  return make_sdl_audio_device();
}

}  // namespace zephel::platform
