// The music players: streamed music (through the playback library when the
// game has it, else the engine's own stream slot), loopbgm on channels 198
// and 199, their fades and the music volume.
#include "core/engine.h"
#include "sound/backend.h"

namespace zephel::sound {

namespace {

// Copies what the mixer needs to know about the music into its control.
void push_control(Engine& e) {
  Backend& b = backend(e);
  const MusicState& m = e.sound.music;
  b.mixer.locked([&] {
    MusicControl& c = b.mixer.music();
    c.duck = e.sound.duck_music;
    c.movie = e.sound.movie_playing;
    c.quitting = e.shell.quit;
    c.fading = m.fading;
    c.base = e.sound.music_base_att;
    c.library_music = m.library_playing;
    // Basic mode keeps its music on channel 199, while full mode alternates between 199 and 198
    // through m.channel.
    c.library_channel = e.sound.library == LibraryMode::Basic ? 199 : m.channel;
    c.graph_music = m.graph_active;
    c.voice_as_music = m.voice_as_music;
  });
}

// Only three characters are compared, so an extension such as mp3x counts as well. In full mode
// such a name is not offered to the library.
bool first_dot_is_mp3(std::string_view name) { return extension(name, true).substr(0, 3) == "mp3"; }

// The channel must already be opened by lib_open. With a loop point the `loop` flag is not handed
// to the library; it is only kept in m.loop.
void start_library_music(Engine& e, int ch, bool loop, bool has_lp, std::string_view lp_text) {
  MusicState& m = e.sound.music;
  m.library_playing = true;
  push_control(e);
  int cb = cb_from_attenuation(e.sound.music_att);
  auto play = [&] {
    if (has_lp) lib_play2(e, ch, loop_point_seconds(lp_text));
    else lib_play(e, ch, loop);
  };
  int fade_in = fade_time(e, m.fade_in_ms);
  // The volume is set before play() in both fading branches, so no sound comes out at the level
  // the channel had before.
  if (e.sound.library == LibraryMode::Full && fade_in > 0) {
    lib_volume(e, ch, cb);
    play();
    // The fade starts at -2500, which is -25 dB, and not at full silence. The last argument,
    // false, leaves the channel open when the fade ends; stop_music passes true to have it closed.
    lib_fade(e, ch, -2500, cb, fade_in, false);
  } else if (fade_in > 0) {  // basic mode: the engine fades in step by step
    lib_volume(e, ch, kSilentCb);
    play();
    software_fade(e, 100, e.sound.music_att, m.fade_in_ms,
                  [ch](Engine& en, int a) { lib_volume(en, ch, cb_from_attenuation(a)); });
  } else {
    play();
    lib_volume(e, ch, cb);
  }
  m.loop = loop;
}

// One step of a software fade on the streamed slot. The slot may be empty, so the voice is looked
// up afresh at each step; the step is logged either way.
void set_graph_volume(Engine& e, int a) {
  Backend& b = backend(e);
  if (Voice* v = b.mixer.voice(kMusicSlot)) b.mixer.locked([&] { v->volume_cb = cb_from_attenuation(a); });
  log_event(e, "fade music " + std::to_string(a));
}

void play_graph_music(Engine& e, std::string_view name, bool loop) {
  Backend& b = backend(e);
  MusicState& m = e.sound.music;
  b.mixer.release(kMusicSlot);
  auto bytes = find_bytes(e, name);
  if (!bytes) {
    if (quiet_missing(e)) return;
    // The bytes are dereferenced right after this, so this path depends on report_missing not
    // returning.
    report_missing(e, name);
  }
  auto v = make_voice(e, name, *bytes);
  if (!v) return;  // an unreadable file plays nothing and stops nothing else
  int a = m.voice_as_music ? e.sound.voice_att : e.sound.music_att;
  bool fade_in = m.fade_in_ms > 0;
  // The mixer owns the voice from here on; `raw` only serves to set it up under the lock before it
  // sounds.
  Voice* raw = b.mixer.install(kMusicSlot, std::move(v));
  m.graph_active = true;
  m.loop = loop;
  push_control(e);
  b.mixer.locked([&] {
    // With a fade-in the voice starts at attenuation 100, which is silent, and software_fade
    // brings it up from there.
    raw->volume_cb = cb_from_attenuation(fade_in ? 100 : a);
    raw->loop = loop;  // the slot loops by itself, without the timer's gap
    raw->stream_loop.store(loop);
    raw->playing = true;
  });
  log_event(e, "play music " + std::string(name) + (loop ? " loop" : " once"));
  if (fade_in) software_fade(e, 100, e.sound.music_att, m.fade_in_ms, set_graph_volume);
}

// Both music and `mv` voices come through here. Full mode tries the library on m.channel, basic
// mode tries it on 199, and whatever the library does not open falls through to the engine's own
// slot.
void play_music_as(Engine& e, std::string_view name, bool loop, bool has_lp, std::string_view lp_text,
                   bool voice) {
  // This has to come before the fields below are set: it clears the name, the loop point and
  // voice_as_music, and in full mode it may switch m.channel. An empty name therefore just stops
  // the music.
  stop_music(e);
  if (name.empty()) return;
  MusicState& m = e.sound.music;
  m.name = std::string(name);
  m.has_loop_point = has_lp;
  m.loop_point_text = std::string(lp_text);
  m.voice_as_music = voice;
  if (e.sound.library == LibraryMode::Full && !first_dot_is_mp3(name) && lib_open(e, m.channel, name)) {
    start_library_music(e, m.channel, loop, has_lp, lp_text);
    return;
  }
  if (e.sound.library == LibraryMode::Basic && lib_open(e, 199, name)) {
    start_library_music(e, 199, loop, has_lp, lp_text);
    return;
  }
  play_graph_music(e, name, loop);
}

}  // namespace

void music_settings_changed(Engine& e) {
  // Without a backend there is no control to fill, and none is created just for a setting.
  if (existing_backend(e)) push_control(e);
}

void set_movie_playing(Engine& e, bool on) {
  e.sound.movie_playing = on;
  music_settings_changed(e);
}

void set_music_fade_flag(Engine& e, bool on) {
  e.sound.music.fading = on;
  push_control(e);
}

void set_music_attenuation(Engine& e, int a) {
  // The sync comes first because it refreshes music_att, which is written below.
  sync(e);
  Backend& b = backend(e);
  const MusicState& m = e.sound.music;
  // While an `mv` voice plays in the music's place, the level goes to what is sounding, but the
  // stored music level stays as it was for the next piece.
  if (!m.voice_as_music) e.sound.music_att = a;
  push_control(e);
  b.mixer.locked([&] {
    if (!m.voice_as_music) b.mixer.music().attenuation = a;
    b.mixer.apply_music_attenuation(a);
  });
  log_event(e, "volume music " + std::to_string(a));
}

void play_music(Engine& e, std::string_view name, bool loop, bool has_lp, std::string_view lp_text) {
  play_music_as(e, name, loop, has_lp, lp_text, false);
}

void play_music_voice(Engine& e, std::string_view name) { play_music_as(e, name, false, false, {}, true); }

void stop_music(Engine& e) {
  sync(e);
  MusicState& m = e.sound.music;
  m.has_loop_point = false;
  // No backend means nothing has ever sounded, so only the loop point needed clearing.
  if (!existing_backend(e)) return;
  if (e.sound.library == LibraryMode::Full && m.library_playing) {
    int t = fade_time(e, m.fade_out_ms);
    // The library does this fade by itself and closes the channel at the end, so the function goes
    // on at once while the old piece is still dying away.
    if (t > 0) lib_fade(e, m.channel, lib_volume_of(e, m.channel), kSilentCb, t, true);
    else lib_close(e, m.channel);
    m.name.clear();
    m.library_playing = false;
    m.channel = m.channel == 199 ? 198 : 199;  // the next piece starts beside the fading one
  } else if (e.sound.library == LibraryMode::Basic && m.library_playing) {
    // The fade has to precede the close, as the steps act on the open channel.
    if (m.fade_out_ms > 0)
      software_fade(e, e.sound.music_att, 100, m.fade_out_ms,
                    [](Engine& en, int a) { lib_volume(en, 199, cb_from_attenuation(a)); });
    lib_close(e, 199);
    m.name.clear();
    m.loop = false;
    m.library_playing = false;
    push_control(e);
    // The fade sent its steps to channel 199 alone; this puts the music level back to music_att in
    // the mixer.
    set_music_attenuation(e, e.sound.music_att);
  } else if (m.graph_active) {
    // An `mv` voice is cut off without the music's fade-out.
    if (m.fade_out_ms > 0 && !m.voice_as_music)
      software_fade(e, e.sound.music_att, 100, m.fade_out_ms, set_graph_volume);
    Backend& b = backend(e);
    if (b.mixer.voice(kMusicSlot)) {
      b.mixer.release(kMusicSlot);
      log_event(e, "stop music");
    }
    m.graph_active = false;
    m.name.clear();
  }
  // Cleared only now, because the fade test and set_music_attenuation above still read it.
  m.voice_as_music = false;
  push_control(e);
}

// ---- loopbgm

void play_loop_bgm(Engine& e, std::string_view intro, std::string_view loop) {
  stop_loop_bgm(e);
  // An empty intro makes the call a plain stop.
  if (intro.empty()) return;
  LoopBgmState& lb = e.sound.loopbgm;
  lb.intro = std::string(intro);
  lb.loop = std::string(loop);
  // Both files are looked up before either is loaded. If both are missing the intro is the one
  // reported; the loop is named only when the intro was found.
  auto intro_bytes = find_bytes(e, intro);
  auto loop_bytes = find_bytes(e, loop);
  if (!intro_bytes || !loop_bytes) {
    if (quiet_missing(e)) return;
    report_missing(e, intro_bytes ? loop : intro);
  }
  if (!load_channel(e, kIntroSlot, intro, *intro_bytes) || !load_channel(e, kLoopSlot, loop, *loop_bytes)) {
    // The pair is kept whole or not at all: if the loop fails to load, the intro already loaded is
    // released too.
    release_channel(e, kIntroSlot);
    release_channel(e, kLoopSlot);
    return;
  }
  set_channel_attenuation(e, kIntroSlot, e.sound.music_att);
  set_channel_attenuation(e, kLoopSlot, e.sound.music_att);
  // Only the intro is started. The loop sits loaded in its slot until the mixer begins it.
  start_channel(e, kIntroSlot, false);
  Backend& b = backend(e);
  // From here the mixer starts the loop at the intro's last frame.
  b.mixer.locked([&] { b.mixer.music().loop_state = 1; });
  lb.state = 1;
}

void stop_loop_bgm(Engine& e) {
  sync(e);
  Backend* b = existing_backend(e);
  if (!b) return;
  LoopBgmState& lb = e.sound.loopbgm;
  if (lb.state != 0 && e.sound.music.fade_out_ms > 0) {
    // State 2 means the loop has taken over, so that slot is faded; in state 1 it is still the
    // intro.
    int ch = lb.state == 2 ? kLoopSlot : kIntroSlot;
    software_fade(e, e.sound.music_att, 100, e.sound.music.fade_out_ms,
                  [ch](Engine& en, int a) {
                    set_channel_attenuation(en, ch, a);
                    log_event(en, "fade " + slot_name(ch) + " " + std::to_string(a));
                  });
  }
  // The hand-over is switched off before the slots are released, so the mixer cannot start the
  // loop while the intro is being taken away.
  b->mixer.locked([&] { b->mixer.music().loop_state = 0; });
  release_channel(e, kIntroSlot);
  release_channel(e, kLoopSlot);
  e.sound.channels.looping[kIntroSlot] = e.sound.channels.looping[kLoopSlot] = false;
  // The channels keep the music level, not the faded one.
  set_channel_attenuation(e, kIntroSlot, e.sound.music_att);
  set_channel_attenuation(e, kLoopSlot, e.sound.music_att);
  lb.intro.clear();
  lb.loop.clear();
  lb.state = 0;
}

}  // namespace zephel::sound
