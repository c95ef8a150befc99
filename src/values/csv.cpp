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

std::int32_t leading_number(std::string_view s) {
  std::size_t i = 0;
  // The blanks of the C library's number reading: space and \t \n \v \f \r.
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Counted as a negative magnitude so that -2147483648 itself fits.
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value >= kLimit ? kLimit - 1 : value);
}

}  // namespace zephel::values
