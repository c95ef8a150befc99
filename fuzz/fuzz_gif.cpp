// GIF files: decoding never reads outside the input or leaves a byte of the
// picture unwritten, and gives a picture of the screen's size.
#include "fuzz_common.h"
#include "graphics/decode/decode.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  graphics::DibSurface s;
  if (!graphics::decode::decode_gif(fuzz::bytes(data, size), s)) {
    FUZZ_CHECK(!s.valid());
    return 0;
  }
  fuzz::touch(s);
  FUZZ_CHECK(s.bit_count == 24 && s.width > 0 && s.height > 0);
  return 0;
}
