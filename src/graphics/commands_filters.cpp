// Screen shakes and the zoom into white (kernels in shakes.cpp).
#include "core/engine.h"
#include "core/readers.h"
#include "graphics/shakes.h"

namespace zephel {

using namespace graphics;

// quake amplitude, ms
void cmd_quake(Engine& e) {
  std::int64_t amplitude = core::read_int_arg(e);
  core::expect_comma(e);
  std::int64_t ms = core::read_int_arg(e);
  run_quake(e, amplitude, ms);
}

// quakex amplitude, ms
void cmd_quakex(Engine& e) {
  std::int64_t amplitude = core::read_int_arg(e);
  core::expect_comma(e);
  std::int64_t ms = core::read_int_arg(e);
  run_swing(e, amplitude, ms, false);
}

// quakey amplitude, ms
void cmd_quakey(Engine& e) {
  std::int64_t amplitude = core::read_int_arg(e);
  core::expect_comma(e);
  std::int64_t ms = core::read_int_arg(e);
  run_swing(e, amplitude, ms, true);
}

// flushout ms
void cmd_flushout(Engine& e) { run_flushout(e, core::read_int_arg(e)); }

// yugami ms
void cmd_yugami(Engine& e) { run_flushout(e, core::read_int_arg(e)); }

}  // namespace zephel
