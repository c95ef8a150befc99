// MIDI through the General MIDI synthesiser: one synthesiser for the
// process, one player over it per MIDI file.
#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"
#include "sound/decode.h"

namespace zephel::sound {

namespace {

// Sound fonts in the places Debian and the desktops put them, best first.
std::string find_sound_font() {
  std::vector<std::string> candidates = {
      "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf2/default-GM.sf2",
      "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2",
      "/usr/share/soundfonts/FluidR3_GM.sf2", "/usr/local/share/soundfonts/default.sf2",
  };
  if (const char* home = std::getenv("HOME")) {
    candidates.push_back(std::string(home) + "/.local/share/soundfonts/default.sf2");
    candidates.push_back(std::string(home) + "/.sounds/sf2/default.sf2");
  }
  for (const std::string& c : candidates)
    if (platform::file_size(c).value_or(0) > 0) return c;
  return {};
}

class MidiDecoder final : public SourceDecoder {
 public:
  MidiDecoder(MidiSynth& synth, Bytes bytes) : synth_(synth), bytes_(std::move(bytes)) {}
  ~MidiDecoder() override {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
    }
    synth_.reset();
  }

  bool open(bool loop) {
    player_ = new_fluid_player(static_cast<fluid_synth_t*>(synth_.synth()));
    if (!player_) return false;
    if (fluid_player_add_mem(player_, bytes_->data(), bytes_->size()) != FLUID_OK) return false;
    // Once until the file is known to last: the player repeats a file that
    // it cannot read, or one of no length, without end inside one render.
    fluid_player_set_loop(player_, 1);
    loop_ = loop;
    return fluid_player_play(player_) == FLUID_OK;
  }

  int rate() const override { return kRate; }
  int channels() const override { return 2; }

  int read(std::int16_t* out, int frames) override {
    // The player's events fall on the boundaries of these calls: render in
    // the synthesiser's own 64-frame blocks so that notes keep their time.
    constexpr int kBlock = 64;
    int done = 0;
    while (!empty_ && done < frames && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING) {
      int n = std::min(kBlock, frames - done);
      std::int16_t* at = out + 2 * done;
      fluid_synth_write_s16(static_cast<fluid_synth_t*>(synth_.synth()), n, at, 0, 2, at, 1, 2);
      if (!measured_) measure();
      if (empty_) return 0;
      done += n;
    }
    return done;
  }

  bool seek(std::int64_t frame) override {
    // Only a restart from the top is offered, and not of a file of no length.
    if (frame != 0 || empty_) return false;
    fluid_player_stop(player_);
    return fluid_player_seek(player_, 0) == FLUID_OK && fluid_player_play(player_) == FLUID_OK;
  }

 private:
  // The first block has loaded the file (or failed to). A file that could
  // not be read, or whose every event falls on its first tick, plays nothing
  // and ends at once; one that lasts repeats from here without a gap.
  void measure() {
    measured_ = true;
    if (fluid_player_get_total_ticks(player_) <= 0) {
      empty_ = true;
      fluid_player_stop(player_);
      synth_.reset();
      return;
    }
    if (loop_) fluid_player_set_loop(player_, -1);
  }

  MidiSynth& synth_;
  Bytes bytes_;
  fluid_player_t* player_ = nullptr;
  bool loop_ = false, measured_ = false, empty_ = false;
};

void quiet_log(int, const char*, void*) {}

}  // namespace

MidiSynth::MidiSynth() {
  font_ = find_sound_font();
  if (font_.empty()) return;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, quiet_log, nullptr);
  fluid_settings_t* s = new_fluid_settings();
  if (!s) return;
  fluid_settings_setnum(s, "synth.sample-rate", kRate);
  fluid_settings_setnum(s, "synth.gain", 0.5);
  fluid_settings_setstr(s, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(s);
  if (!synth || fluid_synth_sfload(synth, font_.c_str(), 1) == FLUID_FAILED) {
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(s);
    font_.clear();
    return;
  }
  settings_ = s;
  synth_ = synth;
}

MidiSynth::~MidiSynth() {
  if (synth_) delete_fluid_synth(static_cast<fluid_synth_t*>(synth_));
  if (settings_) delete_fluid_settings(static_cast<fluid_settings_t*>(settings_));
}

void MidiSynth::reset() {
  if (synth_) fluid_synth_system_reset(static_cast<fluid_synth_t*>(synth_));
}

std::unique_ptr<SourceDecoder> open_midi(MidiSynth& synth, Bytes bytes, bool loop) {
  auto d = std::make_unique<MidiDecoder>(synth, std::move(bytes));
  if (!d->open(loop)) return nullptr;
  return d;
}

}  // namespace zephel::sound
