// Private to the movie decoders: a demuxer on a MovieSource through a custom
// I/O context, and one opened decoder of its streams.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

#include "platform/movie.h"

namespace zephel::platform::movie_detail {

// Owns the source, the I/O context, the format context and the decoder of
// one stream; everything is freed by the destructor, also after a failed
// open.
struct Demuxer {
  Demuxer() = default;
  ~Demuxer();
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  // Opens the source and the best stream of `type` with its decoder.
  // `threads`: the decoder's own threads (1 keeps a run on one thread).
  bool open(std::unique_ptr<MovieSource> src, AVMediaType type, int threads, std::string& error);
  // The next decoded frame of the stream into `frame`; false at the end or
  // on an error that stops decoding (a damaged packet is skipped).
  bool next(AVFrame* frame);

  std::unique_ptr<MovieSource> source;
  std::uint64_t pos = 0;  // the I/O context's position in the source
  AVIOContext* io = nullptr;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* dec = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  bool input_done = false;  // the demuxer gave its last packet
  bool drained = false;     // the decoder gave its last frame
  int bad_packets = 0;
};

std::string error_text(int code);

}  // namespace zephel::platform::movie_detail
