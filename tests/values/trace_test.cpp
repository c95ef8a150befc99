// With the debug window open, every variable, array, bracket and alias read
// is traced (here through debuglog.txt).
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

TEST(Trace, EveryValueReadIsTraced) {
  testkit::TempDir game;
  game.script(
      "*define\ncreatedebugwindow\ndebuglog 1\nnumalias hp, 3\ndim ?1[2]\ngame\n*start\n"
      "mov %3, 4\nmov $2, \"ab\"\nmov %1, %hp + ?1[1] + [2*5]\nmov $1, $2\nend\n");
  auto r = testkit::run_zephel(game);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = testkit::utf8(game.read("debuglog.txt"));
  for (const char* line : {"エイリアスhpへアクセス：値3", "数字変数%3へアクセス：値4",
                           "配列変数?1へアクセス：値0", "[]内の式の値10",
                           "文字列変数$2へアクセス：値\"ab\""})
    EXPECT_NE(log.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << log;
}

}  // namespace
}  // namespace zephel
