// Sound channels, voices, music, MIDI and CD audio.
//
// Volumes are attenuations 0..100 (0 loudest, 100 silent); scripts see
// 100 - attenuation. The engine mixes its own channels (sound/mixer.h) on
// the platform's audio device; headless runs use the null device on the
// virtual clock, so what a run plays, and when, is exact.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::core {
struct Message;
}

namespace zephel::sound {

class Backend;  // device, mixer, synthesiser (sound/backend.h)
struct MoviePlayback;  // the open decoders of a movie (sound/movie.h)
class AviWriter;       // the AVI capture file (sound/avi_file.h)

// The game's Ogg support files decide how sounds are opened: full or basic
// playback library (channels opened through the library), or the decoder
// only (Ogg into device channels). Ogg always decodes, so a game without any
// of the files gets the decoder-only way.
enum class LibraryMode : std::uint8_t { Decoder, Basic, Full };

struct ChannelFlags {
  std::array<bool, 200> looping{}, playing{}, library{};
};

// The wave player (one, for `wave`, `waveloop` and the `v` voices).
struct WavePlayer {
  std::string name;
  bool loop = false;
  bool voice = false;  // plays a `v` voice (a click or skipping stops it)
};

struct MusicState {
  std::string name;  // empty when none plays
  bool loop = false;
  bool has_loop_point = false;
  std::string loop_point_text;  // the number written in parentheses
  bool resumable = false;       // saved with the game
  int channel = 199;            // full library mode: 199 or 198
  bool library_playing = false;
  bool graph_active = false;    // the streamed music slot plays it
  bool voice_as_music = false;  // an `mv` voice
  int fade_in_ms = 0, fade_out_ms = 0;
  bool fading = false;
};

struct LoopBgmState {
  std::string intro, loop;
  int state = 0;  // 0 idle, 1 intro playing, 2 loop playing
};

struct MidiState {
  std::string name;
  bool loop = false;
};

struct CdState {
  bool enabled = true;     // the menu's CD audio switch (kept in envdata)
  std::string drive;       // kept for envdata; the virtual disc ignores it
  bool open = false;
  int tracks = 0;
  int track = -1;          // current track, -1 none
  bool loop = false;
  int fade_out_ms = 0;
  int stopped_ticks = 0;   // timer ticks a looping track has not played
  // The current track could not be read or gave no sound: looping it again
  // would only read it again, so it waits for the script's next play.
  bool unplayable = false;
  // The CD volume control (0..65535, as the system mixer's), an engine
  // control: it scales only the CD slot.
  int volume = 65535;
  int restore_volume = -1;
};

// The one movie of the process.
struct MovieState {
  bool graph = false;       // mpegplay, mpegplay2 or movie plays one
  bool shown = false;       // a movie covers the window (every player)
  bool background = false;  // the current movie was started with async
  bool loop = false;        // ...with loop
  int x = 0, y = 0, width = 0, height = 0;  // where the video lies
  std::string name;         // the file, as the script named it
  std::uint32_t start_ms = 0;  // clock at the frame 0 of this pass
  std::unique_ptr<MoviePlayback> playback;
};

struct SoundState {
  SoundState();
  ~SoundState();
  SoundState(const SoundState&) = delete;
  SoundState& operator=(const SoundState&) = delete;

  LibraryMode library = LibraryMode::Decoder;
  bool library_detected = false;
  int voice_att = 0, se_att = 0;
  int music_att = 0;       // current (ducking moves it; refreshed on every sync)
  int music_base_att = 0;  // what ducking returns to
  bool sound_on = true;    // menu: sound on/off (kept in envdata)
  bool duck_music = false; // bgmdownmode (kept in envdata)
  bool music_ducked = false;  // library modes: lowered for a voice on channel 0
  bool quiet_voices = false;  // nodv (set by the shell's command)
  bool wave_demo = false;     // mode_wave_demo (set by the shell's command)
  bool delbgmvol = false;  // delbgmvol: the volume dialog hides music
  bool movie_playing = false;   // set by the movie player: ducking pauses

  ChannelFlags channels;
  WavePlayer wave;
  MusicState music;
  LoopBgmState loopbgm;
  MidiState midi;
  CdState cd;
  MovieState movie;
  std::unique_ptr<AviWriter> avi;  // open between aviwriteopen and aviwriteclose

  std::unique_ptr<Backend> backend;  // made on first use
};

enum class VoiceWord { Wave, Channel0, Music };

// ---- for other Parts

// The `v`, `dv` and `mv` words of the dispatcher.
void play_voice_word(Engine& e, VoiceWord kind, std::string_view name);
// StopAllSounds: the music, loopbgm, CD and MIDI; with `effects` also the
// wave player and every looping channel. Fade-out times count as 0.
void stop_all(Engine& e, bool effects);
// Stops every sound at once (error reports, shutdown).
void stop_all_now(Engine& e);
// Click and selection sounds: channel 10, once or looping.
void play_system_sound(Engine& e, std::string_view file, bool loop);
// A voice still sounds: the wave player plays, or channel 0 sounds (through
// the library when it was opened there).
bool voice_playing(Engine& e);
// IsChannelSounding: a device channel plays once and has not ended (a
// finished one is released); looping channels count as silent.
bool channel_sounding(Engine& e, int channel);
// IsPlaying of the playback library's channel.
bool library_playing(Engine& e, int channel);
// The movie player says when its graph plays (music ducking pauses).
void set_movie_playing(Engine& e, bool on);
// A click or skipping stops a `v` voice on the wave player.
void stop_wave_voice(Engine& e);
// The 30 ms window timer's sound duties.
void timer_tick(Engine& e);
// The CD's end-of-track notification, posted to the message queue as a
// Command message with this key and x = 1 (ended successfully); the window
// procedure hands it to on_cd_notify.
constexpr int kCdNotifyCommand = -0x3B9;
void on_cd_notify(Engine& e, const core::Message& m);
// The menu's CD audio switch: off stops the CD and closes the drive; on
// plays the current track again.
void set_cd_enabled(Engine& e, bool on);

// The volume dialog and the environment file: stores and applies the three
// attenuations (music also becomes the base).
void set_attenuations(Engine& e, int voice, int se, int music);

// Restarting what a saved game played.
void play_music(Engine& e, std::string_view name, bool loop, bool has_loop_point,
                std::string_view loop_point_text);
void stop_music(Engine& e);
void play_cd_track(Engine& e, int track, bool loop);
void stop_cd(Engine& e);
// Stops the CD (with its fade-out) and closes the drive; the next track
// opens it again.
void close_cd(Engine& e);
void play_midi(Engine& e, std::string_view name, bool loop);
void stop_midi(Engine& e);
void play_loop_bgm(Engine& e, std::string_view intro, std::string_view loop);
void stop_loop_bgm(Engine& e);
void set_music_attenuation(Engine& e, int a);
// The wave player (`wave`, `waveloop`).
void play_wave(Engine& e, std::string_view name, bool loop, bool voice);
void stop_wave(Engine& e);

// Stops a movie of any player (background ones too), frees its decoders,
// and shows the display surface where it lay. Reset, load and shutdown
// call it; nothing happens when none plays.
void stop_movie(Engine& e);
// Finishes and puts in place an AVI capture file still open.
void close_avi_capture(Engine& e);
// The window timer's movie duty: a looping background movie starts again
// at its end.
void movie_timer_tick(Engine& e);
// The Ogg playback library's procedures (its own bank of channels 0..199,
// which the sound commands also use), for the Lua functions. Channels
// outside 0..199 are the caller's to refuse. `ogg_open` finds the file as
// every loader does; false when it cannot be played.
bool ogg_open(Engine& e, int channel, std::string_view name);
void ogg_play(Engine& e, int channel, bool loop);
void ogg_play2(Engine& e, int channel, double loop_seconds);
void ogg_close(Engine& e, int channel);
void ogg_volume(Engine& e, int channel, int hundredths_db);
bool ogg_is_playing(Engine& e, int channel);
void ogg_fade(Engine& e, int channel, int from_hundredths_db, int to_hundredths_db, int ms, bool close);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::sound
