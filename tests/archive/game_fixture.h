// An engine over a game folder made by the test, driven in process, and
// small builders for archives and pictures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/formats.h"
#include "core/engine.h"
#include "core/stop.h"
#include "platform/platform.h"
#include "testkit/testkit.h"

namespace zephel::archive_test {

struct Game {
  testkit::TempDir dir;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;

  Engine& e() {
    if (!engine) {
      std::string error;
      platform = platform::make_headless(platform::HeadlessOptions{}, error);
      core::Options o;
      o.game_dir = dir.path();
      o.headless = true;
      engine = std::make_unique<Engine>(*platform, o);
    }
    return *engine;
  }

  // Runs f; the error report shown (title, newline, message) when it
  // stopped the run, else empty.
  template <class F>
  std::string report(F f) {
    testing::internal::CaptureStderr();
    try {
      f();
    } catch (const core::EngineStop&) {
      return testing::internal::GetCapturedStderr();
    }
    testing::internal::GetCapturedStderr();
    return {};
  }
};

inline archive::PackItem item(std::string name, std::string data, std::uint8_t compression = 0) {
  archive::PackItem it;
  it.name = std::move(name);
  it.unpacked_size = static_cast<std::uint32_t>(data.size());
  it.compression = compression;
  it.data = compression == 2 ? archive::lzss_encode(data) : std::move(data);
  return it;
}

}  // namespace zephel::archive_test
