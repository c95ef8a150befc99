/*
 * Turns engine state into files, the variables as text and the display as an image; the bool
 * result carries the writer's outcome.
 */
#include "core/run_outputs.h"

#include <cstdio>

#include "core/engine.h"

namespace zephel::core {

bool dump_variables(Engine& e, const std::string& path) {
  std::string out;
  for (int i = 0; i < values::kVariableCount; ++i) {
    std::int32_t v = e.vars.num[static_cast<std::size_t>(i)];
    // Variable 5 holding 12 gives "%5=12"; a number absent from the dump was 0.
    if (v != 0) out += "%" + std::to_string(i) + "=" + std::to_string(v) + "\n";
  }
  for (int i = 0; i < values::kVariableCount; ++i) {
    const std::string& s = e.vars.str[static_cast<std::size_t>(i)];
    if (!s.empty()) out += "$" + std::to_string(i) + "=" + e.platform.to_utf8(s) + "\n";
  }
  return platform::write_file_atomic(path, out);
}

bool write_screenshot(Engine& e, const std::string& path) {
  const graphics::DibSurface& d = e.graphics.display;
  // Without pixels there is no image to encode, so no file is written.
  if (d.bits.empty()) return false;
  return platform::write_png(path, d.view());
}

}  // namespace zephel::core
