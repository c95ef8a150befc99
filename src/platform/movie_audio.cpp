// The movie's sound, resampled to the mixer's format.
#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/audio.h"
#include "platform/movie.h"
#include "platform/movie_demux.h"

namespace zephel::platform {

namespace {

using movie_detail::Demuxer;

// Driven by its reader: read calls decode_more until it has enough and keeps the surplus in pcm_
// for the next call. open must succeed before the first read.
class FfAudio final : public MovieAudio {
 public:
  // Both calls accept a null pointer, so an open that failed halfway cleans up here too.
  ~FfAudio() override {
    swr_free(&swr_);
    av_frame_free(&frame_);
  }

  bool open(std::unique_ptr<MovieSource> src) {
    std::string error;
    frame_ = av_frame_alloc();
    if (!frame_ || !dmx_.open(std::move(src), AVMEDIA_TYPE_AUDIO, 1, error)) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in_layout{};
    // A stream that gives no channel count is taken as stereo.
    if (dmx_.dec->ch_layout.nb_channels > 0) av_channel_layout_copy(&in_layout, &dmx_.dec->ch_layout);
    else av_channel_layout_default(&in_layout, 2);
    int rc = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &in_layout, dmx_.dec->sample_fmt,
                                 dmx_.dec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    return rc >= 0 && dmx_.dec->sample_rate > 0 && swr_init(swr_) >= 0;
  }

  // Returns fewer frames than asked only once the stream has ended. A frame is two samples or 4
  // bytes, while at_ counts samples: reading 100 frames copies 400 bytes and moves at_ by 200.
  int read(std::int16_t* out, int frames) override {
    while (pending_frames() < static_cast<std::size_t>(frames) && !ended_) decode_more();
    int n = static_cast<int>(std::min(pending_frames(), static_cast<std::size_t>(std::max(frames, 0))));
    std::memcpy(out, pcm_.data() + at_, static_cast<std::size_t>(n) * 4);
    at_ += static_cast<std::size_t>(n) * 2;
    if (at_ == pcm_.size()) pcm_.clear(), at_ = 0;
    return n;
  }

 private:
  std::size_t pending_frames() const { return (pcm_.size() - at_) / 2; }

  // Converts one decoded frame (or, at the end, what the resampler holds).
  void decode_more() {
    // The end takes two calls: the first without a frame drains the resampler and sets flushed_,
    // the next sets ended_, so the tail is not lost.
    bool got = dmx_.next(frame_);
    if (!got && flushed_) {
      ended_ = true;
      return;
    }
    int in_samples = got ? frame_->nb_samples : 0;
    // An upper bound for the output: pcm_ grows by room frames and is then cut to what swr_convert
    // made; an error, being negative, adds nothing.
    int room = swr_get_out_samples(swr_, in_samples);
    if (room > 0) {
      // Keep the buffer compact: what was read is dropped first.
      pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(at_));
      at_ = 0;
      std::size_t old = pcm_.size();
      pcm_.resize(old + static_cast<std::size_t>(room) * 2);
      // Taken after the resize, which may move the buffer.
      auto* dst = reinterpret_cast<std::uint8_t*>(pcm_.data() + old);
      int made = swr_convert(swr_, &dst, room, got ? const_cast<const std::uint8_t**>(frame_->extended_data) : nullptr,
                             in_samples);
      pcm_.resize(old + static_cast<std::size_t>(std::max(made, 0)) * 2);
    }
    if (got) av_frame_unref(frame_);
    else flushed_ = true;
  }

  Demuxer dmx_;
  AVFrame* frame_ = nullptr;
  SwrContext* swr_ = nullptr;
  std::vector<std::int16_t> pcm_;  // converted, not yet read (from at_)
  std::size_t at_ = 0;
  bool flushed_ = false, ended_ = false;
};

}  // namespace

std::unique_ptr<MovieAudio> open_movie_audio(std::unique_ptr<MovieSource> source) {
  auto a = std::make_unique<FfAudio>();
  if (!a->open(std::move(source))) return nullptr;
  return a;
}

}  // namespace zephel::platform
