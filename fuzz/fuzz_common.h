// Shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "graphics/surface.h"

#define FUZZ_CHECK(cond)  \
  do {                    \
    if (!(cond)) std::abort(); \
  } while (0)

namespace zephel::fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reads every byte of a decoded surface, so the sanitizers see any byte
// that was never written or lies outside.
inline unsigned touch(const graphics::DibSurface& s) {
  unsigned sum = 0;
  for (std::uint8_t b : s.bits) sum += b;
  FUZZ_CHECK(!s.valid() || s.bits.size() == static_cast<std::size_t>(s.stride) * s.height);
  return sum;
}

}  // namespace zephel::fuzz
