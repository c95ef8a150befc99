// The large game script the benchmarks share: a game folder made for the
// run, and a script of a given size with evenly spread labels.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

// A game directory under the temporary directory, removed at exit.
struct GameDir {
  std::string path;
  GameDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~GameDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen((path + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

// About `bytes` of script in CR LF lines with `labels` labels spread evenly:
// commands, comments and Shift-JIS text, as real scripts mix them.
std::string make_script(std::size_t bytes, int labels) {
  static const char* const kLines[] = {
      "bg \"image\\\\room01.bmp\",10,500\r\n",
      "; a comment about the scene that follows\r\n",
      "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x41\x90\xA2\x8A\x45\x81\x42@\r\n",
      "mov %10,%11+5:if %10>3 goto *l1\r\n",
      "lsp 10,\":a/3,100,0;sprite.bmp\",120,80\r\n",
      "  \x81\x75\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x76\\\r\n",
  };
  std::string s = "*define\r\ngame\r\n*start\r\n";
  s.reserve(bytes + 4096);
  const std::size_t per_label = bytes / static_cast<std::size_t>(labels);
  std::size_t k = 0;
  for (int i = 0; i < labels; ++i) {
    s += "*label_" + std::to_string(i) + "\r\n";
    std::size_t end = s.size() + per_label;
    while (s.size() < end) s += kLines[k++ % std::size(kLines)];
  }
  return s;
}

}  // namespace
