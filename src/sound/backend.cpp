// The backend's life, the sound log, the mixer's events and shared rules.
#include "sound/backend.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "platform/files.h"
#include "sound/avi_file.h"
#include "sound/movie.h"

namespace zephel::sound {

// The state owns its Backend through a pointer. Defaulting these here, where the type is complete,
// lets that pointer destroy it.
SoundState::SoundState() = default;
SoundState::~SoundState() = default;

// The first call builds the backend and opens its mixer, giving it the current tick count as its
// start.
Backend& backend(Engine& e) {
  if (!e.sound.backend) {
    e.sound.backend = std::make_unique<Backend>();
    e.sound.backend->mixer.open(e.platform.headless(), e.platform.ticks_ms());
  }
  return *e.sound.backend;
}

// Null until something has called backend(). Logging and sync ask here, so that they never open
// the mixer themselves.
Backend* existing_backend(Engine& e) { return e.sound.backend.get(); }

MidiSynth& midi_synth(Engine& e) {
  Backend& b = backend(e);
  if (!b.synth) b.synth = std::make_unique<MidiSynth>();
  return *b.synth;
}

// ---- the log

std::string slot_name(int slot) {
  switch (slot) {
    case kMusicSlot: return "music";
    case kWaveSlot: return "wave";
    case kMidiSlot: return "midi";
    case kCdSlot: return "cd";
    case kMovieSlot: return "movie";
    default: break;
  }
  // The fixed slots are matched first, so they keep their names whatever their numbers. Slot
  // kLibBase + 2 reads "lib2".
  if (slot >= kLibBase) return "lib" + std::to_string(slot - kLibBase);
  return "ch" + std::to_string(slot);
}

// A line goes to the mixer's device if there is a backend and to the log file if one is set. The
// caller gives the time, because mixer events are logged after they happened.
void log_event_at(Engine& e, std::uint32_t ms, std::string_view line) {
  Backend* b = existing_backend(e);
  if (!b && e.options.audio_log.empty()) return;
  std::string text = e.platform.to_utf8(line);  // file names are Shift-JIS bytes
  if (b) b->mixer.device().record(ms, text);
  if (!e.options.audio_log.empty())
    platform::append_file(e.options.audio_log, std::to_string(ms) + " " + text + "\n");
}

void log_event(Engine& e, std::string_view line) { log_event_at(e, e.platform.ticks_ms(), line); }

// ---- the mixer's events

namespace {

void on_event(Engine& e, Backend& b, const MixEvent& ev) {
  std::uint32_t ms = b.mixer.ms_of(ev.frame);
  switch (ev.kind) {
    case MixEvent::Ended:
      log_event_at(e, ms, "end " + slot_name(ev.slot));
      // The slot may hold a newer track by the time the event is handled. Comparing ids keeps an
      // old track's end from being reported for it.
      if (ev.slot == kCdSlot && b.mixer.voice(kCdSlot) && b.mixer.voice(kCdSlot)->id == ev.voice) {
        // A track of no frames is not looped: it would end again at once.
        bool sounded = false;
        b.mixer.locked([&] { sounded = b.mixer.voice(kCdSlot)->sounded; });
        if (!sounded) {
          e.sound.cd.unplayable = true;
          break;
        }
        // The drive's notification to the window.
        core::Message m;
        // Posted, not handled here: the window procedure passes it to on_cd_notify when a pump
        // takes it, outside the event loop in sync.
        m.kind = core::MessageKind::Command;
        m.key = kCdNotifyCommand;
        m.x = 1;
        e.messages.post(std::move(m));
      }
      break;
    case MixEvent::LoopSwitch:
      log_event_at(e, ms, "loop " + slot_name(ev.slot));
      // The intro's channel is released, as the sound thread did.
      if (b.mixer.voice(kIntroSlot) && b.mixer.voice(kIntroSlot)->id == ev.voice) {
        e.sound.channels.playing[kIntroSlot] = false;
        b.mixer.release(kIntroSlot);
      }
      // Set even when the intro slot already holds another voice, since the loop has begun either
      // way.
      e.sound.channels.playing[kLoopSlot] = e.sound.channels.looping[kLoopSlot] = true;
      break;
    case MixEvent::MusicVolume:
      log_event_at(e, ms, "volume music " + std::to_string(ev.value));
      break;
    case MixEvent::FadeClosed:
      log_event_at(e, ms, "stop " + slot_name(ev.slot));
      b.mixer.release_voice(ev.slot, ev.voice);
      break;
    case MixEvent::FirstSample:
      break;
  }
}

}  // namespace

// Handles the mixer's events up to now, then exchanges settings with it under one lock. The events
// vector is kept in the backend and reused, so it is cleared first.
void sync(Engine& e) {
  Backend* b = existing_backend(e);
  if (!b) return;
  b->events.clear();
  b->mixer.sync(e.platform.ticks_ms(), b->events);
  for (const MixEvent& ev : b->events) on_event(e, *b, ev);
  // Settings that other Parts write straight into the state reach the
  // mixer here (envdata's ducking flag, a movie, quitting).
  b->mixer.locked([&] {
    // Attenuation and loop state come out of the mixer; ducking, movie and quitting go in.
    // Quitting sticks: once set, no later sync clears it.
    MusicControl& c = b->mixer.music();
    e.sound.music_att = c.attenuation;
    e.sound.loopbgm.state = c.loop_state;
    c.duck = e.sound.duck_music;
    c.movie = e.sound.movie_playing;
    c.quitting = c.quitting || e.shell.quit;
  });
}

// ---- shared rules

bool skipping(Engine& e) { return e.input.skip_mode; }
bool quiet_missing(Engine& e) { return e.archive.quiet_missing; }
bool library_mode(Engine& e) {
  return e.sound.library == LibraryMode::Full || e.sound.library == LibraryMode::Basic;
}

// An empty name, a file that does not open and one that cannot be read all give nullopt, without a
// report. The bytes are shared and constant, so a holder keeps them alive without copying.
std::optional<Bytes> find_bytes(Engine& e, std::string_view name) {
  if (name.empty()) return std::nullopt;
  auto stream = archive::open_resource(e, name);
  if (!stream) return std::nullopt;
  auto bytes = stream->read_all();
  if (!bytes) return std::nullopt;
  return std::make_shared<const std::string>(std::move(*bytes));
}

void report_missing(Engine& e, std::string_view name) {
  core::report_error(e, "ロードエラー", "ファイル" + std::string(name) + "を開けません。");
}

// For "a.b.OGG" the last dot gives "ogg" and first_dot gives "b.ogg". No dot gives an empty
// string.
std::string extension(std::string_view name, bool first_dot) {
  std::size_t dot = first_dot ? name.find('.') : name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext;
}

// "(12.5)bgm.ogg" splits into "12.5" and "bgm.ogg". On false, text and rest are left untouched.
bool split_loop_point(std::string_view in, std::string& text, std::string& rest) {
  if (in.empty() || in[0] != '(') return false;
  std::size_t close = in.find(')');
  if (close == std::string_view::npos) return false;
  text = std::string(in.substr(1, close - 1));
  rest = std::string(in.substr(close + 1));
  return true;
}

// Reads the leading number and ignores what follows, so "12.5s" is 12.5. Text that is no number
// gives 0, and the negated test turns NaN into 0 along with negatives.
double loop_point_seconds(std::string_view text) {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || !(v > 0)) return 0;
  return v;
}

// Skipping or a held Control key cuts fades to an eighth: 800 ms becomes 100, and anything under 8
// becomes 0.
int fade_time(Engine& e, int ms) {
  if (skipping(e) || e.platform.key_down(platform::vk::kControl)) return ms / 8;
  return ms;
}

std::unique_ptr<Voice> make_voice(Engine& e, std::string_view name, const Bytes& bytes, bool midi,
                                  bool midi_loop) {
  // The synthesizer is made only when MIDI was asked for and the bytes really are MIDI; other data
  // decodes with a null one.
  MidiSynth* synth = midi && sniff(*bytes, name) == Format::Midi ? &midi_synth(e) : nullptr;
  Decoded d = decode(bytes, name, synth, midi_loop);
  if (!d.ok()) {
    log_event(e, "fail " + std::string(name));
    return nullptr;
  }
  auto v = std::make_unique<Voice>();
  v->name = std::string(name);
  if (d.pcm) {
    // Two samples count as one step of length, so 1000 samples give 500. This must come before the
    // move below, which empties d.pcm.
    v->length = static_cast<std::int64_t>(d.pcm->size() / 2);
    v->pcm = std::move(d.pcm);
  } else {
    v->stream = std::move(d.stream);
  }
  return v;
}

void store_in_variable(Engine& e, std::string_view command, int value) {
  core::skip_blanks(e);
  if (e.script.here() != '%')
    core::report_error(e, "構文エラー", std::string(command) + "の第一引数は数字変数です。");
  // Steps over the '%' so that the number after it is read as the variable's index, not as its
  // value.
  ++e.script.cursor;
  std::int32_t n = core::read_int_term(e);
  if (n < 0 || n >= values::kVariableCount) core::report_error(e, "エラー", "変数番号が範囲外をさしています。");
  e.vars.num[static_cast<std::size_t>(n)] = value;
  // Runs after the store, so that a variable with limits does not keep a value outside them.
  values::clamp_limited_variables(e);
}

// Both 0 and 100 are accepted; anything beyond is reported as an error, not clamped.
int read_volume(Engine& e) {
  std::int32_t v = core::read_int_arg(e);
  if (v < 0 || v > 100) core::report_error(e, "エラー", "ボリュームは０～１００です。");
  return v;
}

}  // namespace zephel::sound
