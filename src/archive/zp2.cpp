// ZP2 archives: little-endian u32 data start, then entries of a quoted name
// and a u32 size, closed by the byte 'e'. The data of the entries follows
// from the data start, back to back in table order.
#include "archive/formats.h"
#include "core/bytes.h"

namespace zephel::archive {

Zp2Table parse_zp2_table(std::string_view bytes) {
  Zp2Table t;
  core::ByteReader r(bytes);
  std::uint8_t c = 0;
  if (!r.u32le(t.data_start) || !r.u8(c)) {
    t.status = TableStatus::Truncated;
    return t;
  }
  std::uint64_t offset = t.data_start;
  while (c != 'e') {
    if (c != '"') {
      t.status = TableStatus::Damaged;
      return t;
    }
    Zp2Entry e;
    bool too_long = false;
    std::uint32_t size = 0;
    if (!r.until('"', kMaxEntryName, e.name, too_long) || !r.u32le(size) || !r.u8(c)) {
      t.status = TableStatus::Truncated;
      return t;
    }
    e.stored_name = e.name;
    for (char& ch : e.name)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    e.offset = offset;
    e.size = size;
    e.bad = too_long;
    offset += size;
    t.entries.push_back(std::move(e));
  }
  return t;
}

std::string build_zp2(const std::vector<PackItem>& items) {
  std::string table;
  for (const PackItem& item : items) {
    table.push_back('"');
    table += item.name;
    table.push_back('"');
    core::put_u32le(table, static_cast<std::uint32_t>(item.data.size()));
  }
  table.push_back('e');
  std::string out;
  core::put_u32le(out, static_cast<std::uint32_t>(4 + table.size()));
  out += table;
  for (const PackItem& item : items) out += item.data;
  return out;
}

}  // namespace zephel::archive
