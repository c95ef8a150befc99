// What the click wait asks of the sound folder: whether a voice still
// sounds, and the click sounds. Until the sound folder offers them, no voice
// is ever sounding and click sounds are silent.
#include "core/engine.h"
#include "text/window.h"

namespace zephel::text {

bool voice_sounding(Engine&) { return false; }

void play_sound_effect(Engine&, const std::string&) {}

}  // namespace zephel::text
