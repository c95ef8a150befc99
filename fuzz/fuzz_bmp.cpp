// BMP files of any depth: decoding never reads outside the input, and what
// decodes re-encodes and decodes to the same pixels.
#include "fuzz_common.h"
#include "graphics/decode/decode.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  graphics::DibSurface s;
  if (!graphics::decode::decode_bmp(fuzz::bytes(data, size), s, std::size_t{16} << 20)) return 0;
  fuzz::touch(s);
  graphics::DibSurface again;
  FUZZ_CHECK(graphics::decode::decode_bmp(graphics::decode::encode_bmp(s), again));
  FUZZ_CHECK(again.bits == s.bits && again.palette == s.palette);
  return 0;
}
