#include "values/number_text.h"

#include <algorithm>

namespace zephel::values {

std::int32_t leading_int(std::string_view text) {
  std::size_t p = 0;
  // The blanks of the C library's number reading: space and \t \n \v \f \r.
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = p < text.size() && text[p] == '-';
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
  // Counted in 64 bits and held just past the 32-bit range, so any number
  // of digits saturates instead of overflowing; -2147483648 itself fits.
  constexpr std::int64_t kCap = std::int64_t{1} << 31;
  std::int64_t v = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) v = std::min(kCap, v * 10 + (text[p] - '0'));
  if (negative) return static_cast<std::int32_t>(-v);
  return static_cast<std::int32_t>(std::min(v, kCap - 1));
}

}  // namespace zephel::values
