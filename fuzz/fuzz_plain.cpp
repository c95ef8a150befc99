// Plain archive tables.
#include "archive/formats.h"
#include "fuzz_common.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const archive::ZpaTable t = archive::parse_plain_table(fuzz::bytes(data, size));
  // The table may hold fewer entries than its count claims, never more.
  FUZZ_CHECK(t.entries.size() <= t.count);
  // Plain entries are stored uncompressed, so both sizes must agree.
  for (const archive::TableEntry& e : t.entries) FUZZ_CHECK(e.compression == 0 && e.unpacked_size == e.stored_size);
  return 0;
}
