// ZP2 tables: names are lower-cased, offsets run on from the data start.
#include "archive/formats.h"
#include "fuzz_common.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const archive::Zp2Table t = archive::parse_zp2_table(fuzz::bytes(data, size));
  std::uint64_t offset = t.data_start;
  for (const archive::Zp2Entry& e : t.entries) {
    FUZZ_CHECK(e.offset == offset);
    offset += e.size;
    for (char c : e.name) FUZZ_CHECK(!(c >= 'A' && c <= 'Z') && c != '"');
  }
  return 0;
}
