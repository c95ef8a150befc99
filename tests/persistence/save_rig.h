// A game run inside the test process, so a test can read the engine's
// state and the save files it wrote; and the readers of a save file's
// numbers and strings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel::persistence_tests {

struct Game {
  testkit::TempDir dir;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  int status = -1;
  std::string err;

  int run(std::string_view script, std::string_view input = {}) {
    dir.script(script);
    dir.write("input-events.txt", input);
    core::Options o;
    o.game_dir = dir.path();
    o.headless = true;
    o.input_file = dir.file("input-events.txt");
    platform::HeadlessOptions h;
    h.input_file = o.input_file;
    h.max_ms = o.max_ms;
    std::string error;
    platform = platform::make_headless(h, error);
    EXPECT_TRUE(platform) << error;
    if (!platform) return -1;
    engine = std::make_unique<Engine>(*platform, o);
    testing::internal::CaptureStderr();
    status = shell::run_engine(*engine);
    err = testing::internal::GetCapturedStderr();
    return status;
  }
  Engine& e() { return *engine; }
};

// Walks a save file field by field.
struct Fields {
  core::ByteReader r;
  explicit Fields(std::string_view bytes) : r(bytes) {}
  std::int32_t u32() {
    std::int32_t v = -12345;
    EXPECT_TRUE(r.i32le(v)) << "at " << r.pos();
    return v;
  }
  std::string str() {
    std::string s;
    bool too_long = false;
    EXPECT_TRUE(r.until(0, 1 << 20, s, too_long)) << "at " << r.pos();
    return s;
  }
  void skip_u32(int n) { r.skip(static_cast<std::size_t>(n) * 4); }
};

}  // namespace zephel::persistence_tests
