// The movie decoders of the platform layer on movies made by FFmpeg's
// encoders: each codec the players take, frames at their times, the worker
// thread and the inline decoder agreeing, the sound, damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "movie_maker.h"
#include "platform/movie.h"

namespace zephel {
namespace {

// Keeps its own copy of the movie, so each decoder opened on the same bytes has a separate read
// position and does not depend on the caller's string.
class MemorySource final : public platform::MovieSource {
 public:
  explicit MemorySource(std::string b) : bytes_(std::move(b)) {}
  std::size_t read(void* dst, std::size_t n) override {
    // The subtraction cannot wrap, because seek refuses positions past the end and read advances
    // by the clamped count. At the end n becomes 0, which tells the decoder that there is no more.
    n = std::min(n, bytes_.size() - pos_);
    std::memcpy(dst, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool seek(std::uint64_t pos) override {
    // A position equal to the size is accepted: the next read then returns 0.
    if (pos > bytes_.size()) return false;
    pos_ = pos;
    return true;
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

std::unique_ptr<platform::MovieSource> source(const std::string& b) { return std::make_unique<MemorySource>(b); }

const std::uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Compares one pixel, counted from the top left, with an 0xRRGGBB colour. Each channel may be off
// by 12, since lossy coding and colour conversion do not give back exact values.
bool near(const platform::MovieFrame& f, int x, int y, std::uint32_t rgb) {
  // Rows are stored bottom-up in B,G,R order: in a picture 24 high, y = 1 is stored row 22 and y =
  // 23 is stored row 0.
  const std::uint8_t* p = f.bits.data() + static_cast<std::size_t>(f.height - 1 - y) * f.stride + x * 3;
  const int want[3] = {static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                       static_cast<int>(rgb >> 16)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - want[i]) > 12) return false;
  return true;
}

// The frame due at `ms`; the worker is given time to catch up.
const platform::MovieFrame* frame_at(platform::MovieVideo& v, std::int64_t ms, std::uint32_t want) {
  bool fresh = false;
  const platform::MovieFrame* f = nullptr;
  // 400 tries 5 ms apart allow about two seconds. The colour is part of the condition because a
  // worker that lags may still hand out the frame before.
  for (int tries = 0; tries < 400; ++tries) {
    f = v.frame_at(ms, fresh);
    if (f && near(*f, 1, 1, want)) return f;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After the last try the frame comes back even if its colour is wrong. A non-null result
  // therefore proves only that some frame came, and callers check the colour themselves.
  return f;
}

struct Codec {
  const char* container;
  const char* video;
  const char* audio;
};

TEST(MovieDecode, EveryCodecInBothModes) {
  const Codec codecs[] = {{"avi", "mpeg4", "mp2"},        {"mpeg", "mpeg1video", "mp2"},
                          {"mpeg", "mpeg2video", "mp2"},  {"matroska", "libx264", "aac"},
                          {"webm", "libvpx", "libvorbis"}, {"ogg", "libtheora", "libvorbis"},
                          {"asf", "wmv2", "mp2"}};
  for (const Codec& c : codecs) {
    movietest::MovieRecipe s;
    s.colours = {kColours[0], kColours[1], kColours[2], kColours[3]};
    s.container = c.container;
    s.video_codec = c.video;
    s.audio_codec = c.audio;
    s.tone_hz = 440;
    s.fps = 25;  // a rate that MPEG-1 and -2 take
    std::string bytes = movietest::make_movie(s);
    // An encoder that fails is counted as a failure, but the remaining codecs are still tried.
    if (bytes.empty()) {
      ADD_FAILURE() << "cannot encode " << c.video;
      continue;
    }
    for (bool worker : {false, true}) {
      std::string error;
      auto v = platform::open_movie_video(source(bytes), 32, 24, worker, error);
      ASSERT_TRUE(v) << c.video << ": " << error;
      // Frames of 40 ms, looked at 30 ms in: AAC's priming delays the
      // video of that movie by 23 ms.
      for (int i = 0; i < 4; ++i) {
        // The times asked for are 30, 70, 110 and 150 ms. With a delay of 23 ms frame 0 is shown
        // from 23 to 63 ms, so 30 ms hits the right frame with or without the delay.
        const platform::MovieFrame* f = frame_at(*v, i * 40 + 30, kColours[i]);
        ASSERT_TRUE(f) << c.video << (worker ? " worker" : " inline") << " frame " << i;
        EXPECT_EQ(f->width, 32);
        EXPECT_EQ(f->height, 24);
        // Two opposite corners, (1, 1) and the very last pixel (31, 23), show that the whole
        // picture was scaled and filled.
        EXPECT_TRUE(near(*f, 1, 1, kColours[i]) && near(*f, 31, 23, kColours[i]))
            << c.video << (worker ? " worker" : " inline") << " frame " << i;
      }
      // Four frames of 40 ms last until 160 ms, so at 150 ms the last one is still due.
      EXPECT_FALSE(v->ended_at(150)) << c.video;
      bool ended = false;
      for (int tries = 0; tries < 400 && !ended; ++tries) {
        bool fresh;
        // Asking for a frame far past the end moves the decoder on; the end may be noticed only
        // some rounds later when a worker does the reading.
        v->frame_at(1000, fresh);
        ended = v->ended_at(1000);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(ended) << c.video;
    }
    // The tone, 0.4 s of it, resampled to the mixer's format.
    auto a = platform::open_movie_audio(source(bytes));
    ASSERT_TRUE(a) << c.audio;
    // The buffer holds 4096 stereo frames, two samples each. read counts in frames, hence the 2 *
    // n samples in the peak search.
    std::vector<std::int16_t> pcm(4096 * 2);
    std::int64_t frames = 0;
    int peak = 0;
    for (int n; (n = a->read(pcm.data(), 4096)) > 0;) {
      frames += n;
      for (int i = 0; i < 2 * n; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[static_cast<std::size_t>(i)])));
    }
    // 160 ms at 44100 frames a second is 7056. The margin of 3000 frames, about 68 ms, leaves room
    // for what audio codecs add or drop at the ends.
    EXPECT_NEAR(static_cast<double>(frames), 7056.0, 3000.0) << c.audio;  // 160 ms
    EXPECT_GT(peak, 4000) << c.audio;
  }
}

TEST(MovieDecode, DamagedInputIsRefusedOrEnds) {
  movietest::MovieRecipe s;
  s.colours = {kColours[0], kColours[1], kColours[2], kColours[3]};
  std::string good = movietest::make_movie(s);
  ASSERT_FALSE(good.empty());
  std::string flipped = good;
  // The first 400 bytes stay intact, so the damage starts further in. From there every seventh
  // byte is changed, since XOR with a non-zero value never gives the same byte back.
  for (std::size_t i = 400; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  const std::string inputs[] = {"", std::string(5000, '\0'), good.substr(0, 200), good.substr(0, good.size() / 2),
                                flipped};
  for (const std::string& in : inputs) {
    std::string error;
    auto v = platform::open_movie_video(source(in), 16, 16, false, error);
    // Two outcomes are allowed: a refusal that gives a reason, or a decoder that gets through the
    // damage and reaches its end.
    if (!v) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    bool fresh;
    // The limit of 2000 ms keeps this loop finite even for a decoder that never reports its end;
    // the check after it then fails.
    for (std::int64_t ms = 0; ms < 2000 && !v->ended_at(ms); ms += 10) v->frame_at(ms, fresh);
    EXPECT_TRUE(v->ended_at(2000));
  }
  std::string error;
  // The movie itself is the undamaged one, so only the zero width here and the height one above
  // the limit below can cause the refusal.
  EXPECT_FALSE(platform::open_movie_video(source(good), 0, 16, false, error));
  EXPECT_FALSE(platform::open_movie_video(source(good), 16, platform::kMaxMovieSide + 1, false, error));
  EXPECT_FALSE(platform::open_movie_audio(source(good)));  // no sound in it
}

}  // namespace
}  // namespace zephel
