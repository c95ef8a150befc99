#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_script;

TEST(RunLoop, ShowsTextWithFullWidthNumbersAndEndsOnEnd) {
  auto r = run_script("*define\ngame\n*start\n残り%1個@\nend\n", "click 1 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.text.size(), 1u);
  EXPECT_EQ(r.text[0], "残り０個");
}

TEST(RunLoop, InputUsedUpWhileWaitingExitsThree) {
  auto r = run_script("*define\ngame\n*start\nこんにちは@\nend\n");
  EXPECT_EQ(r.status, 3);
}

TEST(RunLoop, UnknownCommandReportsPositionAndContext) {
  auto r = run_script("*define\ngame\n*start\n;a\n;b\nxyz\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("構文エラー\n不正な命令\"xyz\"です。\n\n0.txt line:6\n\n|;a\n|;b\n>xyz"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zephel
