/*
 * Builds WAV, MP3, MIDI and sox sounds as byte strings, and runs an engine on a headless platform
 * to see how it plays them. The generators share no state, so their bytes can go into a Rig's
 * folder or into a folder of the test's own. A Rig makes the platform, then the engine on it, then
 * starts the sound part. Time moves on through run_for, which takes the clock, the window timer
 * and the queued messages in step. What was heard comes back from log, which lines and first
 * narrow down.
 */
#include "sound_rig.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "sound/backend.h"

namespace zephel::soundtest {

namespace {

// Low byte first, as RIFF fields are stored; bits above the 16th are dropped. 0x0161 goes out as
// 61 01.
void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

}  // namespace

std::string wav_of(const std::vector<std::int16_t>& samples, int rate, int channels) {
  std::string s = "RIFF";
  auto data_len = static_cast<std::uint32_t>(samples.size() * 2);
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36. With no samples the file is 44 bytes long.
  put32(s, 36 + data_len);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, static_cast<unsigned>(channels));
  put32(s, static_cast<std::uint32_t>(rate));
  put32(s, static_cast<std::uint32_t>(rate * channels * 2));
  put16(s, static_cast<unsigned>(channels * 2));
  put16(s, 16);
  s += "data";
  put32(s, data_len);
  for (std::int16_t v : samples) put16(s, static_cast<std::uint16_t>(v));
  return s;
}

std::string ima_adpcm_wav(int channels, int block_align, int samples_per_block, std::string_view data) {
  std::string s = "RIFF";
  // Counted as in wav_of, but with 20 format bytes: five data bytes give 45 here and a file of 53
  // bytes.
  put32(s, static_cast<std::uint32_t>(4 + 8 + 20 + 8 + data.size()));
  s += "WAVEfmt ";
  put32(s, 20);
  put16(s, 0x11);
  put16(s, static_cast<unsigned>(channels));
  put32(s, 22050);
  // The max keeps a block of 0 samples from dividing by zero, since callers may pass layouts that
  // make no sense.
  put32(s, static_cast<std::uint32_t>(22050 * block_align / std::max(samples_per_block, 1)));
  put16(s, static_cast<unsigned>(block_align));
  put16(s, 4);
  put16(s, 2);  // the extra format bytes: the samples in a block
  put16(s, static_cast<unsigned>(samples_per_block));
  s += "data";
  put32(s, static_cast<std::uint32_t>(data.size()));
  s += data;
  return s;
}

std::vector<std::int16_t> square(int frames, int amplitude, int period) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    // Each half period holds one sign: with period 100, frames 0 to 49 are positive and 50 to 99
    // negative. Half the period is the divisor, so period must be at least 2.
    auto v = static_cast<std::int16_t>((i / (period / 2)) % 2 ? -amplitude : amplitude);
    out[2 * static_cast<std::size_t>(i)] = out[2 * static_cast<std::size_t>(i) + 1] = v;
  }
  return out;
}

std::string sox(std::string_view ext, std::string_view format, std::string_view effects) {
  testkit::TempDir work;
  std::string path = work.file("out." + std::string(ext));
  // Only the path is quoted; format and effects are left for the shell to split into separate
  // arguments.
  std::string cmd = "sox -q -n " + std::string(format) + " '" + path + "' " + std::string(effects) + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return work.read("out." + std::string(ext));
}

std::string mp3_of(const std::vector<std::int16_t>& stereo, int rate) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
  if (!codec) codec = avcodec_find_encoder_by_name("libshine");
  if (!codec) return {};
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = rate;
  ctx->bit_rate = 128000;
  av_channel_layout_default(&ctx->ch_layout, 2);
  // Takes the first format the encoder lists, so the sample loop below has to convert to whichever
  // of the three that is.
  ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16P;
  std::string out;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return {};
  }
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  // One frame sent may yield no packet or several, so this takes packets until the encoder has
  // none ready.
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      out.append(reinterpret_cast<const char*>(pkt->data), static_cast<std::size_t>(pkt->size));
      av_packet_unref(pkt);
    }
  };
  std::size_t frames = stereo.size() / 2, at = 0;
  while (at < frames) {
    // av_frame_get_buffer sizes the buffer from these three fields, and av_frame_unref clears
    // them, so they are set again on each round.
    frame->nb_samples = ctx->frame_size;
    frame->format = ctx->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    av_frame_get_buffer(frame, 0);
    for (int i = 0; i < ctx->frame_size; ++i, ++at) {
      for (int c = 0; c < 2; ++c) {
        // The last frame is filled up with silence: at a frame size of 1152, 44100 frames become
        // 39 blocks with 828 zero frames at the end.
        std::int16_t v = at < frames ? stereo[2 * at + static_cast<std::size_t>(c)] : 0;
        if (ctx->sample_fmt == AV_SAMPLE_FMT_S16P) reinterpret_cast<std::int16_t*>(frame->data[c])[i] = v;
        else if (ctx->sample_fmt == AV_SAMPLE_FMT_S32P) reinterpret_cast<std::int32_t*>(frame->data[c])[i] = v << 16;
        else reinterpret_cast<float*>(frame->data[c])[i] = static_cast<float>(v) / 32768.0f;
      }
    }
    avcodec_send_frame(ctx, frame);
    av_frame_unref(frame);
    drain();
  }
  // A null frame tells the encoder that the input is over, so that it hands out what it still
  // holds; without it the end of the sound would be lost.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return out;
}

std::string midi_file(int ms) {
  // 96 ticks a quarter at 120 bpm: one tick is 500/96 ms.
  int ticks = ms * 96 / 500;
  std::string track;
  // The explicit lengths matter: these strings hold zero bytes, at which a plain literal would
  // end.
  track += std::string("\x00\xC0\x00", 3);       // program 0
  track += std::string("\x00\x90\x3C\x64", 4);   // note on
  // The delta time as a variable-length number.
  std::string delta;
  unsigned v = static_cast<unsigned>(ticks);
  // Seven bits a byte, highest group first, with the top bit set on all but the last. For 1000 ms,
  // 192 ticks become 81 40.
  delta.push_back(static_cast<char>(v & 0x7F));
  while (v >>= 7) delta.insert(delta.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  track += delta + std::string("\x80\x3C\x40", 3);  // note off
  track += std::string("\x00\xFF\x2F\x00", 4);      // end of track
  std::string s = "MThd";
  // The closing 0x60 is the 96 ticks a quarter used to work out the note's length; the two must
  // change together.
  s += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 10);
  s += "MTrk";
  // The length goes high byte first, unlike in the WAV files, and is written last because the
  // track has to be complete to be measured.
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((track.size() >> shift) & 0xFF));
  return s + track;
}

// ---- the rig

Rig::Rig(const std::vector<std::string>& dll_files) {
  for (const std::string& f : dll_files) dir_.write(f, "");
  std::string error;
  platform_ = platform::make_headless(platform::HeadlessOptions{}, error);
  core::Options o;
  o.game_dir = dir_.path();
  o.headless = true;
  engine_ = std::make_unique<Engine>(*platform_, o);
  sound::init(*engine_);
}

Rig::~Rig() {
  // Needs a living engine, so it comes before the reset.
  sound::stop_all_now(*engine_);
  engine_.reset();
}

void Rig::run_for(std::uint32_t ms, bool notify) {
  while (ms > 0) {
    // The window timer falls due on every multiple of 30 ms.
    std::uint32_t to_tick = 30 - now() % 30;
    // Stops at each timer point instead of sleeping past it: from 50, a run of 100 ms goes in
    // steps of 10, 30, 30 and 30. A run that ends between two points fires no tick there, and the
    // next call picks up the same rhythm from the clock.
    std::uint32_t step = std::min(ms, to_tick);
    platform_->sleep_ms(step, platform::WaitFor::Time);
    ms -= step;
    if (now() % 30 == 0) sound::timer_tick(*engine_);
    core::Message m;
    // Empties the queue after each step, dropping messages of other kinds. Without notify nothing
    // is taken and the messages stay queued.
    while (notify && engine_->messages.take(m))
      if (m.kind == core::MessageKind::Command) sound::on_cd_notify(*engine_, m);
  }
  sound::sync(*engine_);
}

platform::NullAudioDevice& Rig::device() {
  // The cast is to a reference, so a device of another type throws std::bad_cast.
  return dynamic_cast<platform::NullAudioDevice&>(sound::backend(*engine_).mixer.device());
}

std::vector<LogLine> Rig::log() {
  sound::sync(*engine_);
  std::vector<LogLine> out;
  if (!engine_->sound.backend) return out;
  for (const std::string& r : device().records()) {
    // A record is a time, a space and the text: "120 play midi a.mid" splits into 120 and "play
    // midi a.mid".
    std::size_t sp = r.find(' ');
    out.push_back({static_cast<std::uint32_t>(std::stoul(r.substr(0, sp))), r.substr(sp + 1)});
  }
  return out;
}

// Parses the whole log again on each call. The match is on the bare prefix, so "end ch1" also
// finds "end ch199".
std::vector<LogLine> Rig::lines(std::string_view prefix) {
  std::vector<LogLine> out;
  for (LogLine& l : log())
    if (l.text.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

std::int64_t Rig::first(std::string_view prefix) {
  auto l = lines(prefix);
  // The wider signed type holds every 32-bit time and leaves -1 free, so a line at time 0 is not
  // mistaken for none.
  return l.empty() ? -1 : static_cast<std::int64_t>(l.front().ms);
}

}  // namespace zephel::soundtest
