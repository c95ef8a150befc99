// The preparation every Lua text goes through before Lua reads it. Depends
// on nothing but core/ (the fuzz target builds it alone).
#include "core/sjis.h"
#include "lua/lua_host.h"

namespace zephel::lua {

// Lua reads `\` in a string literal as an escape, and the second byte of a
// Shift-JIS character may be 0x5C: inside double quotes that byte is
// doubled. Carriage returns go. The result is at most twice the input; an
// empty input gives an empty chunk, and a lead byte that ends the input
// stands alone (nothing is read past the end).
std::string prepare_chunk(std::string_view in) {
  std::string out;
  out.reserve(in.size() * 2);
  bool in_string = false, escaped = false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char b = in[i];
    if (b == '"') {
      if (!escaped) in_string = !in_string;
      escaped = false;
    } else if (b == '\n') {
      in_string = escaped = false;
    } else if (b == '\\') {
      escaped = !escaped;
    } else {
      escaped = false;
    }
    if (in_string && core::is_sjis_lead(static_cast<unsigned char>(b)) && i + 1 < in.size()) {
      char t = in[++i];
      out.push_back(b);
      out.push_back(t);
      if (t == '\\') out.push_back('\\');
      continue;
    }
    if (b != '\r') out.push_back(b);
  }
  return out;
}

}  // namespace zephel::lua
