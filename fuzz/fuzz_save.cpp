// Saved games, however damaged, through the whole engine: a small game
// loads save1.dat, the file made from the input. Most inputs are edits of
// a real save this target writes once (so the checks deep in the file are
// reached); an input starting with 'R' is the whole file as it is.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "core/engine.h"
#include "core/stop.h"
#include "fuzz_common.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace fs = std::filesystem;
using namespace zephel;

namespace {

constexpr std::uint32_t kRunMs = 50;
constexpr std::uint32_t kClickMs = 5;

// Saves slot 1 with sprites, a stack frame, an array and history pages;
// on a second start it loads slot 1 instead.
constexpr const char* kScript =
    "*define\ndim ?0[4]\ngame\n*start\nsavefileexist %2,2\nif %2==1 goto *load\nfor %1=1 to 1\n"
    "bg #336699,1\nlsp 3,\"*1\",10,20\nmov %5,42:mov $5,\"text\":mov ?0[2],7\nあいう\\\nえお@\n"
    "savegame 2\nnext\nend\n*load\nloadgame 1\nmov %9,1\nend\n";

struct GameDir {
  fs::path path = fs::temp_directory_path() / ("zephel-fuzz-save-" + std::to_string(std::random_device{}()));
  ~GameDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& game_dir() {
  static const GameDir dir;
  return dir.path;
}

void write(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int run_game(std::uint32_t run_ms = kRunMs) {
  platform::HeadlessOptions h;
  h.max_ms = run_ms;
  h.auto_click_ms = kClickMs;
  std::string error;
  auto p = platform::make_headless(h, error);
  FUZZ_CHECK(p);
  core::Options o;
  o.game_dir = game_dir().string();
  o.headless = true;
  o.max_ms = run_ms;
  o.auto_click_ms = kClickMs;
  auto e = std::make_unique<Engine>(*p, o);
  return shell::run_engine(*e);
}

// The real save the edits apply to, written by the game's first run.
const std::string& base_save() {
  static const std::string base = [] {
    std::error_code ec;
    fs::create_directories(game_dir(), ec);
    write(game_dir() / "0.txt", kScript);
    run_game(10000);  // long enough to show its text and save
    std::ifstream in(game_dir() / "save2.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return base;
}

// Edits: groups of (offset u32, length u8, bytes), then a cut when the last
// byte of the input is odd.
std::string edited(std::string_view input) {
  std::string out = base_save();
  if (out.empty()) return std::string(input);
  std::size_t i = 0;
  while (i + 5 <= input.size()) {
    std::uint32_t at = 0;
    for (int k = 0; k < 4; ++k) at |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(input[i + k])) << (8 * k);
    std::size_t n = static_cast<std::uint8_t>(input[i + 4]);
    i += 5;
    at %= static_cast<std::uint32_t>(out.size());
    for (std::size_t k = 0; k < n && i < input.size() && at + k < out.size(); ++k, ++i) out[at + k] = input[i];
  }
  if (!input.empty() && (input.back() & 1) && input.size() >= 4) {
    std::uint32_t cut = 0;
    for (int k = 0; k < 4; ++k) cut |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(input[k])) << (8 * k);
    out.resize(cut % (out.size() + 1));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256 * 1024) return 0;
  std::string_view input = fuzz::bytes(data, size);
  FUZZ_CHECK(!base_save().empty());
  std::string file = !input.empty() && input[0] == 'R' ? std::string(input.substr(1)) : edited(input);
  write(game_dir() / "save1.dat", file);
  int status = run_game();
  FUZZ_CHECK(status == core::kExitOk || status == core::kExitScriptError || status == core::kExitInputUsedUp ||
             status == core::kExitTimeLimit);
  return 0;
}
