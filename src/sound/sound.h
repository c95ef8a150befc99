// Sound channels, voices and music.
#pragma once

#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::sound {

struct SoundState {
  int voices_started = 0;
};

enum class VoiceWord { Wave, Channel0, Music };

// The `v`, `dv` and `mv` words of the dispatcher.
void play_voice_word(Engine& e, VoiceWord kind, std::string_view name);
// Stops every sound at once (error reports, shutdown).
void stop_all_now(Engine& e);

}  // namespace zephel::sound
