// Helpers for the sound tests: sounds made at test time (by code, by sox or
// by the libraries' encoders) and an engine on the null audio device whose
// virtual clock the test moves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "platform/audio.h"
#include "testkit/testkit.h"

namespace zephel::soundtest {

// A WAV file of interleaved 16-bit samples.
std::string wav_of(const std::vector<std::int16_t>& samples, int rate = 44100, int channels = 2);
// An IMA-ADPCM WAV file with the given block layout and data bytes, whether
// or not they agree.
std::string ima_adpcm_wav(int channels, int block_align, int samples_per_block, std::string_view data);
// Stereo frames of a square wave (never silent).
std::vector<std::int16_t> square(int frames, int amplitude = 8000, int period = 100);
// A sound made by sox: `format` are its output options, `effects` follow the
// output file ("synth 0.2 sine 440"). Empty when sox fails.
std::string sox(std::string_view ext, std::string_view format, std::string_view effects);
// MP3 through the MP3 encoder of the installed codec library; empty when
// there is none.
std::string mp3_of(const std::vector<std::int16_t>& stereo, int rate = 44100);
// A MIDI file with one note of `ms` milliseconds.
std::string midi_file(int ms);

// One parsed line of the sound log.
struct LogLine {
  std::uint32_t ms = 0;
  std::string text;
};

class Rig {
 public:
  // Files named in `dll_files` are written first (the game's Ogg support
  // files choose the library mode).
  explicit Rig(const std::vector<std::string>& dll_files = {});
  ~Rig();

  Engine& e() { return *engine_; }
  const testkit::TempDir& dir() const { return dir_; }
  void add(std::string_view name, std::string_view bytes) {
    dir_.write(name, bytes);
    engine_->files.invalidate();  // the engine listed the folder before
  }
  // Lets `ms` of virtual time pass, running the 30 ms window timer on the
  // way (and the window procedure's CD notification when `notify`).
  void run_for(std::uint32_t ms, bool notify = true);
  std::uint32_t now() { return platform_->ticks_ms(); }
  platform::NullAudioDevice& device();
  std::vector<LogLine> log();
  // Lines whose text begins with `prefix`.
  std::vector<LogLine> lines(std::string_view prefix);
  // Time of the first such line, or -1.
  std::int64_t first(std::string_view prefix);

 private:
  testkit::TempDir dir_;
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace zephel::soundtest
