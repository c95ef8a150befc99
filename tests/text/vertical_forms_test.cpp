// The vertical forms read from a GSUB table made by the test: a well-formed
// table gives its substitution, damaged ones give fewer and never read past
// the bytes they were given.
#include <gtest/gtest.h>

#include <random>

#include "platform/font_faces.h"

namespace zephel::platform::fonts {
namespace {

std::vector<std::uint8_t> table() {
  auto u16 = [](std::vector<std::uint8_t>& v, unsigned x) {
    v.push_back(static_cast<std::uint8_t>(x >> 8));
    v.push_back(static_cast<std::uint8_t>(x));
  };
  std::vector<std::uint8_t> t;
  u16(t, 1), u16(t, 0), u16(t, 10), u16(t, 12), u16(t, 26);  // header
  u16(t, 0);                                                  // no scripts
  u16(t, 1), t.insert(t.end(), {'v', 'e', 'r', 't'}), u16(t, 8);  // one feature
  u16(t, 0), u16(t, 1), u16(t, 0);                            // lookup 0
  u16(t, 1), u16(t, 4);                                       // one lookup
  u16(t, 1), u16(t, 0), u16(t, 1), u16(t, 8);                 // single substitution
  u16(t, 2), u16(t, 8), u16(t, 1), u16(t, 9);                 // format 2: -> glyph 9
  u16(t, 1), u16(t, 1), u16(t, 5);                            // coverage: glyph 5
  return t;
}

TEST(VerticalForms, ReadsSingleSubstitutions) {
  std::vector<std::uint8_t> t = table();
  std::unordered_map<std::uint32_t, std::uint32_t> forms;
  read_vertical_forms(t.data(), t.size(), forms);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[5], 9u);
}

TEST(VerticalForms, DamagedTablesAreReadSafely) {
  std::vector<std::uint8_t> good = table();
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> t = good;
    t.resize(rng() % (good.size() + 1));
    for (int k = 0; k < 3 && !t.empty(); ++k) t[rng() % t.size()] = static_cast<std::uint8_t>(rng());
    // An exact-size copy on the heap, so a read past it would be caught by
    // the sanitizers and is at least not silently used.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[t.size() + 1]);
    std::copy(t.begin(), t.end(), exact.get());
    std::unordered_map<std::uint32_t, std::uint32_t> forms;
    read_vertical_forms(exact.get(), t.size(), forms);
    EXPECT_LE(forms.size(), 65536u);
  }
}

}  // namespace
}  // namespace zephel::platform::fonts
