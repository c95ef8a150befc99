#include "values/csv.h"

#include "core/sjis.h"

namespace zephel::values {

namespace {

// The next byte, or -1 (and the end mark set) past the last one, as a
// character read from a stream sets its end-of-file indicator.
int next_byte(CsvReader& r) {
  if (r.pos >= r.bytes.size()) {
    r.at_end = true;
    return -1;
  }
  return static_cast<unsigned char>(r.bytes[r.pos++]);
}

}  // namespace

bool read_csv_field(CsvReader& r, FieldKind kind, std::string& out) {
  out.clear();
  for (;;) {
    const int c = next_byte(r);
    if (c < 0 || c == ',' || c == '\n') return true;
    if (c == '\r') continue;
    if (kind == FieldKind::Number && (c == ' ' || c == '\t')) continue;
    out.push_back(static_cast<char>(c));
    if (kind == FieldKind::Text && core::is_sjis_lead(static_cast<unsigned char>(c))) {
      const int trail = next_byte(r);
      if (trail >= 0) out.push_back(static_cast<char>(trail));
    }
    if (out.size() > kMaxCsvField) return false;
  }
}

}  // namespace zephel::values
