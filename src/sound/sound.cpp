// The wave player, the voice words, stopping everything and the window
// timer's duties.
#include "sound/sound.h"

#include "core/engine.h"
#include "sound/backend.h"

namespace zephel::sound {

// ---- the wave player

void stop_wave(Engine& e) {
  sync(e);
  Backend* b = existing_backend(e);
  if (b && b->mixer.voice(kWaveSlot)) {
    b->mixer.release(kWaveSlot);
    log_event(e, "stop wave");
  }
  // A stopped player is not restarted by a later load.
  e.sound.wave.loop = false;
  e.sound.wave.voice = false;
  e.sound.wave.name.clear();
}

void play_wave(Engine& e, std::string_view name, bool loop, bool voice) {
  stop_wave(e);
  if (name.empty() || !e.sound.sound_on || (skipping(e) && !e.sound.wave_demo)) return;
  auto bytes = find_bytes(e, name);
  // Anything but WAV goes through a decompression plug-in.
  Expanded x = bytes && extension(name) != "wav" ? expand_with_plugin(e, name, extension(name), false, *bytes)
                                                 : Expanded::Done;
  if (x == Expanded::Failed) return;
  if (!bytes || x == Expanded::NoPlugin) {
    if (quiet_missing(e)) return;
    report_missing(e, name);
  }
  e.sound.wave.name = std::string(name);
  e.sound.wave.loop = loop;
  e.sound.wave.voice = voice;
  auto v = make_voice(e, name, *bytes);
  if (!v) return;
  Backend& b = backend(e);
  Voice* raw = b.mixer.install(kWaveSlot, std::move(v));
  // The wave player loops by itself, without the timer's gap.
  b.mixer.locked([&] {
    raw->loop = loop;
    raw->stream_loop.store(loop);
    raw->playing = true;
  });
  log_event(e, "play wave " + std::string(name) + (loop ? " loop" : " once"));
}

void stop_wave_voice(Engine& e) {
  if (e.sound.wave.voice) stop_wave(e);
}

// ---- voices

void play_voice_word(Engine& e, VoiceWord kind, std::string_view name) {
  std::string base = "voice\\" + std::string(name);
  switch (kind) {
    case VoiceWord::Wave: play_wave(e, base + ".wav", false, true); break;
    case VoiceWord::Channel0: dwave(e, 0, base + ".wav", false); break;
    case VoiceWord::Music: play_music_voice(e, base + ".mp3"); break;
  }
}

// ---- stopping everything

void stop_all(Engine& e, bool effects) {
  if (!existing_backend(e)) return;
  MusicState& m = e.sound.music;
  int music_fade = m.fade_out_ms, cd_fade = e.sound.cd.fade_out_ms;
  m.fade_out_ms = e.sound.cd.fade_out_ms = 0;  // everything stops at once
  stop_music(e);
  stop_loop_bgm(e);
  stop_cd(e);
  stop_midi(e);
  if (effects) {
    stop_wave(e);
    bool lib_all = e.sound.library == LibraryMode::Full;
    for (int c = 0; c < kChannelCount; ++c) {
      auto i = static_cast<std::size_t>(c);
      if (e.sound.channels.looping[i]) stop_channel(e, c);
      if (lib_all) {  // full library mode closes every library channel
        lib_close(e, c);
        e.sound.channels.library[i] = false;
      }
    }
  }
  m.fade_out_ms = music_fade;
  e.sound.cd.fade_out_ms = cd_fade;
}

void stop_all_now(Engine& e) {
  Backend* b = existing_backend(e);
  if (!b) return;
  b->mixer.locked([&] { b->mixer.music().quitting = e.shell.quit; });
  stop_all(e, true);  // fade-out times count as 0 there; the settings stay
  for (int c = 0; c < kChannelCount; ++c) stop_channel(e, c);
}

// ---- the 30 ms window timer

namespace {

// The sound duties, in the window timer's order.
void sound_timer_tick(Engine& e) {
  sync(e);
  // A voice that lowered the music in library mode has ended.
  if (library_mode(e) && e.sound.music_ducked && !lib_is_playing(e, 0)) {
    e.sound.music_ducked = false;
    set_music_attenuation(e, e.sound.music_att);
  }
  // Finished one-shot channels are released.
  for (int c = 0; c <= 196; ++c) {
    auto i = static_cast<std::size_t>(c);
    if (e.sound.channels.playing[i] && !e.sound.channels.looping[i]) channel_sounding(e, c);
  }
  // The CD's fallback loop: a looping track that has stopped for more than
  // ten ticks plays again.
  CdState& cd = e.sound.cd;
  if (cd.loop && cd.track != -1 && !cd.unplayable && !cd_playing(e)) {
    if (++cd.stopped_ticks > 10) {
      cd.stopped_ticks = 0;
      int fade = cd.fade_out_ms;
      cd.fade_out_ms = 0;
      int track = cd.track;
      stop_cd(e);
      play_cd_track(e, track, true);
      cd.fade_out_ms = fade;
    }
  } else {
    cd.stopped_ticks = 0;
  }
  // MIDI, streamed music and the wave player loop by themselves in the mixer.
  if (skipping(e) && e.sound.wave.voice && !e.sound.wave.name.empty()) stop_wave(e);
}

}  // namespace

void timer_tick(Engine& e) {
  if (existing_backend(e)) sound_timer_tick(e);
  movie_timer_tick(e);  // last, as the window timer runs it
}

void set_attenuations(Engine& e, int voice, int se, int music) {
  set_voice_attenuation(e, std::clamp(voice, 0, 100));
  set_se_attenuation(e, std::clamp(se, 0, 100));
  e.sound.music_base_att = std::clamp(music, 0, 100);
  set_music_attenuation(e, e.sound.music_base_att);
}

}  // namespace zephel::sound
