// WAV files: any bytes either fail to open or decode to whole stereo
// frames at a positive rate, every sample inside the buffer. Covers the
// engine's chunk scan and SDL's PCM, ADPCM, A-law, mu-law and float paths.
// Links platform/wav_decode.cpp and SDL2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto pcm = zephel::platform::decode_wav(bytes);
  if (!pcm) return 0;
  if (pcm->rate <= 0 || pcm->samples.size() % 2 != 0) std::abort();
  // No more sound than the bytes hold: at most two samples a byte (4-bit
  // ADPCM), made stereo 16-bit.
  if (pcm->samples.size() * 2 > 8 * size) std::abort();
  unsigned sum = 0;
  for (std::int16_t s : pcm->samples) sum += static_cast<std::uint16_t>(s);  // every sample was written
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
