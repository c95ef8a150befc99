// Whole-row pixel kernels of direct drawing: one row of a 32-bit texture
// onto one row of a 24-bit target, copied or blended. Private to direct/.
#pragma once

#include <cstdint>

namespace zephel::direct::rows {

// w texture pixels to w target pixels (blue, green, red), alpha dropped.
void copy(std::uint8_t* p, const std::uint32_t* s, int w);

// w pixels blended with a = source alpha * alpha / 255 (alpha 1..255):
// target += (source - target) * a / 255, or with `add` target =
// min(255, target + source * a / 255); divisions truncate toward zero.
void blend(std::uint8_t* p, const std::uint32_t* s, int w, int alpha, bool add);

// The instruction sets the kernels may use; the best the CPU has is taken
// unless a test caps it to check each form against the others.
enum class Level { kScalar, kSsse3, kAvx2 };
Level level();
void cap_level(Level most);

}  // namespace zephel::direct::rows
