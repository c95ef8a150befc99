// spb: convert between 24-bit BMP files and the engine's SPB pictures.
//   spb encode IN.bmp OUT.spb
//   spb decode IN.spb OUT.bmp
// Other BMP depths are converted to 24-bit first; 8-bit pictures through
// their colour table.
#include <cstdio>
#include <string>

#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "tool_common.h"

namespace {

using namespace zephel;

int usage() {
  std::fputs("usage: spb encode IN.bmp OUT.spb\n       spb decode IN.spb OUT.bmp\n", stderr);
  return 1;
}

// An 8-bit picture as 24-bit, through its colour table.
graphics::DibSurface to_24(const graphics::DibSurface& s) {
  if (s.bit_count == 24) return s;
  graphics::DibSurface out;
  out.create(s.width, s.height, 24);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int k = 0; k < 3; ++k) out.row(y)[3 * x + k] = s.palette[4 * static_cast<std::size_t>(s.row(y)[x]) + k];
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string cmd = argv[1], in = argv[2], out = argv[3];
  auto bytes = platform::read_file(in);
  if (!bytes) return tools::fail("cannot read " + in), 1;
  graphics::DibSurface s;
  std::string result;
  if (cmd == "encode") {
    if (!graphics::decode::decode_bmp(*bytes, s)) return tools::fail(in + ": not a BMP picture"), 1;
    if (s.width > 65535 || s.height > 65535) return tools::fail(in + ": too large for SPB"), 1;
    result = graphics::decode::encode_spb(to_24(s));
  } else if (cmd == "decode") {
    if (!graphics::decode::decode_spb(*bytes, s)) return tools::fail(in + ": not an SPB picture"), 1;
    result = graphics::decode::encode_bmp(s);
  } else {
    return usage();
  }
  if (!platform::write_file_atomic(out, result)) return tools::fail("cannot write " + out), 1;
  return 0;
}
