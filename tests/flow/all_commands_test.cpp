// One headless run of a script that uses every variable and control-flow
// command, checked through --dump-vars and --text-out.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

constexpr const char* kScript = R"(*define
numalias hp, 10
stralias greet, "hello"
dim ?1[2][3]
dim ?2[4]
intlimit 5, 0, 100
intlimit 6, 0, -1
globalon
defsub double
textgosub *tg
pretextgosub *tag
rgosub *rc
loadgosub *ld
game
*start
mov %hp, 50
mov %%hp, 7
mov %5, 150
mov %6, 150
mov $1, greet + " world"
mov ?1[2][3], 9
mov %11, ?1[2][3] * 2
movl ?2, 1, 2, 3, 4, 5
mov %12, ?2[0] + ?2[4]
mov3 %300, 1, 2, 3
mov4 %303, 4, 5, 6, 7
mov5 %307, 8, 9, 10, 11, 12
mov6 %312, 13, 14, 15, 16, 17, 18
mov7 %318, 19, 20, 21, 22, 23, 24, 25
mov8 %325, 26, 27, 28, 29, 30, 31, 32, 33
mov9 %333, 34, 35, 36, 37, 38, 39, 40, 41, 42
mov10 %342, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52
gosub *sub : add %13, 1
for %15 = 1 to 10 step 3 : add %16, %15 : next
for %17 = 1 to 5 : if %17 = 3 break
next
tablegoto 1, *t0, *t1
*t0
mov %18, 100
*t1
add %18, 1
skip 2
mov %19, 1
mov %19, 2
jumpf
mov %61, 1
~mov %62, 1
~
inc %63
if %63 < 3 jumpb
double 21, %64
if %64 = 42 && $1 = "hello world" mov %65, 1
notif %64 = 41 mov %66, 1
gosub *drop
*back
sub %67, 5
dec %67
あいう@えお\
end
*sub
mov %14, 1
return
*double
getparam %1, i%2
mov %%2, %1 * 2
return
*drop
noreturn
goto *back
*tag
inc %70
return
*tg
inc %71
if %71 = 2 texec2 : return
texec
return
*rc
return
*ld
return
)";

TEST(AllCommands, HeadlessRunLeavesTheDefinedValues) {
  auto r = testkit::run_script(kScript);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::map<int, std::int64_t> expected = {
      {1, 21},  {2, 64},  {5, 100}, {6, 150}, {10, 50}, {11, 18}, {12, 6},  {13, 1},
      {14, 1},  {15, 13}, {16, 22}, {17, 3},  {18, 1},  {19, 2},  {50, 7},  {61, 0},
      {62, 1},  {63, 3},  {64, 42}, {65, 1},  {66, 1},  {67, -6}, {70, 1},  {71, 2},
  };
  for (auto [n, v] : expected) EXPECT_EQ(r.num(n), v) << "%" << n;
  for (int i = 0; i < 52; ++i) EXPECT_EQ(r.num(300 + i), i + 1) << "%" << 300 + i;
  EXPECT_EQ(r.str(1), "hello world");
  // Both waits were taken by the text subroutine: no click was needed.
  ASSERT_EQ(r.text.size(), 2u);
  EXPECT_EQ(r.text[0], "あいう");
  EXPECT_EQ(r.text[1], "えお");
}

}  // namespace
}  // namespace zephel
