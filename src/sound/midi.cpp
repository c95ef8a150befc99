// The MIDI player: one file at a time through the General MIDI synthesiser.
#include "core/engine.h"
#include "sound/backend.h"

namespace zephel::sound {

void stop_midi(Engine& e) {
  sync(e);
  Backend* b = existing_backend(e);
  if (b && b->mixer.voice(kMidiSlot)) {
    b->mixer.release(kMidiSlot);
    log_event(e, "stop midi");
  }
  e.sound.midi.name.clear();
}

void play_midi(Engine& e, std::string_view name, bool loop) {
  stop_midi(e);
  if (name.empty()) return;
  MidiState& m = e.sound.midi;
  m.name = std::string(name);
  auto bytes = find_bytes(e, name);
  // Another extension goes through a decompression plug-in that makes MIDI of it.
  Expanded x = bytes && extension(name, true) != "mid"
                   ? expand_with_plugin(e, name, extension(name, true), true, *bytes)
                   : Expanded::Done;
  if (x == Expanded::Failed) return;
  if (!bytes || x == Expanded::NoPlugin) {
    if (quiet_missing(e)) return;
    report_missing(e, name);
  }
  m.loop = loop;
  auto v = make_voice(e, name, *bytes, true, loop);
  if (!v) return;  // no sound font, or not a MIDI file: silence
  Backend& b = backend(e);
  Voice* raw = b.mixer.install(kMidiSlot, std::move(v));
  b.mixer.locked([&] {
    raw->loop = loop;  // a MIDI player repeats the file itself; other sounds loop here
    raw->stream_loop.store(loop);
    raw->playing = true;
  });
  log_event(e, "play midi " + std::string(name) + (loop ? " loop" : " once"));
}

}  // namespace zephel::sound
