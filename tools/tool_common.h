// Small helpers shared by the archive and picture tools.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace zephel::tools {

inline bool fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return false;
}

inline std::string lower_ext(std::string_view path) {
  const std::size_t dot = path.rfind('.'), slash = path.find_last_of("\\/");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// A file path as an archive entry name: '\' separators, no leading "./",
// lower-cased unless asked to keep the case.
inline std::string entry_name(std::string_view path, bool keep_case) {
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  std::string name(path);
  for (char& c : name) {
    if (c == '/') c = '\\';
    if (!keep_case && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// Writes an unpacked entry under dir; names that would leave it are refused.
inline bool write_entry(const std::string& dir, const std::string& name, const std::string& data) {
  std::string rel;
  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") return true;
    if (part == "..") return false;
    rel += (rel.empty() ? "" : "/") + part;
    part.clear();
    return true;
  };
  if (name.empty() || name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
    return fail(name + ": not a relative name");
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!flush()) return fail(name + ": leaves the folder");
    } else {
      part.push_back(c);
    }
  }
  if (!flush() || rel.empty()) return fail(name + ": leaves the folder");
  const std::string path = dir + "/" + rel;
  const std::size_t slash = path.rfind('/');
  if (!platform::make_directories(path.substr(0, slash)) || !platform::write_file_atomic(path, data))
    return fail("cannot write " + path);
  return true;
}

}  // namespace zephel::tools
