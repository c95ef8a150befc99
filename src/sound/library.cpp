// The Ogg playback library's procedures, served by the engine itself: a
// second bank of 200 channels in the mixer. A game that ships the library's
// files gets these; the names and results are those the scripts rely on.
#include <cmath>

#include "core/engine.h"
#include "sound/backend.h"

namespace zephel::sound {

namespace {

int lib_slot(int c) { return kLibBase + c; }

// The library's own volume unit in the log: hundredths of a decibel.
std::string cb_text(int cb) { return std::to_string(cb); }

}  // namespace

// Open: any format the engine decodes, as a loose file or an archive entry.
bool lib_open(Engine& e, int c, std::string_view name) {
  Backend& b = backend(e);
  sync(e);
  b.mixer.release(lib_slot(c));
  auto bytes = find_bytes(e, name);
  if (!bytes) return false;
  auto v = make_voice(e, name, *bytes);
  if (!v) return false;
  b.mixer.install(lib_slot(c), std::move(v));
  return true;
}

void lib_close(Engine& e, int c) {
  Backend* b = existing_backend(e);
  if (!b || !b->mixer.voice(lib_slot(c))) return;
  b->mixer.release(lib_slot(c));
  log_event(e, "stop " + slot_name(lib_slot(c)));
}

namespace {

void start(Engine& e, int c, bool loop, std::int64_t loop_frame) {
  Backend& b = backend(e);
  Voice* v = b.mixer.voice(lib_slot(c));
  if (!v) return;
  b.mixer.locked([&] {
    v->loop = loop;
    v->loop_frame.store(loop_frame);
    v->stream_loop.store(loop);
    v->playing = true;
  });
  std::string how = !loop ? "once" : loop_frame > 0 ? "loop@" + std::to_string(loop_frame) : "loop";
  log_event(e, "play " + slot_name(lib_slot(c)) + " " + v->name + " " + how);
}

}  // namespace

void lib_play(Engine& e, int c, bool loop) { start(e, c, loop, 0); }

// Play2: loops for ever, going back to the loop point at each end.
void lib_play2(Engine& e, int c, double loop_seconds) {
  start(e, c, true, static_cast<std::int64_t>(std::llround(loop_seconds * kRate)));
}

bool lib_is_playing(Engine& e, int c) {
  sync(e);
  Backend* b = existing_backend(e);
  if (!b) return false;
  Voice* v = b->mixer.voice(lib_slot(c));
  if (!v) return false;
  bool playing = false;
  b->mixer.locked([&] { playing = v->playing && !v->ended; });
  return playing;
}

int lib_volume_of(Engine& e, int c) {
  Backend* b = existing_backend(e);
  Voice* v = b ? b->mixer.voice(lib_slot(c)) : nullptr;
  if (!v) return 0;
  int cb = 0;
  b->mixer.locked([&] { cb = v->volume_cb; });
  return cb;
}

void lib_volume(Engine& e, int c, int cb) {
  Backend* b = existing_backend(e);
  Voice* v = b ? b->mixer.voice(lib_slot(c)) : nullptr;
  if (!v) return;
  cb = std::clamp(cb, kSilentCb, 0);
  b->mixer.locked([&] {
    v->volume_cb = cb;
    if (!v->fade.close) v->fade.active = false;
  });
  log_event(e, "volume " + slot_name(lib_slot(c)) + " " + cb_text(cb));
}

// Fade: the mixer moves the volume frame by frame; with `close` the channel
// closes at the end (the main thread frees it when it hears of it).
void lib_fade(Engine& e, int c, int from_cb, int to_cb, int ms, bool close) {
  Backend* b = existing_backend(e);
  Voice* v = b ? b->mixer.voice(lib_slot(c)) : nullptr;
  if (!v) return;
  from_cb = std::clamp(from_cb, kSilentCb, 0);
  to_cb = std::clamp(to_cb, kSilentCb, 0);
  std::uint64_t frames = (static_cast<std::uint64_t>(std::max(ms, 0)) * kRate + 999) / 1000;
  b->mixer.locked([&] {
    v->volume_cb = from_cb;
    v->fade = Fade{true, from_cb, to_cb, std::max<std::uint64_t>(frames, 1), 0, close};
  });
  log_event(e, "fade " + slot_name(lib_slot(c)) + " " + cb_text(from_cb) + " " + cb_text(to_cb) + " " +
                   std::to_string(ms) + (close ? " close" : ""));
}

// ---------------------------------------------------------------- for the Lua functions

bool ogg_open(Engine& e, int c, std::string_view name) { return lib_open(e, c, name); }
void ogg_play(Engine& e, int c, bool loop) { lib_play(e, c, loop); }
void ogg_play2(Engine& e, int c, double loop_seconds) { lib_play2(e, c, loop_seconds); }
void ogg_close(Engine& e, int c) { lib_close(e, c); }
void ogg_volume(Engine& e, int c, int cb) { lib_volume(e, c, cb); }
bool ogg_is_playing(Engine& e, int c) { return lib_is_playing(e, c); }
void ogg_fade(Engine& e, int c, int from_cb, int to_cb, int ms, bool close) {
  lib_fade(e, c, from_cb, to_cb, ms, close);
}

}  // namespace zephel::sound
