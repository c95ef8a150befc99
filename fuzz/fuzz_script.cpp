// Scripts, however hostile, through the whole engine in process: the
// loader's text handling and label table, the command-position scanner
// behind --audit and `zephel check`, and a short headless run of the interpreter. Each input is
// the one script file 0.txt of a fresh game folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/check.h"
#include "core/command_sites.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/script.h"
#include "core/stop.h"
#include "fuzz_common.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace fs = std::filesystem;
using namespace zephel;

namespace {

// Virtual time of one run. Work advances the clock, so every run ends; a
// short limit keeps loops without a wait cheap. Waits for input are passed
// by clicks, so a run goes on past its first click wait.
constexpr std::uint32_t kRunMs = 50;
constexpr std::uint32_t kClickMs = 5;

// The folder of this process, removed when the fuzzer exits.
struct GameDir {
  fs::path path = fs::temp_directory_path() / ("zephel-fuzz-script-" + std::to_string(std::random_device{}()));
  ~GameDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& game_dir() {
  static const GameDir dir;
  return dir.path;
}

// A fresh folder each time: what the last run saved must not steer this one.
void write_game(std::string_view script) {
  std::error_code ec;
  fs::remove_all(game_dir(), ec);
  fs::create_directories(game_dir());
  std::ofstream(game_dir() / "0.txt", std::ios::binary)
      .write(script.data(), static_cast<std::streamsize>(script.size()));
}

std::unique_ptr<platform::Platform> headless() {
  platform::HeadlessOptions h;
  h.max_ms = kRunMs;
  h.auto_click_ms = kClickMs;
  std::string error;
  auto p = platform::make_headless(h, error);
  FUZZ_CHECK(p);
  return p;
}

core::Options options() {
  core::Options o;
  o.game_dir = game_dir().string();
  o.headless = true;
  o.max_ms = kRunMs;
  o.auto_click_ms = kClickMs;
  return o;
}

// Every site lies inside the script, its arguments after its word, and its
// position names a line of a script file.
void check_sites(const Engine& e, std::string_view script, const core::LineModes& modes) {
  std::unordered_set<std::string> declared;
  core::scan_command_sites(script, modes, [&](const core::CommandSite& site) {
    FUZZ_CHECK(site.offset >= 0 && static_cast<std::size_t>(site.offset) < script.size());
    FUZZ_CHECK(site.args >= site.offset && static_cast<std::size_t>(site.args) <= script.size());
    FUZZ_CHECK(!site.word.empty());
    if (site.word == "defsub" || site.word == "luasub") declared.insert(core::word_at(script, site.args));
    core::word_meaning(site.word, declared);
    core::ScriptPosition pos = core::script_position(e, site.offset);
    FUZZ_CHECK(pos.file >= 0 && pos.file <= 99 && pos.line >= 1);
  });
}

// The loader and the audit's scanner, as --audit uses them.
void load_and_scan() {
  auto p = headless();
  auto e = std::make_unique<Engine>(*p, options());
  try {
    core::load_script(*e);
    core::build_label_table(*e);
  } catch (const core::EngineStop&) {
    // A reported script (duplicate label, too many labels): the scan still runs.
  }
  const core::ScriptState& s = e->script;
  FUZZ_CHECK(s.length >= 0 && static_cast<std::size_t>(s.length) < s.buffer.size());
  for (const core::Label& l : s.labels.entries) FUZZ_CHECK(l.offset >= 0 && l.offset <= s.length);
  const std::string_view script(s.buffer.data(), static_cast<std::size_t>(s.length));
  check_sites(*e, script, core::line_modes_of(script));
  core::LineModes all;
  all.tag_lines = all.bracket_tags = all.english_lines = all.text_ends_at_waits = all.text_spans_lines = true;
  check_sites(*e, script, all);
  // `zephel check` reads the same script by the same scanner.
  for (const core::Finding& f : core::check_script(*e))
    FUZZ_CHECK(f.offset >= 0 && f.offset <= s.length && !f.message.empty());
}

void run_interpreter() {
  auto p = headless();
  auto e = std::make_unique<Engine>(*p, options());
  int status = shell::run_engine(*e);
  FUZZ_CHECK(status == core::kExitOk || status == core::kExitScriptError ||
             status == core::kExitInputUsedUp || status == core::kExitTimeLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  write_game(fuzz::bytes(data, size));
  load_and_scan();
  run_interpreter();
  return 0;
}
