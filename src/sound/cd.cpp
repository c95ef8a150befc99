// CD audio from a virtual disc: track N is the file cd\trackNN with the
// extension .ogg, .flac, .wav or .mp3, loose or in the archives. A disc
// whose track 1 is missing has a data track there, as game discs do.
#include <cmath>
#include <cstdio>

#include "core/engine.h"
#include "sound/backend.h"

namespace zephel::sound {

namespace {

constexpr const char* kTrackExtensions[] = {"ogg", "flac", "wav", "mp3"};
constexpr int kMaxVolume = 65535;

std::string track_file(int n, const char* ext) {
  char name[32];
  std::snprintf(name, sizeof name, "cd\\track%02d.%s", n, ext);
  return name;
}

bool loose_track(Engine& e, int n) {
  for (const char* ext : kTrackExtensions)
    if (e.files.exists(track_file(n, ext))) return true;
  return false;
}

// The number of tracks: the highest track that has a file. Loose files are
// listed first; the archives are asked only above the highest loose one.
int count_tracks(Engine& e) {
  int loose = 0;
  for (int n = 99; n >= 1 && loose == 0; --n)
    if (loose_track(e, n)) loose = n;
  for (int n = 99; n > loose; --n)
    for (const char* ext : kTrackExtensions)
      if (archive::open_resource(e, track_file(n, ext))) return n;
  return loose;
}

int cb_of_volume(int v) {
  if (v <= 0) return kSilentCb;
  return std::max(kSilentCb, static_cast<int>(std::lround(2000.0 * std::log10(v / double(kMaxVolume)))));
}

void apply_cd_volume(Engine& e) {
  Backend* b = existing_backend(e);
  Voice* v = b ? b->mixer.voice(kCdSlot) : nullptr;
  if (v) b->mixer.locked([&] { v->volume_cb = cb_of_volume(e.sound.cd.volume); });
}

void start_track(Engine& e) {
  CdState& cd = e.sound.cd;
  cd.unplayable = true;  // until a track is found that plays
  if (cd.tracks <= 1) return;  // a data disc: nothing to play
  int n = std::min(cd.track, cd.tracks);  // beyond the last: the last one
  for (const char* ext : kTrackExtensions) {
    std::string name = track_file(n, ext);
    auto bytes = find_bytes(e, name);
    if (!bytes) continue;
    auto v = make_voice(e, name, *bytes);
    if (!v) return;
    Backend& b = backend(e);
    Voice* raw = b.mixer.install(kCdSlot, std::move(v));
    b.mixer.locked([&] {
      raw->volume_cb = cb_of_volume(cd.volume);
      raw->playing = true;
    });
    cd.unplayable = false;
    log_event(e, "play cd " + name + (cd.loop ? " loop" : " once"));
    return;
  }
}

void stop_device(Engine& e) {
  Backend* b = existing_backend(e);
  if (b && b->mixer.voice(kCdSlot)) {
    b->mixer.release(kCdSlot);
    log_event(e, "stop cd");
  }
}

// The drive's fade: the volume control steps down in a hundred steps, the
// drive stops, and after a second the control is set back.
void fade_out(Engine& e, int t) {
  int v = e.sound.cd.volume;
  for (int k = 99; k >= 1; --k) {
    std::uint32_t start = e.platform.ticks_ms();
    set_cd_volume(e, v * k / 100);
    int left = t / 100 - static_cast<int>(e.platform.ticks_ms() - start);
    interaction::idle(e, static_cast<std::uint32_t>(std::max(left, 1)), false);
  }
  stop_device(e);
  interaction::idle(e, 1000, false);
  set_cd_volume(e, v);
}

}  // namespace

bool cd_playing(Engine& e) {
  Backend* b = existing_backend(e);
  Voice* v = b ? b->mixer.voice(kCdSlot) : nullptr;
  if (!v) return false;
  bool playing = false;
  b->mixer.locked([&] { playing = v->playing && !v->ended; });
  return playing;
}

void set_cd_volume(Engine& e, int value) {
  e.sound.cd.volume = std::clamp(value, 0, kMaxVolume);
  apply_cd_volume(e);
}

void stop_cd(Engine& e) {
  sync(e);
  CdState& cd = e.sound.cd;
  if (cd.track == -1) return;
  int t = cd.fade_out_ms;
  // Only a sounding drive needs the fade (and its second of waiting).
  if (t > 0 && !e.script.cd_fade_off && cd_playing(e)) fade_out(e, t);
  else stop_device(e);
  cd.track = -1;
}

void play_cd_track(Engine& e, int track, bool loop) {
  sync(e);
  CdState& cd = e.sound.cd;
  if (track == 0) {
    stop_cd(e);
    return;
  }
  if (track == cd.track && cd_playing(e)) return;
  stop_cd(e);
  cd.track = track;
  cd.loop = loop;
  cd.stopped_ticks = 0;
  if (!cd.enabled) return;
  backend(e);
  if (!cd.open) {
    cd.tracks = count_tracks(e);
    cd.open = true;
  }
  start_track(e);
}

void on_cd_notify(Engine& e, const core::Message& m) {
  if (m.key != kCdNotifyCommand || m.x != 1) return;
  CdState& cd = e.sound.cd;
  if (!cd.loop || cd.track == -1 || cd.unplayable || cd_playing(e)) return;
  int fade = cd.fade_out_ms, track = cd.track;
  cd.fade_out_ms = 0;
  stop_cd(e);
  play_cd_track(e, track, true);
  cd.fade_out_ms = fade;
}

void close_cd(Engine& e) {
  stop_cd(e);
  e.sound.cd.open = false;
}

void set_cd_enabled(Engine& e, bool on) {
  CdState& cd = e.sound.cd;
  if (on == cd.enabled) return;
  if (!on) {
    stop_cd(e);
    cd.open = false;
    cd.enabled = false;
    return;
  }
  cd.enabled = true;
  if (cd.track != -1) {
    int track = cd.track;
    cd.track = -1;
    play_cd_track(e, track, cd.loop);
  }
}

}  // namespace zephel::sound
