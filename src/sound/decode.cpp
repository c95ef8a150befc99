// Format detection and the conversion of decoders to the mixer's format.
#include "sound/decode.h"

#include <algorithm>
#include <cstring>

#include "platform/audio.h"

namespace zephel::sound {

namespace {

bool starts(std::string_view b, std::string_view magic, std::size_t at = 0) {
  return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
}

std::string lower_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  std::string ext(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext;
}

// Skips an ID3v2 tag: some FLAC and most MP3 files begin with one.
std::size_t after_id3(std::string_view b) {
  if (!starts(b, "ID3") || b.size() < 10) return 0;
  std::size_t size = 0;
  for (int i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(b[i]) & 0x7F);
  return 10 + size;
}

constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
constexpr int kChunk = 1024;

}  // namespace

Format sniff(std::string_view b, std::string_view name) {
  if (starts(b, "RIFF") && starts(b, "WAVE", 8)) return Format::Wav;
  if (starts(b, "RIFF") && starts(b, "RMID", 8)) return Format::Midi;
  if (starts(b, "OggS")) return Format::Ogg;
  if (starts(b, "MThd")) return Format::Midi;
  std::size_t id3 = after_id3(b);
  if (starts(b, "fLaC", id3)) return Format::Flac;
  if (id3 > 0) return Format::Mp3;
  std::string ext = lower_extension(name);
  if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
      (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0)
    return ext == "wav" ? Format::Wav : Format::Mp3;
  if (ext == "wav") return Format::Wav;  // headerless files the scan may still read
  if (ext == "mp3") return Format::Mp3;
  return Format::Unknown;
}

namespace {

// Decoded stereo samples as a source, so that the stream's resampler
// brings them to the mixer's rate.
class SampleSource final : public SourceDecoder {
 public:
  SampleSource(std::vector<std::int16_t> s, int rate) : s_(std::move(s)), rate_(rate) {}
  int rate() const override { return rate_; }
  int channels() const override { return 2; }
  int read(std::int16_t* out, int frames) override {
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(frames), s_.size() / 2 - at_);
    // An empty sound has no buffer at all, and memcpy may not be given none.
    if (n > 0) std::memcpy(out, s_.data() + 2 * at_, n * 4);
    at_ += n;
    return static_cast<int>(n);
  }
  bool seek(std::int64_t) override { return false; }

 private:
  std::vector<std::int16_t> s_;
  int rate_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<std::vector<std::int16_t>> decode_wav_whole(std::string_view bytes) {
  auto wav = platform::decode_wav(bytes);
  if (!wav) return nullptr;
  if (wav->rate == kRate) return std::make_unique<std::vector<std::int16_t>>(std::move(wav->samples));
  std::size_t frames = wav->samples.size() / 2;
  auto out = std::make_unique<std::vector<std::int16_t>>();
  out->reserve(static_cast<std::size_t>(static_cast<std::uint64_t>(frames) * kRate / static_cast<std::uint64_t>(wav->rate)) * 2 + 16);
  Stream s(std::make_unique<SampleSource>(std::move(wav->samples), wav->rate));
  std::int16_t buf[2 * kChunk];
  for (int n; (n = s.read(buf, kChunk)) > 0;) out->insert(out->end(), buf, buf + 2 * n);
  return out;
}

Decoded decode(Bytes bytes, std::string_view name, MidiSynth* synth, bool midi_loop) {
  Decoded out;
  std::unique_ptr<SourceDecoder> d;
  switch (sniff(*bytes, name)) {
    case Format::Wav: out.pcm = decode_wav_whole(*bytes); return out;
    case Format::Ogg: d = open_ogg(bytes); break;
    case Format::Mp3: d = open_mp3(bytes); break;
    case Format::Flac: d = open_flac(bytes); break;
    case Format::Midi:
      if (synth && synth->ready()) d = open_midi(*synth, bytes, midi_loop);
      break;
    case Format::Unknown: break;
  }
  if (d && d->channels() > 0 && d->rate() > 0) out.stream = std::make_unique<Stream>(std::move(d));
  return out;
}

// ---- conversion to 44100 Hz stereo

Stream::Stream(std::unique_ptr<SourceDecoder> d)
    : d_(std::move(d)), channels_(d_->channels()), rate_(d_->rate()),
      step_(static_cast<std::uint64_t>(rate_) * kOne / kRate) {}

// Appends source frames (as stereo) to in_; false at the source's end.
bool Stream::refill() {
  std::int16_t raw[kChunk * 8];
  int max_frames = kChunk * 8 / std::max(channels_, 1);
  int want = std::min(kChunk, max_frames);
  int n = std::min(d_->read(raw, want), want);  // never more than the buffer holds
  if (n <= 0) return false;
  in_.resize((in_frames_ + static_cast<std::size_t>(n)) * 2);
  std::int16_t* o = in_.data() + in_frames_ * 2;
  for (int i = 0; i < n; ++i) {
    const std::int16_t* f = raw + i * channels_;
    o[2 * i] = f[0];
    o[2 * i + 1] = channels_ > 1 ? f[1] : f[0];
  }
  in_frames_ += static_cast<std::size_t>(n);
  return true;
}

int Stream::read(std::int16_t* out, int frames) {
  if (rate_ == kRate) {  // the common case: no interpolation, exact samples
    int done = 0;
    while (done < frames) {
      if (in_frames_ == 0 && (ended_ || !refill())) { ended_ = true; break; }
      int n = static_cast<int>(std::min<std::size_t>(in_frames_, static_cast<std::size_t>(frames - done)));
      std::memcpy(out + 2 * done, in_.data(), static_cast<std::size_t>(n) * 4);
      in_.erase(in_.begin(), in_.begin() + 2 * n);
      in_frames_ -= static_cast<std::size_t>(n);
      done += n;
    }
    return done;
  }
  int done = 0;
  while (done < frames) {
    std::uint64_t i = pos_ >> 32;
    if (i + 1 >= in_frames_ && !ended_ && refill()) continue;
    if (i + 1 >= in_frames_) ended_ = true;
    if (i >= in_frames_) break;
    // Past the last source frame there is nothing to lean towards: hold it.
    std::uint64_t next = i + 1 < in_frames_ ? i + 1 : i;
    auto frac = static_cast<std::int64_t>(pos_ & (kOne - 1));
    for (int c = 0; c < 2; ++c) {
      std::int64_t a = in_[i * 2 + c], b = in_[next * 2 + c];
      out[2 * done + c] = static_cast<std::int16_t>(a + ((b - a) * frac >> 32));
    }
    ++done;
    pos_ += step_;
    // Drop consumed source frames now and then, keeping one for interpolation.
    std::uint64_t whole = pos_ >> 32;
    if (whole > 4096) {
      in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(2 * whole));
      in_frames_ -= whole;
      pos_ -= whole << 32;
    }
  }
  return done;
}

bool Stream::seek(std::int64_t frame) {
  std::int64_t src = frame * rate_ / kRate;
  if (!d_->seek(src)) return false;
  in_.clear();
  in_frames_ = 0;
  pos_ = 0;
  ended_ = false;
  return true;
}

}  // namespace zephel::sound
