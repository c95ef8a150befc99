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

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::sound
