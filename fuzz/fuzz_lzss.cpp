// LZSS: any stream decodes inside its buffer; the encoder's output decodes
// back to its input.
#include <string>

#include "archive/formats.h"
#include "fuzz_common.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t unpacked = static_cast<std::uint32_t>(data[0] << 8 | data[1]);
  const std::string_view stream = fuzz::bytes(data + 2, size - 2);
  const std::string sized = archive::lzss_decode_sized(stream, unpacked);
  const std::string all = archive::lzss_decode_all(stream);
  // A claim beyond what the stream can yield gets what it holds.
  FUZZ_CHECK(sized.size() == (unpacked <= archive::lzss_max_output(stream.size()) ? unpacked : all.size()));
  FUZZ_CHECK(all.compare(0, std::min(all.size(), sized.size()), sized, 0, std::min(all.size(), sized.size())) == 0);
  FUZZ_CHECK(archive::lzss_decode_all(archive::lzss_encode(stream)) == stream);
  return 0;
}
