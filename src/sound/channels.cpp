// The 200 numbered sound channels: channel 0 for voices, 1..197 for sound
// effects (10 also for the engine's click sounds), 198 and 199 for loopbgm.
#include "core/engine.h"
#include "core/error.h"
#include "sound/backend.h"

namespace zephel::sound {

namespace {

bool valid(int c) { return c >= 0 && c < kChannelCount; }

// The attenuation a channel starts with: the voice setting on 0, the sound
// effect setting on 1..197; 198 and 199 keep theirs (the music's).
int start_attenuation(Engine& e, int c, int current) {
  if (c == 0) return e.sound.voice_att;
  if (c <= 197) return e.sound.se_att;
  return current;
}

// In library mode channel 0 lowers the music by 40 points for the voice;
// the timer restores it when the voice has ended.
void duck_for_library_voice(Engine& e) {
  int a = std::min(e.sound.music_att + 40, 100);
  // Library volumes are hundredths of a decibel, 25 for each point, so the 40 points take off 10
  // dB. With music_att 20, a is 60 and the library gets -1500; from music_att 60 upward the sum
  // reaches 100 and the music falls silent.
  lib_volume(e, e.sound.music.channel, a >= 100 ? kSilentCb : -25 * a);
  e.sound.music_ducked = true;
}

}  // namespace

// The flag is cleared even with no voice loaded, but "stop" is logged only when one was dropped. c
// indexes the arrays unchecked, so callers must range-check it first.
void release_channel(Engine& e, int c) {
  Backend* b = existing_backend(e);
  if (b && b->mixer.voice(c)) {
    b->mixer.release(c);
    log_event(e, "stop " + slot_name(c));
  }
  e.sound.channels.playing[static_cast<std::size_t>(c)] = false;
}

// A channel may be sounding in the library or on the device, so both are cleared, and the library
// flag is reset so that later calls take the device path.
void stop_channel(Engine& e, int c) {
  if (e.sound.channels.library[static_cast<std::size_t>(c)]) {
    lib_close(e, c);
    e.sound.channels.library[static_cast<std::size_t>(c)] = false;
  }
  release_channel(e, c);
}

// The level is kept even when nothing is loaded. start_channel takes it over only for 198 and 199;
// on 0..197 it puts the voice or effect setting in its place.
void set_channel_attenuation(Engine& e, int c, int a) {
  Backend& b = backend(e);
  Voice* v = b.mixer.voice(c);
  b.mixer.locked([&] {
    b.mixer.channel_attenuation(c) = a;
    if (v) v->volume_cb = cb_from_attenuation(a);
  });
}

bool load_channel(Engine& e, int c, std::string_view name, const Bytes& bytes) {
  Backend& b = backend(e);
  // The old voice goes before decoding, so a failed decode leaves the channel empty.
  release_channel(e, c);
  auto v = make_voice(e, name, bytes);
  if (!v) return false;
  b.mixer.install(c, std::move(v));
  log_event(e, "load " + slot_name(c) + " " + std::string(name));
  return true;
}

void start_channel(Engine& e, int c, bool loop) {
  Backend& b = backend(e);
  sync(e);
  auto& f = e.sound.channels;
  f.looping[static_cast<std::size_t>(c)] = loop;
  // Set even when no voice is loaded; channel_sounding clears it again when it finds none.
  f.playing[static_cast<std::size_t>(c)] = true;
  Voice* v = b.mixer.voice(c);
  b.mixer.locked([&] {
    int& att = b.mixer.channel_attenuation(c);
    att = start_attenuation(e, c, att);
    if (!v) return;
    v->volume_cb = cb_from_attenuation(att);
    // A voice that has not ended keeps its position, so starting it again only changes its level
    // and looping.
    if (v->ended && v->pcm) v->pos = 0;  // a finished buffer plays from its start again
    v->ended = false;
    v->loop = loop;
    v->stream_loop.store(loop);
    v->playing = true;
  });
  if (v) log_event(e, "play " + slot_name(c) + " " + v->name + (loop ? " loop" : " once"));
}

void dwave(Engine& e, int c, std::string_view name_in, bool loop) {
  if (!valid(c)) return;  // other numbers name no channel
  sync(e);
  // Stopping comes before the checks below, so an empty name, sound turned off or skipping still
  // silences the channel.
  stop_channel(e, c);
  if (name_in.empty() || !e.sound.sound_on || (skipping(e) && !e.sound.wave_demo)) return;
  std::string lp_text, name(name_in);
  bool has_lp = split_loop_point(name_in, lp_text, name);
  auto& f = e.sound.channels;
  if (library_mode(e)) {
    // When the library cannot open the file, control falls through to the device path below.
    if (lib_open(e, c, name)) {
      f.library[static_cast<std::size_t>(c)] = true;
      if (c == 0 && e.sound.duck_music) duck_for_library_voice(e);
      // A loop point in the name takes precedence over the loop argument.
      if (has_lp) lib_play2(e, c, loop_point_seconds(lp_text));
      else lib_play(e, c, loop);
      int a = c == 0 ? e.sound.voice_att : e.sound.se_att;
      lib_volume(e, c, cb_from_attenuation(a));
      f.looping[static_cast<std::size_t>(c)] = loop;
      return;
    }
    f.library[static_cast<std::size_t>(c)] = false;
  }
  auto bytes = find_bytes(e, name);
  if (!bytes) {
    if (quiet_missing(e) || e.sound.quiet_voices) return;
    report_missing(e, name);
  }
  std::string ext = extension(name);
  if (ext != "wav" && ext != "ogg") {  // a decompression plug-in makes a WAV file of it
    // On Done the bytes have been replaced by the plug-in's WAV data, which load_channel then
    // decodes under the original name.
    Expanded x = expand_with_plugin(e, name, ext, false, *bytes);
    if (x == Expanded::Failed) return;
    if (x == Expanded::NoPlugin) {
      if (quiet_missing(e) || e.sound.quiet_voices) return;
      report_missing(e, name);
    }
  }
  if (load_channel(e, c, name, *bytes)) start_channel(e, c, loop);
}

void dwaveload(Engine& e, int c, std::string_view name) {
  if (!valid(c)) return;
  sync(e);
  stop_channel(e, c);
  if (name.empty() || !e.sound.sound_on || (skipping(e) && !e.sound.wave_demo)) return;
  auto bytes = find_bytes(e, name);
  // Missing bytes count as Done here only to get past the Failed test; the check after it handles
  // them.
  Expanded x = bytes && extension(name) != "wav" ? expand_with_plugin(e, name, extension(name), false, *bytes)
                                                 : Expanded::Done;
  if (x == Expanded::Failed) return;
  if (!bytes || x == Expanded::NoPlugin) {
    if (quiet_missing(e)) return;
    report_missing(e, name);
  }
  // The voice stays loaded but silent until start_channel runs.
  load_channel(e, c, name, *bytes);
}

void chvol(Engine& e, int c, int volume) {
  if (!valid(c)) return;
  sync(e);
  // Tested before the clamp, which would turn -1 into volume 0 and leave the channel playing
  // silently.
  if (volume == -1) {
    stop_channel(e, c);
    return;
  }
  volume = std::clamp(volume, 0, 100);
  if (library_mode(e)) {
    // Volume 60 gives -1000 here and attenuation 40 on the device path, which is the same level.
    lib_volume(e, c, volume == 0 ? kSilentCb : (volume - 100) * 25);
    return;
  }
  set_channel_attenuation(e, c, 100 - volume);
  log_event(e, "volume " + slot_name(c) + " " + std::to_string(100 - volume));
}

namespace {

// Applies a setting to channels [first, last]: through the library where
// it plays them, else on the device channels.
void apply_setting(Engine& e, int first, int last, int a) {
  for (int c = first; c <= last; ++c) {
    // Full sends every channel to the library, Basic only those whose file the library opened.
    bool lib = e.sound.library == LibraryMode::Full ||
               (e.sound.library == LibraryMode::Basic && e.sound.channels.library[static_cast<std::size_t>(c)]);
    if (lib) {
      Backend* b = existing_backend(e);
      // A library channel with nothing open is passed over; its next dwave reads the stored
      // setting anyway.
      if (b && b->mixer.voice(kLibBase + c)) lib_volume(e, c, cb_from_attenuation(a));
    } else {
      set_channel_attenuation(e, c, a);
    }
  }
}

}  // namespace

void set_voice_attenuation(Engine& e, int a) {
  sync(e);
  e.sound.voice_att = a;
  apply_setting(e, 0, 0, a);
  log_event(e, "volume voice " + std::to_string(a));
}

void set_se_attenuation(Engine& e, int a) {
  sync(e);
  e.sound.se_att = a;
  // 198 and 199 are left out because they follow the music's level.
  apply_setting(e, 1, 197, a);
  log_event(e, "volume se " + std::to_string(a));
}

// Asking also cleans up: a voice that has ended is released here and its flag cleared. A looping
// channel reports false, since it would never end by itself.
bool channel_sounding(Engine& e, int c) {
  if (!valid(c)) return false;
  sync(e);
  auto& f = e.sound.channels;
  if (!f.playing[static_cast<std::size_t>(c)] || f.looping[static_cast<std::size_t>(c)]) return false;
  Backend* b = existing_backend(e);
  Voice* v = b ? b->mixer.voice(c) : nullptr;
  if (!v) {
    f.playing[static_cast<std::size_t>(c)] = false;
    return false;
  }
  bool ended = false;
  // The voice's state is read under the mixer's lock, as it is written in start_channel.
  b->mixer.locked([&] { ended = v->ended || !v->playing; });
  if (!ended) return true;
  b->mixer.release(c);  // its end was signalled: the channel is released
  f.playing[static_cast<std::size_t>(c)] = false;
  log_event(e, "release " + slot_name(c));
  return false;
}

bool library_playing(Engine& e, int c) { return valid(c) && lib_is_playing(e, c); }

// The wave player is asked first, then channel 0 in the library or on the device. On the device
// path a looping voice does not count, and a finished one is released by the question.
bool voice_playing(Engine& e) {
  sync(e);
  Backend* b = existing_backend(e);
  if (!b) return false;
  bool wave = false;
  if (Voice* v = b->mixer.voice(kWaveSlot)) b->mixer.locked([&] { wave = v->playing && !v->ended; });
  if (wave) return true;
  if (e.sound.channels.library[0]) return lib_is_playing(e, 0);
  return channel_sounding(e, 0);
}

void play_system_sound(Engine& e, std::string_view file, bool loop) {
  // The device is always set up here, so channel 10 serves.
  if (!file.empty()) dwave(e, 10, file, loop);
}

}  // namespace zephel::sound
