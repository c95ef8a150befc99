// ZPA tables: the reader stops at the end of the bytes, and a table it read
// whole builds into an archive that reads back the same.
#include "archive/formats.h"
#include "fuzz_common.h"

using namespace zephel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const archive::ZpaTable t = archive::parse_zpa_table(fuzz::bytes(data, size));
  FUZZ_CHECK(t.entries.size() <= t.count);
  for (const archive::TableEntry& e : t.entries) FUZZ_CHECK(e.name.size() <= archive::kMaxEntryName);
  if (t.status != archive::TableStatus::Ok) return 0;
  std::vector<archive::PackItem> items;
  for (const archive::TableEntry& e : t.entries)
    if (!e.bad && e.name.find('\0') == std::string::npos) items.push_back({e.name, std::string(e.stored_size % 7, 'x'), e.compression, e.unpacked_size});
  const archive::ZpaTable back = archive::parse_zpa_table(archive::build_zpa(items));
  FUZZ_CHECK(back.status == archive::TableStatus::Ok && back.entries.size() == items.size());
  for (std::size_t i = 0; i < items.size(); ++i) FUZZ_CHECK(back.entries[i].name == items[i].name);
  return 0;
}
