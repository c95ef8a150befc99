// Movies made with FFmpeg's own encoders, for tests and the demo: solid frames of known
// colours and, if asked, a steady tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zephel::movietest {

struct MovieRecipe {
  int width = 64, height = 48, fps = 10;
  std::vector<std::uint32_t> colours;  // one a frame, 0xRRGGBB
  // Frames of a gradient that moves (as much work for a decoder as a real
  // scene) tinted by the colour, instead of solid ones.
  bool moving = false;
  int tone_hz = 0;                     // 0: no sound
  std::string container = "avi";       // a muxer's short name
  std::string video_codec = "mpeg4";
  std::string audio_codec = "mp2";
};

// The file's bytes; empty when an encoder or the muxer is missing.
std::string make_movie(const MovieRecipe& recipe);

// A decoded frame of a video file: rows top-down, R,G,B.
struct DecodedFrame {
  int width = 0, height = 0;
  std::int64_t pts = 0;
  std::vector<std::uint8_t> rgb;
};
// Every frame of the file's first video stream, as libavformat reads it.
std::vector<DecodedFrame> decode_all(const std::string& path);

}  // namespace zephel::movietest
