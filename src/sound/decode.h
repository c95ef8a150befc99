// Sound decoders. Every decoded sound comes out in the mixer's format:
// 44100 Hz, stereo, signed 16-bit, interleaved. Short sounds (WAV) are
// decoded whole; compressed formats are streams that the feeder decodes
// ahead of the mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::sound {

constexpr int kRate = 44100;

enum class Format : std::uint8_t { Unknown, Wav, Ogg, Mp3, Flac, Midi };

// The format from the first bytes; the name's extension only breaks ties
// (headerless MP3).
Format sniff(std::string_view bytes, std::string_view name);

// A decoder in its own format: `channels` interleaved channels at `rate`.
class SourceDecoder {
 public:
  virtual ~SourceDecoder() = default;
  virtual int rate() const = 0;
  virtual int channels() const = 0;
  // Up to `frames` frames into `out` (frames × channels samples); 0 at the end.
  virtual int read(std::int16_t* out, int frames) = 0;
  virtual bool seek(std::int64_t frame) = 0;
};

// A decoder converted to the mixer's format.
class Stream {
 public:
  explicit Stream(std::unique_ptr<SourceDecoder> d);
  // Up to `frames` stereo frames at 44100 Hz; 0 at the end.
  int read(std::int16_t* out, int frames);
  // To this frame of the output (44100 Hz) timeline.
  bool seek(std::int64_t frame);

 private:
  bool refill();

  std::unique_ptr<SourceDecoder> d_;
  int channels_, rate_;
  std::vector<std::int16_t> in_;  // source frames, as stereo
  std::size_t in_frames_ = 0;
  // Linear interpolation between source frames; `pos_` is the output's
  // position in source frames, 32.32 fixed point, relative to in_[0].
  std::uint64_t pos_ = 0, step_;
  bool ended_ = false;
};

class MidiSynth;

// Bytes that stay alive as long as the decoder reading them.
using Bytes = std::shared_ptr<const std::string>;

std::unique_ptr<SourceDecoder> open_ogg(Bytes bytes);
std::unique_ptr<SourceDecoder> open_mp3(Bytes bytes);
std::unique_ptr<SourceDecoder> open_flac(Bytes bytes);
std::unique_ptr<SourceDecoder> open_midi(MidiSynth& synth, Bytes bytes, bool loop);

// Whole WAV decode through the platform's loader.
std::unique_ptr<std::vector<std::int16_t>> decode_wav_whole(std::string_view bytes);

// The one General MIDI synthesiser of the process, made on first use with
// the first sound font found in the standard places.
class MidiSynth {
 public:
  MidiSynth();
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;
  bool ready() const { return synth_ != nullptr; }
  void* synth() const { return synth_; }
  const std::string& font() const { return font_; }
  // Silences every note (a player was stopped).
  void reset();

 private:
  void* settings_ = nullptr;
  void* synth_ = nullptr;
  std::string font_;
};

// The decoded sound ready for a voice: a whole buffer or a stream.
struct Decoded {
  std::unique_ptr<std::vector<std::int16_t>> pcm;
  std::unique_ptr<Stream> stream;
  bool ok() const { return pcm || stream; }
};

// Opens any supported format. `synth` may be null (MIDI then fails).
Decoded decode(Bytes bytes, std::string_view name, MidiSynth* synth, bool midi_loop);

}  // namespace zephel::sound
