// How `zephel check` tells its findings: `file:line: severity: message`
// and the script line under it, or one JSON array for editors.
#include <algorithm>
#include <cstdio>

#include "core/check.h"
#include "core/engine.h"
#include "core/stop.h"

namespace zephel::core {

namespace {

// File and line of offsets, by the newlines of the buffer and the file end
// table (a scrambled script is one file).
struct Places {
  const Engine& e;
  std::vector<std::int32_t> newlines;
  // Slots 0 to 99 match the highest file number at() can reach. An empty string means not looked
  // up yet, and mutable lets the const file_name() fill it.
  mutable std::vector<std::string> names = std::vector<std::string>(100);  // by file number, found once

  // Indexes the buffer as it stands now, so the script must be loaded before this is built.
  explicit Places(const Engine& engine) : e(engine) {
    std::string_view s(e.script.buffer.data(), static_cast<std::size_t>(e.script.length));
    for (std::size_t p = s.find('\n'); p != std::string_view::npos; p = s.find('\n', p + 1))
      newlines.push_back(static_cast<std::int32_t>(p));
  }
  // Counts newlines strictly before the offset, so a newline belongs to the line it ends: with
  // newlines at 3 and 7, offset 3 gives 0 and offset 4 gives 1.
  std::int32_t lines_before(std::int32_t at) const {
    return static_cast<std::int32_t>(std::lower_bound(newlines.begin(), newlines.end(), at) - newlines.begin());
  }
  const std::string& file_name(int n) const {
    std::string& name = names[static_cast<std::size_t>(n)];
    if (!name.empty()) return name;
    if (!e.script.text_files) return name = e.files.exists("tarvek.zat") ? "tarvek.zat" : "tarvek.dat";
    name = std::to_string(n) + ".txt";
    // The padded name is used without a lookup of its own: 5 becomes `05.txt` whenever `5.txt`
    // does not exist.
    if (n < 10 && !e.files.exists(name)) name = "0" + name;
    return name;
  }
  std::pair<std::string, int> at(std::int32_t offset) const {
    int file = 0;
    std::int32_t start = 0;
    // A file's end offset still belongs to that file; the next one starts a byte later.
    if (e.script.text_files) {
      while (file < 99 && offset > e.script.file_end[file]) ++file;
      start = file == 0 ? 0 : e.script.file_end[file - 1] + 1;
    }
    return {file_name(file), lines_before(offset) - lines_before(start) + 1};
  }
  std::string line_text(std::int32_t offset) const {
    std::string_view s(e.script.buffer.data(), static_cast<std::size_t>(e.script.length));
    std::size_t from = 0;
    // Searching from offset - 1 keeps a newline at the offset itself from counting as the line's
    // start. At offset 0 that would wrap round and search from the buffer's end.
    if (offset > 0) {
      std::size_t nl = s.rfind('\n', static_cast<std::size_t>(offset - 1));
      if (nl != std::string_view::npos) from = nl + 1;
    }
    std::size_t to = s.find('\n', static_cast<std::size_t>(offset));
    std::string_view line = s.substr(from, (to == std::string_view::npos ? s.size() : to) - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::string(line);
  }
};

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the control character
    // test below; as unsigned they are copied unchanged, so UTF-8 survives.
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') out += std::string("\\") + c;
    else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else out += c;
  }
  return out + "\"";
}

const char* severity_word(Severity s) { return s == Severity::Error ? "error" : "warning"; }

}  // namespace

int check_game(Engine& e, bool json) {
  try {
    load_script(e);
  } catch (const EngineStop&) {
    return 1;  // the loader said why on standard error
  }
  std::vector<Finding> findings = check_script(e);
  Places places(e);
  bool error = false;
  if (json) std::printf("[");
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    error = error || f.severity == Severity::Error;
    auto [file, line] = places.at(f.offset);
    std::string text = places.line_text(f.offset);
    // The script line is raw bytes, converted only when it holds a non-ASCII one; the message is
    // UTF-8 already.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      text = e.platform.to_utf8(text);
    if (json) {
      // The comma goes before every item but the first, so none trails the last.
      std::printf("%s\n  {\"file\": %s, \"line\": %d, \"severity\": \"%s\", \"message\": %s, \"text\": %s}",
                  i == 0 ? "" : ",", json_string(file).c_str(), line, severity_word(f.severity),
                  json_string(f.message).c_str(), json_string(text).c_str());
    } else {
      std::printf("%s:%d: %s: %s\n    %s\n", file.c_str(), line, severity_word(f.severity), f.message.c_str(),
                  text.c_str());
    }
  }
  // With no findings this closes the array as `[]`.
  if (json) std::printf("%s]\n", findings.empty() ? "" : "\n");
  return error ? 1 : 0;
}

}  // namespace zephel::core
