#include "values/ini.h"

#include "core/sjis.h"

namespace zephel::values {

namespace {

std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Equal but for the case of ASCII letters; the second byte of a Shift-JIS
// pair is compared exactly (folding it would change the character).
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (core::is_sjis_lead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (core::ascii_lower(a[i]) != core::ascii_lower(b[i])) return false;
  }
  return true;
}

// Where the section name of a `[name]` line ends: its `]` (never the second
// byte of a Shift-JIS pair), else the end of the line.
std::size_t section_end(std::string_view line) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == ']') return i;
    if (core::is_sjis_lead(static_cast<unsigned char>(line[i]))) ++i;
  }
  return line.size();
}

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

std::optional<std::string> find_ini_value(std::string_view text, std::string_view section, std::string_view key) {
  section = trim(section);
  key = trim(key);
  if (key.empty()) return std::nullopt;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
  bool inside = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = section_end(line);
      inside = same_name(trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inside || line.empty() || line.front() == ';') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !same_name(trim(line.substr(0, eq)), key)) continue;
    return std::string(unquote(trim(line.substr(eq + 1))));
  }
  return std::nullopt;
}

}  // namespace zephel::values
