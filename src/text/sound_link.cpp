// What the click wait asks of the sound folder: whether a voice still
// sounds, and the click sounds.
#include "core/engine.h"
#include "text/window.h"

namespace zephel::text {

bool voice_sounding(Engine& e) { return sound::voice_playing(e); }

void play_sound_effect(Engine& e, const std::string& file) { sound::play_system_sound(e, file, false); }

}  // namespace zephel::text
