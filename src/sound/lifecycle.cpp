#include "core/engine.h"
#include "sound/backend.h"

namespace zephel::sound {

namespace {

// The game's Ogg support files, looked for once per process in this order.
void detect_library(Engine& e) {
  if (e.sound.library_detected) return;
  e.sound.library_detected = true;
  if (e.files.exists("dll\\zpogg2.dll") || e.files.exists("zpogg2.dll")) {
    e.sound.library = LibraryMode::Full;
    e.sound.music.channel = 199;
  } else if (e.files.exists("zpogg.dll")) {
    e.sound.library = LibraryMode::Basic;
  } else {
    e.sound.library = LibraryMode::Decoder;  // oggdec.dll or nothing
  }
  e.sound.channels.library = {};
}

}  // namespace

void init(Engine& e) {
  detect_library(e);
  stop_movie(e);
  close_avi_capture(e);
  stop_all(e, true);
  SoundState& s = e.sound;
  s.voice_att = s.se_att = s.music_att = s.music_base_att = 0;
  s.duck_music = s.music_ducked = false;
  s.quiet_voices = s.wave_demo = s.delbgmvol = false;
  s.music.fade_in_ms = s.music.fade_out_ms = 0;
  s.cd.fade_out_ms = 0;
  s.cd.restore_volume = -1;
  if (existing_backend(e)) {
    set_music_attenuation(e, 0);
    for (int c = 0; c < kChannelCount; ++c) set_channel_attenuation(e, c, 0);
  }
}

void reset(Engine& e) {
  stop_movie(e);
  close_avi_capture(e);
  stop_all(e, true);
  e.sound.cd.open = false;  // the drive is closed; the next track opens it again
}

}  // namespace zephel::sound
