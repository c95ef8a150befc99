// WAV decoding through SDL's loader, converted to the mixer's format.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio.h"

namespace zephel::platform {

namespace {

// Longer sounds are refused rather than decoded into gigabytes.
constexpr std::uint64_t kMaxFrames = std::uint64_t{kAudioRate} * 60 * 20;

std::uint32_t le32(std::string_view b, std::size_t at) {
  auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

unsigned le16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

constexpr unsigned kImaAdpcm = 0x11, kExtensible = 0xFFFE;

// SDL's IMA-ADPCM decoder writes past the buffer it made (and reports more
// than it made) when the last block is cut short and the format says a block
// holds fewer samples than its size does. Such data goes over in whole
// blocks only; a file shorter than one block then has no sound in it.
std::uint64_t safe_data_length(std::string_view format, std::uint64_t data_len) {
  unsigned tag = le16(format, 0);
  if (tag == kExtensible && format.size() >= 26) tag = le16(format, 24);  // the subformat's tag
  if (tag != kImaAdpcm) return data_len;
  unsigned channels = le16(format, 2), block = le16(format, 12);
  unsigned declared = format.size() >= 20 ? le16(format, 18) : 0;  // 0: SDL works it out itself
  if (channels == 0 || block == 0 || declared == 0) return data_len;
  // A block: a 4-byte header a channel (one sample), then two samples a byte.
  unsigned header = 4 * channels;
  if (block > header && declared == (block - header) * 2 / channels + 1) return data_len;
  return data_len / block * block;
}

// A well-formed file of the format and data chunks alone, every length
// checked against the bytes really there: SDL never sees a declared size
// that the file does not hold (it would allocate it).
std::string rebuild(std::string_view b, std::size_t fmt, std::uint32_t fmt_len, std::size_t data,
                    std::uint64_t data_len) {
  data_len = safe_data_length(b.substr(fmt + 8, fmt_len), data_len);
  std::string out = "RIFF";
  put32(out, static_cast<std::uint32_t>(4 + 8 + fmt_len + (fmt_len & 1) + 8 + data_len));
  out += "WAVEfmt ";
  put32(out, fmt_len);
  out.append(b.substr(fmt + 8, fmt_len));
  if (fmt_len & 1) out.push_back('\0');
  out += "data";
  put32(out, static_cast<std::uint32_t>(data_len));
  out.append(b.substr(data + 8, static_cast<std::size_t>(data_len)));
  return out;
}

// The chunks of a RIFF file, walked by their lengths.
std::optional<std::string> rebuild_by_chunks(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  std::size_t fmt = 0, pos = 12;
  std::uint32_t fmt_len = 0;
  while (b.size() - pos >= 8) {
    std::string_view id = b.substr(pos, 4);
    std::uint64_t len = le32(b, pos + 4), room = b.size() - pos - 8;
    if (id == "fmt ") {
      if (len < 16 || len > room) return std::nullopt;
      fmt = pos;
      fmt_len = static_cast<std::uint32_t>(len);
    } else if (id == "data") {
      if (fmt_len == 0) return std::nullopt;
      return rebuild(b, fmt, fmt_len, pos, std::min(len, room));  // a cut file keeps what it has
    }
    pos += 8 + static_cast<std::size_t>(std::min(len + (len & 1), room));
  }
  return std::nullopt;
}

// Files written by careless tools: the format and data chunks found by a
// byte scan, as the engine always found them. Nothing without both.
std::optional<std::string> rebuild_by_scan(std::string_view b) {
  std::size_t fmt = b.find("fmt ");
  if (fmt == std::string_view::npos || b.size() - fmt < 8) return std::nullopt;
  std::uint32_t fmt_len = le32(b, fmt + 4);
  if (fmt_len < 16 || fmt_len > b.size() - fmt - 8) return std::nullopt;
  std::size_t data = b.find("data", fmt + 8 + fmt_len);
  if (data == std::string_view::npos || b.size() - data < 8) return std::nullopt;
  std::uint64_t data_len = std::min<std::uint64_t>(le32(b, data + 4), b.size() - data - 8);
  return rebuild(b, fmt, fmt_len, data, data_len);
}

struct Loaded {
  SDL_AudioSpec desc{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  ~Loaded() { SDL_FreeWAV(buf); }
};

// `bytes` is a rebuilt file, its data chunk of `data_len` bytes.
bool load(std::string_view bytes, std::uint64_t data_len, Loaded& out) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  if (SDL_LoadWAV_RW(rw, 1, &out.desc, &out.buf, &out.len) == nullptr) return false;
  // The length SDL reports is not trusted past what the data can decode
  // to: no format it reads gives more than four bytes for a byte of data.
  out.len = static_cast<Uint32>(std::min<std::uint64_t>(out.len, 4 * data_len));
  return true;
}

// To 16-bit stereo at the file's own rate (the engine resamples).
std::optional<WavPcm> convert(const Loaded& w) {
  WavPcm out;
  out.rate = w.desc.freq;
  if (w.desc.channels == 0 || w.desc.freq <= 0) return std::nullopt;
  std::uint64_t bytes_per_frame = SDL_AUDIO_BITSIZE(w.desc.format) / 8 * w.desc.channels;
  if (bytes_per_frame == 0) return std::nullopt;
  std::uint64_t frames = w.len / bytes_per_frame;
  if (frames * kAudioRate / static_cast<std::uint64_t>(w.desc.freq) > kMaxFrames) return std::nullopt;
  std::size_t len = static_cast<std::size_t>(frames * bytes_per_frame);
  if (len == 0) return out;  // a sound of no frames: it opens and ends at once
  if (w.desc.format == AUDIO_S16SYS && w.desc.channels == 2) {
    out.samples.resize(len / 2);
    std::memcpy(out.samples.data(), w.buf, len);
    return out;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, w.desc.format, w.desc.channels, w.desc.freq, AUDIO_S16SYS, 2, w.desc.freq) < 0)
    return std::nullopt;
  std::vector<Uint8> work(len * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), w.buf, len);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
  std::size_t out_len = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : len;
  out.samples.resize(std::min(out_len, work.size()) / 4 * 2);
  if (!out.samples.empty()) std::memcpy(out.samples.data(), work.data(), out.samples.size() * 2);
  return out;
}

void set_lenient_hints() {
  static bool done = false;
  if (done) return;
  done = true;
  // The rebuilt files are exact, but a fact chunk is never trusted.
  SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "ignore");
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "dropframe");
}

}  // namespace

std::optional<WavPcm> decode_wav(std::string_view bytes) {
  if (bytes.size() > 0x7FFFFFFF) return std::nullopt;
  set_lenient_hints();
  auto clean = rebuild_by_chunks(bytes);
  if (!clean) clean = rebuild_by_scan(bytes);
  Loaded w;
  if (!clean) return std::nullopt;
  std::uint32_t fmt_len = le32(*clean, 16);
  std::uint64_t data_len = le32(*clean, 20 + fmt_len + (fmt_len & 1) + 4);
  if (!load(*clean, data_len, w)) return std::nullopt;
  return convert(w);
}

}  // namespace zephel::platform
