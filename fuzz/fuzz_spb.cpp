// SPB pictures: decoding stops at the end of the data, and every decoded
// picture survives an encode and decode unchanged.
#include "fuzz_common.h"
#include "graphics/decode/decode.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  graphics::DibSurface s;
  if (!graphics::decode::decode_spb(fuzz::bytes(data, size), s, std::size_t{16} << 20)) return 0;
  fuzz::touch(s);
  graphics::DibSurface again;
  FUZZ_CHECK(graphics::decode::decode_spb(graphics::decode::encode_spb(s), again));
  FUZZ_CHECK(again.bits == s.bits);
  return 0;
}
