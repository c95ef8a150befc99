/*
 * Marks number and string variables around a boundary, loads the globals from a game folder
 * without a save, and checks that those from the boundary up are 0 or empty while those below keep
 * their marks. One engine serves all the cases, so each sets its boundary and marks its variables
 * again before loading.
 */
#include <gtest/gtest.h>

#include "core/engine.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

TEST(GlobalVariables, AStartWithoutAGlobalSaveClearsOnlyTheGlobals) {
  testkit::TempDir dir;
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  std::string error;
  auto platform = platform::make_headless(platform::HeadlessOptions{}, error);
  ASSERT_TRUE(platform) << error;
  Engine e(*platform, o);
  struct Case {
    int boundary, below, at, top;
  };
  for (Case c : {Case{200, 199, 200, 4095}, Case{0, 0, 0, 4095}, Case{4094, 4093, 4094, 4095}}) {
    e.vars.global_boundary = c.boundary;
    for (int n : {c.below, c.at, c.top}) {
      e.vars.num[static_cast<std::size_t>(n)] = 7;
      e.vars.str[static_cast<std::size_t>(n)] = "x";
    }
    persistence::load_global_variables(e);
    // With boundary 0 there are no locals: below is then 0 too, a global that the load clears.
    if (c.below < c.boundary) {
      EXPECT_EQ(e.vars.num[static_cast<std::size_t>(c.below)], 7) << "a local stays";
      EXPECT_EQ(e.vars.str[static_cast<std::size_t>(c.below)], "x");
    }
    for (int n : {c.at, c.top}) {
      EXPECT_EQ(e.vars.num[static_cast<std::size_t>(n)], 0) << "boundary " << c.boundary << ", %" << n;
      EXPECT_EQ(e.vars.str[static_cast<std::size_t>(n)], "") << "boundary " << c.boundary << ", $" << n;
    }
  }
}

}  // namespace
}  // namespace zephel
