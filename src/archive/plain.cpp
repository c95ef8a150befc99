// The plain archive (read on behalf of an `arc` registration of the archive
// runner DLL): the ZPA header, entries of a name, u32 offset and u32 size,
// always stored, never prefixed.
#include "archive/formats.h"
#include "core/bytes.h"

namespace zephel::archive {

ZpaTable parse_table(std::string_view bytes, bool with_compression);  // zpa.cpp

ZpaTable parse_plain_table(std::string_view bytes) { return parse_table(bytes, false); }

std::string build_plain(const std::vector<PackItem>& items) {
  std::string table;
  std::uint32_t offset = 0;
  for (const PackItem& item : items) {
    table += item.name;
    table.push_back('\0');
    core::put_u32be(table, offset);
    core::put_u32be(table, static_cast<std::uint32_t>(item.data.size()));
    offset += static_cast<std::uint32_t>(item.data.size());
  }
  std::string out;
  core::put_u16be(out, static_cast<std::uint32_t>(items.size()));
  core::put_u32be(out, static_cast<std::uint32_t>(6 + table.size()));
  out += table;
  for (const PackItem& item : items) out += item.data;
  return out;
}

}  // namespace zephel::archive
