// The AVI capture through its commands: the input chooses the screen size,
// the rate and announced length, and a series of frame numbers, reopenings
// and closes. Whatever it does, a file the engine puts in place is a whole
// RIFF file whose sizes and index agree with its length, and no temporary
// file is left behind.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/engine.h"
#include "core/stop.h"
#include "fuzz_common.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace fs = std::filesystem;
using namespace zephel;

namespace {

constexpr std::size_t kMaxOps = 48;  // frames are screen-sized: keep the files small

struct GameDir {
  fs::path path = fs::temp_directory_path() / ("zephel-fuzz-avi-" + std::to_string(std::random_device{}()));
  ~GameDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& game_dir() {
  static const GameDir dir;
  return dir.path;
}

struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  std::uint8_t byte() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  std::int32_t int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{byte()} << (8 * i);
    return static_cast<std::int32_t>(v);
  }
};

// A frame number: mostly near the last one, sometimes anything.
std::int32_t frame_number(Reader& r, std::int32_t last) {
  std::uint8_t kind = r.byte();
  switch (kind & 3) {
    case 0: return last + 1;
    case 1: return last + static_cast<std::int8_t>(r.byte());
    case 2: return static_cast<std::int32_t>(r.int32() & 0xFFFFF);  // within a million: a long gap
    default: return r.int32();
  }
}

std::string script_of(Reader& r) {
  static const char* const kModes[] = {";mode320\n", ";mode640\n", ";mode800\n", ""};
  std::string s = kModes[r.byte() & 3];
  s += "*define\ngame\n*start\n";
  std::int32_t last = -1;
  for (std::size_t i = 0; i < kMaxOps && r.left > 0; ++i) {
    switch (r.byte() % 6) {
      case 0: {
        std::int32_t rate = r.int32(), frames = r.int32();
        s += "aviwriteopen \"" + std::string(r.byte() & 1 ? "a.avi" : "b.avi") + "\"," + std::to_string(rate) +
             "," + std::to_string(frames) + "\n";
        last = -1;
        break;
      }
      case 1: s += "aviwriteclose\n"; break;
      case 2: s += "bg \"#" + std::to_string(100000 + r.byte()) + "\",1\n"; break;
      default:
        last = frame_number(r, last);
        s += "aviwrite " + std::to_string(last) + "\n";
    }
  }
  return s + "end\n";
}

std::uint32_t u32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

void check_file(const fs::path& path) {
  if (!fs::exists(path)) return;
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FUZZ_CHECK(b.size() >= 250 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "AVI ") == 0);
  FUZZ_CHECK(u32(b, 4) == b.size() - 8);
  const std::uint32_t movi = u32(b, 234);
  FUZZ_CHECK(b.compare(238, 4, "movi") == 0 && 238 + movi <= b.size() - 8);
  const std::size_t idx = 238 + movi;
  FUZZ_CHECK(b.compare(idx, 4, "idx1") == 0 && idx + 8 + u32(b, idx + 4) == b.size());
  const std::uint32_t entries = u32(b, idx + 4) / 16;
  FUZZ_CHECK(u32(b, 140) >= entries);  // the stream's length covers every frame
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t e = idx + 8 + 16 * std::size_t{i};
    const std::size_t chunk = 238 + u32(b, e + 8);
    FUZZ_CHECK(chunk + 8 + u32(b, e + 12) <= idx && b.compare(chunk, 4, "00db") == 0);
    FUZZ_CHECK(u32(b, chunk + 4) == u32(b, e + 12));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::error_code ec;
  fs::remove_all(game_dir(), ec);
  fs::create_directories(game_dir());
  Reader r{data, size};
  std::ofstream(game_dir() / "0.txt", std::ios::binary) << script_of(r);

  platform::HeadlessOptions h;
  h.max_ms = 200;
  std::string error;
  auto p = platform::make_headless(h, error);
  FUZZ_CHECK(p);
  core::Options o;
  o.game_dir = game_dir().string();
  o.headless = true;
  o.max_ms = h.max_ms;
  auto e = std::make_unique<Engine>(*p, o);
  int status = shell::run_engine(*e);
  FUZZ_CHECK(status == core::kExitOk || status == core::kExitScriptError || status == core::kExitTimeLimit);
  e.reset();
  for (const auto& entry : fs::directory_iterator(game_dir()))
    FUZZ_CHECK(entry.path().filename().string().find(".zephel-partial-") == std::string::npos);
  check_file(game_dir() / "a.avi");
  check_file(game_dir() / "b.avi");
  return 0;
}
