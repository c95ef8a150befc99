// Helpers for tests: game folders built by the test, Shift-JIS text, and
// runs of the engine (in process, or the real binary).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::testkit {

// UTF-8 test text to the script's Shift-JIS bytes, and back.
std::string sjis(std::string_view utf8);
std::string utf8(std::string_view sjis);

// A fresh directory under the system's temporary directory, removed when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes raw bytes (creating directories on the way).
  void write(std::string_view name, std::string_view bytes) const;
  // Writes UTF-8 text as a Shift-JIS script file (default 0.txt).
  void script(std::string_view utf8_text, std::string_view name = "0.txt") const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

struct RunResult {
  int status = -1;
  std::string out, err;               // UTF-8 as printed
  std::vector<std::string> text;      // --text-out lines
  std::map<std::string, std::string> vars;  // --dump-vars: "%1" -> "5", "$2" -> "abc"

  std::int64_t num(int n) const;       // 0 when not dumped
  std::string str(int n) const;        // "" when not dumped
};

// Runs the real `zephel --headless` on the folder with --text-out and
// --dump-vars; `input` is the --input file's text; `extra` further options.
RunResult run_zephel(const TempDir& game, std::string_view input = {},
                     const std::vector<std::string>& extra = {});

// Limits for a run of the real binary: a run still going after `seconds` is
// killed (status 124), so a hang fails its test instead of stalling the
// suite; `memory_kb` caps its address space. 0 means no limit.
struct RunLimits {
  int seconds = 0;
  long memory_kb = 0;
};
RunResult run_zephel(const TempDir& game, const RunLimits& limits, std::string_view input = {},
                     const std::vector<std::string>& extra = {});

// Runs a script (UTF-8, written as 0.txt of a fresh folder) headless.
RunResult run_script(std::string_view utf8_script, std::string_view input = {},
                     const std::vector<std::string>& extra = {});

// Path of a tool built in tools/.
std::string tool(std::string_view name);

}  // namespace zephel::testkit
