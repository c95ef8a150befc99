// Private to sound/: the backend behind SoundState and the helpers the
// folder's files share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/decode.h"
#include "sound/mixer.h"
#include "sound/sound.h"

namespace zephel {
struct Engine;
}

namespace zephel::sound {

class Backend {
 public:
  // Declared first so that it goes last: the mixer's MIDI voices play on it.
  std::unique_ptr<MidiSynth> synth;  // made on the first MIDI file
  Mixer mixer;
  std::vector<MixEvent> events;      // scratch for sync()
};

// The backend, opening the device on first use.
Backend& backend(Engine& e);
// The backend only if it exists (stopping never opens a device).
Backend* existing_backend(Engine& e);
MidiSynth& midi_synth(Engine& e);

// Renders what is due on the null device and acts on the mixer's events
// (ends, loop switches, ducking steps). Every entry point calls it first.
void sync(Engine& e);

// The sound log (--audio-log and the null device's record): one line per
// play, stop, volume change and loop switch, stamped with the engine time.
// Volumes are attenuations (0..100), except for library channels, whose
// volumes are hundredths of a decibel as the library takes them.
void log_event(Engine& e, std::string_view line);
void log_event_at(Engine& e, std::uint32_t ms, std::string_view line);
std::string slot_name(int slot);

// ---- shared rules
bool skipping(Engine& e);
bool quiet_missing(Engine& e);  // noloaderror
bool library_mode(Engine& e);  // either playback library
// The file's bytes: a loose file, else the ZP2 archives, else the ZPA
// archives. Sounds are read in memory, so no temporary files are needed.
std::optional<Bytes> find_bytes(Engine& e, std::string_view name);
// "ファイル%sを開けません。" under "ロードエラー" (fatal).
[[noreturn]] void report_missing(Engine& e, std::string_view name);
// A file of this extension needs a sound decompression plug-in. The one the
// game registered writes a WAV file (MIDI for music) whose bytes replace
// `bytes`: Done. Failed when it is registered but could not run or wrote
// nothing (said once; the sound is skipped); NoPlugin when none is.
enum class Expanded { NoPlugin, Done, Failed };
Expanded expand_with_plugin(Engine& e, std::string_view name, std::string_view ext, bool midi, Bytes& bytes);
// Extension after the last (or first) '.', lower-cased.
std::string extension(std::string_view name, bool first_dot = false);
// (p)file: the loop point text and the rest; false without one.
bool split_loop_point(std::string_view in, std::string& text, std::string& rest);
double loop_point_seconds(std::string_view text);
// Fade times shrink to an eighth while skipping or with Control held.
int fade_time(Engine& e, int ms);

// A new voice from decoded bytes; null when they cannot be decoded.
// MIDI is played only by the MIDI player (`midi`), which owns the one
// synthesiser; elsewhere a MIDI file does not decode.
std::unique_ptr<Voice> make_voice(Engine& e, std::string_view name, const Bytes& bytes, bool midi = false,
                                  bool midi_loop = false);

// ---- the built-in Ogg playback library (library channels 0..199)
bool lib_open(Engine& e, int c, std::string_view name);
void lib_close(Engine& e, int c);
void lib_play(Engine& e, int c, bool loop);
void lib_play2(Engine& e, int c, double loop_seconds);
bool lib_is_playing(Engine& e, int c);
int lib_volume_of(Engine& e, int c);
void lib_volume(Engine& e, int c, int cb);
void lib_fade(Engine& e, int c, int from_cb, int to_cb, int ms, bool close);

// ---- device channels
void stop_channel(Engine& e, int c);
void release_channel(Engine& e, int c);
// Loads into device channel c: false (nothing loaded) when the bytes do not
// decode. `name` is the file name for the Ogg rule and the log.
bool load_channel(Engine& e, int c, std::string_view name, const Bytes& bytes);
void start_channel(Engine& e, int c, bool loop);
void set_channel_attenuation(Engine& e, int c, int a);
void dwave(Engine& e, int c, std::string_view name, bool loop);
void dwaveload(Engine& e, int c, std::string_view name);
void chvol(Engine& e, int c, int volume);
void set_voice_attenuation(Engine& e, int a);
void set_se_attenuation(Engine& e, int a);

// ---- music
// A software fade of the music level between attenuation `from` and `to`,
// run on the main thread step by step; `apply` sets one level.
template <typename Apply>
void software_fade(Engine& e, int from, int to, int ms, Apply apply);
void fade_steps(Engine& e, int from, int to, int ms, void (*apply)(Engine&, int, void*), void* user);
void set_music_fade_flag(Engine& e, bool on);
// Tells the mixer of changed music settings (ducking on or off, a movie).
void music_settings_changed(Engine& e);
// The `mv` voice: once, on the music player, at the voice volume.
void play_music_voice(Engine& e, std::string_view name);

template <typename Apply>
void software_fade(Engine& e, int from, int to, int ms, Apply apply) {
  fade_steps(e, from, to, ms, [](Engine& en, int a, void* u) { (*static_cast<Apply*>(u))(en, a); }, &apply);
}

// ---- commands
// Reads a `%n` argument and stores `value` there; another start is the
// report "<command>の第一引数は数字変数です。" under "構文エラー".
void store_in_variable(Engine& e, std::string_view command, int value);
// A script volume 0..100, else "ボリュームは０～１００です。".
int read_volume(Engine& e);

// ---- CD
bool cd_playing(Engine& e);
void set_cd_volume(Engine& e, int value);

}  // namespace zephel::sound
