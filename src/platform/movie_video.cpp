// The movie's video: decoded frames scaled and converted to the display
// format. Real-time play decodes on a worker thread a few frames ahead;
// otherwise frames are decoded when asked for, on the caller's thread, so
// the frames a run on the virtual clock sees never depend on thread timing.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libswscale/swscale.h>
}

#include "platform/movie.h"
#include "platform/movie_demux.h"

namespace zephel::platform {

namespace {

using movie_detail::Demuxer;

constexpr std::size_t kAhead = 3;  // frames the worker keeps ready

struct AvFrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, AvFrameFree>;

// Decoding and conversion, used by one thread at a time.
class FrameSource {
 public:
  FrameSource(int width, int height) : width_(width), height_(height) {}
  ~FrameSource() { sws_freeContext(sws_); }

  bool open(std::unique_ptr<MovieSource> src, int threads, std::string& error) {
    if (!dmx_.open(std::move(src), AVMEDIA_TYPE_VIDEO, threads, error)) return false;
    AVStream* s = dmx_.fmt->streams[dmx_.stream];
    time_base_ = s->time_base;
    start_ = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    AVRational rate = av_guess_frame_rate(dmx_.fmt, s, nullptr);
    frame_ms_ = rate.num > 0 && rate.den > 0 ? std::max<std::int64_t>(1, av_rescale(1000, rate.den, rate.num)) : 40;
    return true;
  }

  // Decodes the next frame into `into`; its time in `ms`. False at the end.
  bool next(AVFrame* into, std::int64_t& ms) {
    for (;;) {
      if (!dmx_.next(into)) return false;
      if (into->width > 0 && into->height > 0) break;
      av_frame_unref(into);
    }
    std::int64_t pts = into->best_effort_timestamp;
    ms = pts == AV_NOPTS_VALUE ? last_ms_ + frame_ms_ : av_rescale_q(pts - start_, time_base_, AVRational{1, 1000});
    if (seen_ && ms < last_ms_) ms = last_ms_;  // times never go back
    last_ms_ = ms;
    seen_ = true;
    return true;
  }

  // Converts a decoded frame into `out` and unreferences it.
  bool convert(AVFrame* f, MovieFrame& out, std::int64_t ms) {
    sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), width_, height_,
                                AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool ok = sws_ != nullptr;
    if (ok) {
      out.width = width_;
      out.height = height_;
      out.stride = (width_ * 3 + 3) & ~3;
      out.ms = ms;
      out.bits.resize(static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(height_));
      // Bottom-up: the first output row is the last row of the buffer,
      // walked with a negative stride.
      std::uint8_t* dst[4] = {out.bits.data() + static_cast<std::size_t>(height_ - 1) * out.stride, nullptr, nullptr,
                              nullptr};
      int dst_stride[4] = {-out.stride, 0, 0, 0};
      ok = sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, dst_stride) == height_;
    }
    av_frame_unref(f);
    return ok;
  }

  std::int64_t frame_ms() const { return frame_ms_; }

 private:
  int width_, height_;
  Demuxer dmx_;
  SwsContext* sws_ = nullptr;
  AVRational time_base_{1, 1000};
  std::int64_t start_ = 0, frame_ms_ = 40, last_ms_ = 0;
  bool seen_ = false;
};

// Frames decoded when asked for.
class InlineVideo final : public MovieVideo {
 public:
  explicit InlineVideo(std::unique_ptr<FrameSource> src)
      : src_(std::move(src)), next_(av_frame_alloc()), due_(av_frame_alloc()) {}
  bool ok() const { return next_ && due_; }

  const MovieFrame* frame_at(std::int64_t ms, bool& fresh) override {
    fresh = false;
    // Decode up to the last frame due by now; only that one is converted.
    bool have_due = false;
    std::int64_t due_ms = 0;
    while (!ended_) {
      if (!have_next_) {
        if (!src_->next(next_.get(), next_ms_)) {
          ended_ = true;
          break;
        }
        have_next_ = true;
      }
      if (next_ms_ > ms) break;
      av_frame_unref(due_.get());
      av_frame_move_ref(due_.get(), next_.get());
      due_ms = next_ms_;
      have_due = true;
      have_next_ = false;
    }
    if (have_due) {
      last_ms_ = due_ms;
      if (src_->convert(due_.get(), current_, due_ms)) fresh = shown_ = true;
    }
    return shown_ ? &current_ : nullptr;
  }

  bool ended_at(std::int64_t ms) override { return ended_ && ms >= last_ms_ + src_->frame_ms(); }

 private:
  std::unique_ptr<FrameSource> src_;
  FramePtr next_, due_;
  MovieFrame current_;
  std::int64_t next_ms_ = 0, last_ms_ = 0;
  bool have_next_ = false, ended_ = false, shown_ = false;
};

// Frames decoded ahead by a worker thread.
class WorkerVideo final : public MovieVideo {
 public:
  explicit WorkerVideo(std::unique_ptr<FrameSource> src) : src_(std::move(src)), frame_(av_frame_alloc()) {
    if (frame_) worker_ = std::thread([this] { run(); });
    else done_ = true;
  }
  ~WorkerVideo() override {
    {
      std::lock_guard<std::mutex> g(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  const MovieFrame* frame_at(std::int64_t ms, bool& fresh) override {
    fresh = false;
    {
      std::lock_guard<std::mutex> g(mutex_);
      while (!ready_.empty() && ready_.front().ms <= ms) {
        spare_.push_back(std::move(current_.bits));
        current_ = std::move(ready_.front());
        ready_.pop_front();
        fresh = shown_ = true;
      }
    }
    if (fresh) wake_.notify_all();
    return shown_ ? &current_ : nullptr;
  }

  bool ended_at(std::int64_t ms) override {
    std::lock_guard<std::mutex> g(mutex_);
    return done_ && ready_.empty() && ms >= current_.ms + src_->frame_ms();
  }

 private:
  void run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || ready_.size() < kAhead; });
        if (stop_) return;
      }
      std::int64_t ms = 0;
      MovieFrame f;
      {
        std::lock_guard<std::mutex> g(mutex_);
        if (!spare_.empty()) {
          f.bits = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      bool got = src_->next(frame_.get(), ms);
      if (got && !src_->convert(frame_.get(), f, ms)) continue;
      std::lock_guard<std::mutex> g(mutex_);
      if (!got) {
        done_ = true;
        return;
      }
      ready_.push_back(std::move(f));
    }
  }

  std::unique_ptr<FrameSource> src_;  // the worker's alone once it runs
  FramePtr frame_;                    // the worker's
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<MovieFrame> ready_;
  std::vector<std::vector<std::uint8_t>> spare_;  // pixel buffers to reuse
  MovieFrame current_;
  bool stop_ = false, done_ = false, shown_ = false;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<MovieVideo> open_movie_video(std::unique_ptr<MovieSource> source, int width, int height,
                                             bool worker, std::string& error) {
  if (width < 1 || height < 1 || width > kMaxMovieSide || height > kMaxMovieSide) {
    error = "the picture size is out of range";
    return nullptr;
  }
  auto src = std::make_unique<FrameSource>(width, height);
  if (!src->open(std::move(source), worker ? 0 : 1, error)) return nullptr;
  if (worker) return std::make_unique<WorkerVideo>(std::move(src));
  auto v = std::make_unique<InlineVideo>(std::move(src));
  if (!v->ok()) {
    error = "out of memory";
    return nullptr;
  }
  return v;
}

}  // namespace zephel::platform
