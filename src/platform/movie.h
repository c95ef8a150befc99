// Movie decoding: the only code that talks to FFmpeg. A movie is read from a
// MovieSource (a loose file or an archive entry, through the engine's own
// reader), so nothing is copied out to a temporary file. Video and sound are
// opened separately, each on its own reader, so that the mixer's feeder and
// the video worker never share a demuxer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zephel::platform {

// Random access to a movie's bytes. Called by the decoder only, on whichever
// thread decodes; one source serves one decoder.
class MovieSource {
 public:
  virtual ~MovieSource() = default;
  virtual std::size_t read(void* dst, std::size_t n) = 0;
  virtual bool seek(std::uint64_t pos) = 0;
  virtual std::uint64_t size() const = 0;
};

// A frame in the display format: 24-bit B,G,R rows bottom-up, each row
// padded to 4 bytes, already scaled to the size the player asked for.
struct MovieFrame {
  int width = 0, height = 0, stride = 0;
  std::int64_t ms = 0;  // when it is due, from the movie's start
  std::vector<std::uint8_t> bits;
};

// Largest picture a movie is scaled to, each way.
constexpr int kMaxMovieSide = 8192;

// The first video stream of a movie. Main thread only.
class MovieVideo {
 public:
  virtual ~MovieVideo() = default;
  // The frame to show `ms` after the start: the last one due by then, or
  // null before the first. `fresh` says whether it differs from the frame
  // the previous call gave.
  virtual const MovieFrame* frame_at(std::int64_t ms, bool& fresh) = 0;
  // Every frame has been shown and the last one's time is over by `ms`.
  virtual bool ended_at(std::int64_t ms) = 0;
};

// Opens the video, frames scaled to width × height (each 1..kMaxMovieSide).
// `worker`: a thread decodes a few frames ahead (real-time play); without
// it frames are decoded on the calling thread when asked for, so that a
// run on the virtual clock gives the same frames every time. Null with
// `error` filled when there is no decodable video stream.
std::unique_ptr<MovieVideo> open_movie_video(std::unique_ptr<MovieSource> source, int width, int height,
                                             bool worker, std::string& error);

// The first audio stream, as 44100 Hz stereo signed 16-bit frames. One
// thread at a time (the mixer's feeder, or the main thread headless).
class MovieAudio {
 public:
  virtual ~MovieAudio() = default;
  // Up to `frames` frames into `out`; 0 at the end. A looping movie is
  // opened afresh, so there is no seeking back.
  virtual int read(std::int16_t* out, int frames) = 0;
};

// Null when the movie has no audio stream that decodes.
std::unique_ptr<MovieAudio> open_movie_audio(std::unique_ptr<MovieSource> source);

}  // namespace zephel::platform
