#include "sound/sound.h"

#include <cstdio>
#include <string>

#include "core/engine.h"

namespace zephel::sound {

void play_voice_word(Engine& e, VoiceWord kind, std::string_view name) {
  // Until the mixer exists the voice is only noted.
  static const char* const kSuffix[] = {".wav", ".wav", ".mp3"};
  std::string file = "voice\\" + std::string(name) + kSuffix[static_cast<int>(kind)];
  ++e.sound.voices_started;
  if (e.options.audio_log.empty()) return;
  if (std::FILE* f = std::fopen(e.options.audio_log.c_str(), "a")) {
    std::fprintf(f, "%u voice %s\n", e.platform.ticks_ms(), file.c_str());
    std::fclose(f);
  }
}

void stop_all_now(Engine&) {}

}  // namespace zephel::sound
