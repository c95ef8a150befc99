// The demuxer under both movie decoders: FFmpeg reads through the engine's
// MovieSource by a custom I/O context.
#include "platform/movie_demux.h"

#include <algorithm>
#include <limits>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace zephel::platform::movie_detail {

namespace {

constexpr int kIoBuffer = 64 * 1024;
// A movie whose packets keep failing is not worth decoding to its end.
constexpr int kMaxBadPackets = 64;

// FFmpeg's read callback. It moves pos along with the source, since seek_packet works out SEEK_CUR
// from it. An empty read becomes AVERROR_EOF because FFmpeg does not take 0 as the end of the
// data.
int read_packet(void* opaque, std::uint8_t* buf, int size) {
  auto* d = static_cast<Demuxer*>(opaque);
  if (size <= 0) return 0;
  std::size_t got = d->source->read(buf, static_cast<std::size_t>(size));
  d->pos += got;
  if (got == 0) return AVERROR_EOF;
  return static_cast<int>(got);
}

// Moves the source and pos together, and pos changes only once the source has accepted the seek.
// Targets from 0 up to and including the size are allowed: in a source of 1000 bytes, SEEK_END
// with -128 goes to 872, while SEEK_END with 1 gives -1.
std::int64_t seek_packet(void* opaque, std::int64_t offset, int whence) {
  auto* d = static_cast<Demuxer*>(opaque);
  const auto size = static_cast<std::int64_t>(std::min<std::uint64_t>(
      d->source->size(), static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  // AVSEEK_FORCE may be or-ed onto whence and would keep it from matching the cases below.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return size;
  std::int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(d->pos); break;
    case SEEK_END: base = size; break;
    default: return -1;
  }
  if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)) return -1;
  std::int64_t to = base + offset;
  if (to < 0 || to > size || !d->source->seek(static_cast<std::uint64_t>(to))) return -1;
  d->pos = static_cast<std::uint64_t>(to);
  return to;
}

}  // namespace

std::string error_text(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

Demuxer::~Demuxer() {
  // The format context goes before io, because it reads through it; AVFMT_FLAG_CUSTOM_IO leaves io
  // for this destructor to free.
  av_packet_free(&packet);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);  // also when opening failed half-way
  if (io) {
    // FFmpeg may have replaced the buffer given in open(), so the context's current one is freed;
    // avio_context_free leaves it alone.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
}

bool Demuxer::open(std::unique_ptr<MovieSource> src, AVMediaType type, int threads, std::string& error) {
  source = std::move(src);
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBuffer));
  if (!buffer) return error = "out of memory", false;
  io = avio_alloc_context(buffer, kIoBuffer, 0, this, &read_packet, nullptr, &seek_packet);
  if (!io) {
    // No context took the buffer over, so the destructor could not reach it.
    av_free(buffer);
    return error = "out of memory", false;
  }
  fmt = avformat_alloc_context();
  if (!fmt) return error = "out of memory", false;
  fmt->pb = io;
  fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (int rc = avformat_open_input(&fmt, nullptr, nullptr, nullptr); rc < 0) {
    fmt = nullptr;  // freed by a failed open
    return error = error_text(rc), false;
  }
  if (int rc = avformat_find_stream_info(fmt, nullptr); rc < 0) return error = error_text(rc), false;
  const AVCodec* codec = nullptr;
  stream = av_find_best_stream(fmt, type, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return error = error_text(stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND), false;
  dec = avcodec_alloc_context3(codec);
  if (!dec) return error = "out of memory", false;
  if (int rc = avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar); rc < 0)
    return error = error_text(rc), false;
  dec->thread_count = threads;
  if (int rc = avcodec_open2(dec, codec, nullptr); rc < 0) return error = error_text(rc), false;
  packet = av_packet_alloc();
  if (!packet) return error = "out of memory", false;
  // Only the chosen stream's packets are wanted.
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (static_cast<int>(i) != stream) fmt->streams[i]->discard = AVDISCARD_ALL;
  return true;
}

// Takes frames out of the decoder before feeding it, as one packet may yield several frames or
// none. Once drained is set, later calls return false without touching the decoder.
bool Demuxer::next(AVFrame* frame) {
  while (!drained) {
    int rc = avcodec_receive_frame(dec, frame);
    if (rc == 0) return true;
    if (rc == AVERROR_EOF) break;
    if (rc != AVERROR(EAGAIN)) {  // a damaged frame: skip it, within reason
      // The count covers the whole movie, refused packets included, and is not reset: 64 failures
      // are passed over and the 65th ends decoding.
      if (++bad_packets > kMaxBadPackets) break;
      continue;
    }
    if (input_done) break;  // flushed, yet the decoder wants more: nothing comes
    rc = av_read_frame(fmt, packet);
    if (rc < 0) {  // the end (or a read error, which ends it too): drain the decoder
      input_done = true;
      // The null packet makes the decoder hand out the frames it still holds and then AVERROR_EOF.
      avcodec_send_packet(dec, nullptr);
      continue;
    }
    bool refused = packet->stream_index == stream && avcodec_send_packet(dec, packet) < 0;
    av_packet_unref(packet);
    if (refused && ++bad_packets > kMaxBadPackets) break;
  }
  drained = true;
  return false;
}

}  // namespace zephel::platform::movie_detail
