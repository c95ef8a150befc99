// Commands of the music players, MIDI and the CD.
#include <cstdlib>

#include "core/engine.h"
#include "core/readers.h"
#include "sound/backend.h"

namespace zephel {

namespace {

// bgm and mp3loop: "(p)file" loops back to p seconds.
void play_looping(Engine& e, const std::string& arg) {
  std::string text, file;
  e.sound.music.resumable = true;
  if (sound::split_loop_point(arg, text, file)) sound::play_music(e, file, true, true, text);
  else sound::play_music(e, arg, true, false, {});
}

void set_music_volume(Engine& e) {
  int a = 100 - sound::read_volume(e);
  e.sound.music_base_att = a;
  sound::set_music_attenuation(e, a);
}

// play and playonce: "*N" (or *N) is a CD track, anything else a MIDI file.
void play_track_or_midi(Engine& e, bool loop) {
  core::skip_blanks(e);
  if (e.script.here() == '*') {
    ++e.script.cursor;
    sound::play_cd_track(e, core::read_int_arg(e), loop);
    return;
  }
  std::string arg = core::read_string_arg(e);
  if (!arg.empty() && arg[0] == '*') sound::play_cd_track(e, std::atoi(arg.c_str() + 1), loop);
  else sound::play_midi(e, arg, loop);
}

}  // namespace

// bgm "file"
void cmd_bgm(Engine& e) { play_looping(e, core::read_string_arg(e)); }

// mp3loop "file"
void cmd_mp3loop(Engine& e) { cmd_bgm(e); }

// mp3 "file"
void cmd_mp3(Engine& e) {
  e.sound.music.resumable = false;
  sound::play_music(e, core::read_string_arg(e), false, false, {});
}

// bgmonce "file"
void cmd_bgmonce(Engine& e) { cmd_mp3(e); }

// mp3save "file"
void cmd_mp3save(Engine& e) {
  e.sound.music.resumable = true;
  sound::play_music(e, core::read_string_arg(e), false, false, {});
}

// bgmsave "file"
void cmd_bgmsave(Engine& e) { cmd_mp3save(e); }

// mp3stop
void cmd_mp3stop(Engine& e) { sound::stop_music(e); }

// bgmstop
void cmd_bgmstop(Engine& e) { sound::stop_music(e); }

// mp3fadein ms
void cmd_mp3fadein(Engine& e) { e.sound.music.fade_in_ms = core::read_int_arg(e); }

// bgmfadein ms
void cmd_bgmfadein(Engine& e) { cmd_mp3fadein(e); }

// mp3fadeout ms
void cmd_mp3fadeout(Engine& e) { e.sound.music.fade_out_ms = core::read_int_arg(e); }

// bgmfadeout ms
void cmd_bgmfadeout(Engine& e) { cmd_mp3fadeout(e); }

// bgmvol volume
void cmd_bgmvol(Engine& e) { set_music_volume(e); }

// mp3vol volume
void cmd_mp3vol(Engine& e) { set_music_volume(e); }

// defbgmvol volume
void cmd_defbgmvol(Engine& e) { set_music_volume(e); }

// defmp3vol volume
void cmd_defmp3vol(Engine& e) { set_music_volume(e); }

// getbgmvol %var
void cmd_getbgmvol(Engine& e) {
  sound::sync(e);
  sound::store_in_variable(e, "getbgmvol", 100 - e.sound.music_att);
}

// getmp3vol %var
void cmd_getmp3vol(Engine& e) {
  sound::sync(e);
  sound::store_in_variable(e, "getmp3vol", 100 - e.sound.music_att);
}

// bgmdownmode n
void cmd_bgmdownmode(Engine& e) {
  e.sound.duck_music = core::read_int_arg(e) != 0;
  sound::music_settings_changed(e);
}

// delbgmvol
void cmd_delbgmvol(Engine& e) { e.sound.delbgmvol = true; }

// loopbgm "intro", "loop"
void cmd_loopbgm(Engine& e) {
  std::string intro = core::read_string_arg(e);
  core::expect_comma(e);
  std::string loop = core::read_string_arg(e);
  e.sound.music.resumable = true;
  sound::play_loop_bgm(e, intro, loop);
}

// loopbgmstop
void cmd_loopbgmstop(Engine& e) { sound::stop_loop_bgm(e); }

// play "file" | *track
void cmd_play(Engine& e) { play_track_or_midi(e, true); }

// playonce "file" | *track
void cmd_playonce(Engine& e) { play_track_or_midi(e, false); }

// playstop
void cmd_playstop(Engine& e) {
  sound::stop_cd(e);
  sound::stop_midi(e);
}

// stop
void cmd_stop(Engine& e) {
  sound::stop_cd(e);
  sound::stop_midi(e);
  sound::stop_wave(e);
  sound::stop_music(e);
}

// cdfadeout ms
void cmd_cdfadeout(Engine& e) { e.sound.cd.fade_out_ms = core::read_int_arg(e); }

// getcdvol %var
void cmd_getcdvol(Engine& e) { sound::store_in_variable(e, "getcdvol", e.sound.cd.volume); }

// setcdvol value
void cmd_setcdvol(Engine& e) { sound::set_cd_volume(e, core::read_int_arg(e)); }

// setcdrestorevol value
void cmd_setcdrestorevol(Engine& e) { e.sound.cd.restore_volume = core::read_int_arg(e); }

// resetcdrestorevol
void cmd_resetcdrestorevol(Engine& e) { e.sound.cd.restore_volume = -1; }

// restorecdvol
void cmd_restorecdvol(Engine& e) {
  if (e.sound.cd.restore_volume != -1) sound::set_cd_volume(e, e.sound.cd.restore_volume);
}

}  // namespace zephel
