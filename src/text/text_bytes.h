// Private to text/: byte-string helpers for Shift-JIS text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/sjis.h"

namespace zephel::text {

// The longest prefix of at most `max` bytes that does not cut a double-byte
// character: the fixed text fields keep whole characters.
inline std::string truncate_chars(std::string_view s, std::size_t max) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = core::is_sjis_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + n > max) break;
    i += n;
  }
  return std::string(s.substr(0, i));
}

// True when the argument list of a command ends at the cursor byte.
inline bool argument_list_ends(char c) {
  return c == '\0' || c == '\n' || c == '\r' || c == ':' || c == ';';
}

// a + b held to the 32-bit range instead of wrapping.
inline std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int64_t v = static_cast<std::int64_t>(a) + b;
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace zephel::text
