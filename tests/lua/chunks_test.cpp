// The preparation of Lua text and the number conversion every library
// function reads its integers with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lua/host_internal.h"
#include "lua/lua_host.h"

namespace zephel {
namespace {

TEST(PrepareChunk, BackslashesOfShiftJisInsideStringsAreDoubled) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},  // regression: an empty file gave a chunk without room for its end
      {"a = \"\x95\x5C\"", "a = \"\x95\x5C\x5C\""},
      {"-- \x95\x5C outside", "-- \x95\x5C outside"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"\"\\\"\x95\x5C\"", "\"\\\"\x95\x5C\x5C\""},  // an escaped quote keeps the string open
      {"\"x\n\x95\x5C", "\"x\n\x95\x5C"},               // a newline ends the string
      {"\"\x95", "\"\x95"},  // regression: a lead byte at the end read past the input
  };
  for (const Case& c : cases) EXPECT_EQ(lua::prepare_chunk(c.in), c.out) << c.in;
}

TEST(LuaIntegers, NotANumberInfinitiesAndOutOfRangeValuesAreHeld) {
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in;
    std::int32_t out;
  } cases[] = {{std::nan(""), 0}, {inf, hi}, {-inf, lo}, {3e9, hi}, {-3e9, lo},
               {2.7, 2},          {-2.7, -2}, {2147483647.0, hi}, {-2147483648.0, lo}};
  for (const Case& c : cases) EXPECT_EQ(lua::to_int32(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zephel
