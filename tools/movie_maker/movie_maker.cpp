// Movies made with FFmpeg's own encoders (see movie_maker.h).
#include "movie_maker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zephel::movietest {

namespace {

// Encodes a recipe of colours into movie bytes, and decodes movie files back into RGB frames.
// make_movie opens an encoder for each stream, writes the header, then the pictures, then the
// tone, then the trailer, all into a temporary file that it reads back and removes. Both writers
// pass their frames to drain, which moves finished packets to the muxer. An Encoder owns its codec
// context alone; its stream belongs to the format context. decode_all works by itself, from a
// path.
struct Encoder {
  AVCodecContext* ctx = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&ctx); }
};

// Sends one frame and writes out the packets that are ready, which may be none, since an encoder
// can hold frames back. A null frame flushes what is held, and no frame may follow it.
bool drain(AVFormatContext* fmt, Encoder& enc, AVFrame* frame) {
  if (avcodec_send_frame(enc.ctx, frame) < 0) return false;
  AVPacket* pkt = av_packet_alloc();
  bool ok = true;
  while (avcodec_receive_packet(enc.ctx, pkt) == 0) {
    // The muxer may choose another time base for the stream when the header is written, so
    // timestamps are converted here: 3 in tenths of a second becomes 300 in milliseconds.
    av_packet_rescale_ts(pkt, enc.ctx->time_base, enc.stream->time_base);
    pkt->stream_index = enc.stream->index;
    // The muxer takes over the packet's data and leaves it blank, so the same packet can be filled
    // again.
    if (av_interleaved_write_frame(fmt, pkt) < 0) ok = false;
  }
  av_packet_free(&pkt);
  return ok;
}

bool open_video(AVFormatContext* fmt, const MovieRecipe& s, Encoder& enc) {
  const AVCodec* c = avcodec_find_encoder_by_name(s.video_codec.c_str());
  if (!c) return false;
  enc.stream = avformat_new_stream(fmt, nullptr);
  enc.ctx = avcodec_alloc_context3(c);
  enc.ctx->width = s.width;
  enc.ctx->height = s.height;
  // One tick is one frame, so write_video can use the frame's index as its timestamp.
  enc.ctx->time_base = {1, s.fps};
  enc.ctx->framerate = {s.fps, 1};
  enc.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  enc.ctx->gop_size = 5;
  // Without B-frames, packets leave the encoder in display order.
  enc.ctx->max_b_frames = 0;
  // Asks for constant quality, at quantiser 2, instead of a target bit rate.
  enc.ctx->flags |= AV_CODEC_FLAG_QSCALE;
  enc.ctx->global_quality = FF_QP2LAMBDA * 2;
  // Some containers keep the codec's headers in the file header, not in the packets. The encoder
  // must know this before it is opened.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc.ctx, c, nullptr) < 0) return false;
  enc.stream->time_base = enc.ctx->time_base;
  // Copied only after opening, when the encoder has settled its parameters and filled in its
  // headers.
  return avcodec_parameters_from_context(enc.stream->codecpar, enc.ctx) >= 0;
}

bool open_audio(AVFormatContext* fmt, const MovieRecipe& s, Encoder& enc) {
  const AVCodec* c = avcodec_find_encoder_by_name(s.audio_codec.c_str());
  if (!c) return false;
  enc.stream = avformat_new_stream(fmt, nullptr);
  enc.ctx = avcodec_alloc_context3(c);
  enc.ctx->sample_rate = 44100;
  // Takes the first sample format the encoder lists; write_audio then lays out its samples to
  // match.
  enc.ctx->sample_fmt = c->sample_fmts ? c->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&enc.ctx->ch_layout, &stereo);
  enc.ctx->bit_rate = 128000;
  // One tick is one sample, so audio timestamps are sample counts.
  enc.ctx->time_base = {1, 44100};
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc.ctx, c, nullptr) < 0) return false;
  enc.stream->time_base = enc.ctx->time_base;
  return avcodec_parameters_from_context(enc.stream->codecpar, enc.ctx) >= 0;
}

bool write_video(AVFormatContext* fmt, const MovieRecipe& s, Encoder& enc) {
  AVFrame* f = av_frame_alloc();
  f->format = AV_PIX_FMT_YUV420P;
  f->width = s.width;
  f->height = s.height;
  av_frame_get_buffer(f, 0);
  // Source and target have the same size, so this converts colour only.
  SwsContext* sws = sws_getContext(s.width, s.height, AV_PIX_FMT_RGB24, s.width, s.height, AV_PIX_FMT_YUV420P,
                                   SWS_POINT, nullptr, nullptr, nullptr);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(s.width * s.height * 3));
  bool ok = true;
  for (std::size_t i = 0; i < s.colours.size() && ok; ++i) {
    for (std::size_t p = 0; p < rgb.size(); p += 3) {
      rgb[p] = static_cast<std::uint8_t>(s.colours[i] >> 16);
      rgb[p + 1] = static_cast<std::uint8_t>(s.colours[i] >> 8);
      rgb[p + 2] = static_cast<std::uint8_t>(s.colours[i]);
      // Halves the tint to at most 127 and adds a pattern of at most 127, so no channel can pass
      // 254 and wrap. The pattern shifts by k, four steps a frame.
      if (s.moving) {
        const int x = static_cast<int>(p / 3) % s.width, y = static_cast<int>(p / 3) / s.width;
        const int k = static_cast<int>(i) * 4;
        rgb[p] = static_cast<std::uint8_t>(rgb[p] / 2 + ((x + k) ^ y) % 128);
        rgb[p + 1] = static_cast<std::uint8_t>(rgb[p + 1] / 2 + (x * y / 16 + k) % 128);
        rgb[p + 2] = static_cast<std::uint8_t>(rgb[p + 2] / 2 + (y + 2 * k) % 128);
      }
    }
    // The encoder may still hold the last frame's buffer; this gives the frame a fresh one in that
    // case, so that a picture in use is not overwritten.
    av_frame_make_writable(f);
    const std::uint8_t* src[1] = {rgb.data()};
    int stride[1] = {s.width * 3};
    sws_scale(sws, src, stride, 0, s.height, f->data, f->linesize);
    f->pts = static_cast<std::int64_t>(i);
    ok = drain(fmt, enc, f);
  }
  // drain stands first so that the flush runs even after a failure, while `ok` still carries that
  // failure into the result.
  ok = drain(fmt, enc, nullptr) && ok;
  sws_freeContext(sws);
  av_frame_free(&f);
  return ok;
}

bool write_audio(AVFormatContext* fmt, const MovieRecipe& s, Encoder& enc) {
  // As many samples as the pictures last: 40 frames at 20 a second give 40 * 44100 / 20 = 88200,
  // two seconds.
  const std::int64_t total = static_cast<std::int64_t>(s.colours.size()) * 44100 / s.fps;
  // Encoders with a fixed frame size need exactly that many samples at a time; 0 means that any
  // number will do.
  const int chunk = enc.ctx->frame_size > 0 ? enc.ctx->frame_size : 1024;
  AVFrame* f = av_frame_alloc();
  f->format = enc.ctx->sample_fmt;
  f->nb_samples = chunk;
  av_channel_layout_copy(&f->ch_layout, &enc.ctx->ch_layout);
  f->sample_rate = 44100;
  av_frame_get_buffer(f, 0);
  bool ok = true;
  // The last chunk is written whole, so the tone may outlast the pictures by less than one chunk.
  for (std::int64_t at = 0; at < total && ok; at += chunk) {
    av_frame_make_writable(f);
    for (int i = 0; i < chunk; ++i) {
      // The phase comes from the sample's place in the whole tone, not in the chunk, so the wave
      // runs on without a jump between chunks.
      double v = 0.25 * std::sin(2 * M_PI * s.tone_hz * static_cast<double>(at + i) / 44100.0);
      // Packed formats alternate left and right in one buffer, while planar ones have a buffer for
      // each channel. Both channels get the same value.
      if (enc.ctx->sample_fmt == AV_SAMPLE_FMT_S16) {
        auto* d = reinterpret_cast<std::int16_t*>(f->data[0]);
        d[2 * i] = d[2 * i + 1] = static_cast<std::int16_t>(v * 32767);
      } else if (enc.ctx->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        reinterpret_cast<float*>(f->data[0])[i] = reinterpret_cast<float*>(f->data[1])[i] = static_cast<float>(v);
      } else if (enc.ctx->sample_fmt == AV_SAMPLE_FMT_S16P) {
        reinterpret_cast<std::int16_t*>(f->data[0])[i] = reinterpret_cast<std::int16_t*>(f->data[1])[i] =
            static_cast<std::int16_t>(v * 32767);
      }
    }
    f->pts = at;
    ok = drain(fmt, enc, f);
  }
  ok = drain(fmt, enc, nullptr) && ok;
  av_frame_free(&f);
  return ok;
}

std::string read_and_remove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path.c_str());
  return ss.str();
}

}  // namespace

std::string make_movie(const MovieRecipe& s) {
  char tmpl[] = "/tmp/zephel-movie-XXXXXX";
  // mkstemp creates the file and so reserves its name. The descriptor is closed because the muxer
  // opens the file by path.
  int fd = mkstemp(tmpl);
  if (fd < 0) return {};
  close(fd);
  std::string path = tmpl;
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, s.container.c_str(), path.c_str()) < 0) return {};
  Encoder video, audio;
  // Each step runs only if those before it succeeded. Both streams must exist before the header is
  // written, and a tone of 0 leaves out the audio stream.
  bool ok = open_video(fmt, s, video) && (s.tone_hz == 0 || open_audio(fmt, s, audio));
  ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(fmt, nullptr) >= 0;
  ok = ok && write_video(fmt, s, video) && (s.tone_hz == 0 || write_audio(fmt, s, audio));
  if (ok) ok = av_write_trailer(fmt) >= 0;
  // Closing flushes buffered output, so it must come before the file is read back.
  if (fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  // Runs after a failure too, because it also deletes the temporary file; the partial bytes are
  // then dropped.
  std::string bytes = read_and_remove(path);
  return ok ? bytes : std::string{};
}

// Gives an empty list when the file cannot be opened or has no video stream to decode.
std::vector<DecodedFrame> decode_all(const std::string& path) {
  std::vector<DecodedFrame> out;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(fmt, nullptr);
  const AVCodec* codec = nullptr;
  int si = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (si < 0) {
    avformat_close_input(&fmt);
    return out;
  }
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(dec, fmt->streams[si]->codecpar);
  avcodec_open2(dec, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  // Collects the frames the decoder has ready, converting each to tightly packed RGB. One packet
  // may yield none or several.
  auto take = [&] {
    while (avcodec_receive_frame(dec, f) == 0) {
      DecodedFrame d;
      d.width = f->width;
      d.height = f->height;
      // Counted in the stream's own time base, not in seconds or frames.
      d.pts = f->best_effort_timestamp;
      d.rgb.resize(static_cast<std::size_t>(f->width * f->height * 3));
      SwsContext* sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                       f->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      std::uint8_t* dst[1] = {d.rgb.data()};
      int stride[1] = {f->width * 3};
      sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
      sws_freeContext(sws);
      out.push_back(std::move(d));
      av_frame_unref(f);
    }
  };
  while (av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == si) {
      avcodec_send_packet(dec, pkt);
      take();
    }
    av_packet_unref(pkt);
  }
  // A null packet ends the input and makes the decoder release the frames it still holds; without
  // it the last ones could be missing.
  avcodec_send_packet(dec, nullptr);
  take();
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);
  return out;
}

}  // namespace zephel::movietest
