// Commands of the sound channels, the wave player and the voice volumes.
#include "core/engine.h"
#include "core/readers.h"
#include "sound/backend.h"

namespace zephel {

namespace {

struct ChannelFile {
  int channel;
  std::string file;
};

ChannelFile read_channel_file(Engine& e) {
  int c = core::read_int_arg(e);
  core::expect_comma(e);
  return {c, core::read_string_arg(e)};
}

}  // namespace

// dwave channel, "file"
void cmd_dwave(Engine& e) {
  auto a = read_channel_file(e);
  sound::dwave(e, a.channel, a.file, false);
}

// dwaveloop channel, "file"
void cmd_dwaveloop(Engine& e) {
  auto a = read_channel_file(e);
  sound::dwave(e, a.channel, a.file, true);
}

// dwaveload channel, "file"
void cmd_dwaveload(Engine& e) {
  auto a = read_channel_file(e);
  sound::dwaveload(e, a.channel, a.file);
}

// dwaveplay channel
void cmd_dwaveplay(Engine& e) {
  int c = core::read_int_arg(e);
  if (c >= 0 && c < sound::kChannelCount) sound::start_channel(e, c, false);
}

// dwaveplayloop channel
void cmd_dwaveplayloop(Engine& e) {
  int c = core::read_int_arg(e);
  if (c >= 0 && c < sound::kChannelCount) sound::start_channel(e, c, true);
}

// dwavestop channel
void cmd_dwavestop(Engine& e) {
  int c = core::read_int_arg(e);
  if (c >= 0 && c < sound::kChannelCount) sound::stop_channel(e, c);
}

// chvol channel, volume
void cmd_chvol(Engine& e) {
  int c = core::read_int_arg(e);
  core::expect_comma(e);
  sound::chvol(e, c, core::read_int_arg(e));
}

// voicevol volume
void cmd_voicevol(Engine& e) { sound::set_voice_attenuation(e, 100 - sound::read_volume(e)); }

// defvoicevol volume
void cmd_defvoicevol(Engine& e) { cmd_voicevol(e); }

// sevol volume
void cmd_sevol(Engine& e) { sound::set_se_attenuation(e, 100 - sound::read_volume(e)); }

// defsevol volume
void cmd_defsevol(Engine& e) { cmd_sevol(e); }

// getvoicevol %var
void cmd_getvoicevol(Engine& e) { sound::store_in_variable(e, "getvoicevol", 100 - e.sound.voice_att); }

// getsevol %var
void cmd_getsevol(Engine& e) { sound::store_in_variable(e, "getsevol", 100 - e.sound.se_att); }

// wave "file"
void cmd_wave(Engine& e) { sound::play_wave(e, core::read_string_arg(e), false, false); }

// waveloop "file"
void cmd_waveloop(Engine& e) { sound::play_wave(e, core::read_string_arg(e), true, false); }

// wavestop
void cmd_wavestop(Engine& e) { sound::stop_wave(e); }

// dsound
void cmd_dsound(Engine& e) { sound::backend(e); }

// voltest
void cmd_voltest(Engine&) {}

}  // namespace zephel
