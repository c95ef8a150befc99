// Sound channels, voices and music.
#pragma once

#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::sound {

// Which Ogg support library the game ships (the engine decodes Ogg itself;
// the mode decides how channels and the music slot are driven).
enum class OggLibrary { None, Full, Basic, Decoder };

struct SoundState {
  int voices_started = 0;

  // Settings of the window menu, its volume dialog and the define block.
  bool sound_on = true;        // menu: volume on / off
  bool cd_audio_on = true;     // menu: CD-DA on / off
  int voice_att = 0, se_att = 0, music_att = 0;  // 0 loudest .. 100 silent
  int music_base_att = 0;      // the music level ducking returns to
  bool delbgmvol = false;      // the volume dialog has no music slider
  std::string cd_drive;        // root of the CD drive; empty: the default device
  bool quiet_missing_voices = false;  // nodv
  bool wave_demo = false;      // mode_wave_demo: waves play while skipping
  OggLibrary ogg_library = OggLibrary::None;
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
