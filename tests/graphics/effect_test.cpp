// Transition effects: one case per family, looked at through the window
// buffer at chosen virtual times (pixels by the effect's own arithmetic,
// and the CRC of the frame as golden data), plus timing, skipping and the
// error paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "screen_harness.h"

namespace zephel {
namespace {

using screen_test::crc;
using screen_test::pixel;
using screen_test::run_game;
using screen_test::solid_bmp;
using screen_test::write_game;

constexpr std::uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// Blue carries x / 2, green y: every pixel says where it came from.
std::string gradient_bmp() {
  return screen_test::bmp(320, 240, [](int x, int y) { return static_cast<std::uint32_t>((y << 8) | (x / 2)); });
}
std::uint32_t gradient(int x, int y) { return static_cast<std::uint32_t>((y << 8) | (x / 2)); }

// The first moment at which the whole frame shows `rgb`.
std::int64_t first_all(const screen_test::Run& r, std::uint32_t rgb) {
  for (const auto& f : r.frames) {
    bool all = true;
    for (int y = 0; y < f.picture.height && all; y += 7)
      for (int x = 0; x < f.picture.width && all; x += 7) all = pixel(f.picture, x, y) == rgb;
    if (all) return f.ms;
  }
  return -1;
}

const graphics::DibSurface& frame_at(const screen_test::Run& r, std::uint32_t ms) {
  const screen_test::Frame* f = r.at(ms);
  EXPECT_NE(f, nullptr) << "no frame by " << ms;
  static graphics::DibSurface none;
  return f ? f->picture : none;
}

// ---------------------------------------------------------------- families

TEST(EffectFamilies, BlindsCopyOneColumnInSixteenPerStep) {
  testkit::TempDir d;
  write_game(d, "", "bg #000000,1\nbg #FF0000,2,160");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto& f = frame_at(r, 35);  // steps 0..3 done, one each 10 ms
  for (int x = 0; x < 48; ++x) EXPECT_EQ(pixel(f, x, 100), (x % 16) <= 3 ? kRed : 0u) << x;
  EXPECT_EQ(first_all(r, kRed), 150);
}

TEST(EffectFamilies, BlindsFromTheBottomGoUpRowByRow) {
  testkit::TempDir d;
  write_game(d, "", "bg #000000,1\nbg #FF0000,5,160");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto& f = frame_at(r, 5);  // step 0 copies the rows 15, 31, ...
  for (int y = 0; y < 32; ++y) EXPECT_EQ(pixel(f, 7, y), (y % 16) == 15 ? kRed : 0u) << y;
}

TEST(EffectFamilies, SoftWipeCopiesTwentyFourSpreadColumns) {
  testkit::TempDir d;
  write_game(d, "", "bg #000000,1\nbg #FF0000,6,960");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  // Step time (320 * 960 / 640) / 48 = 10 ms; step 1 (t = 24) adds 24 and 1.
  const auto& f = frame_at(r, 15);
  EXPECT_EQ(pixel(f, 0, 10), kRed);
  EXPECT_EQ(pixel(f, 24, 10), kRed);
  EXPECT_EQ(pixel(f, 1, 10), kRed);
  EXPECT_EQ(pixel(f, 2, 10), 0u);
  EXPECT_EQ(pixel(f, 23, 10), 0u);
  EXPECT_EQ(pixel(r.display(), 319, 239), kRed);
}

TEST(EffectFamilies, CrossFadeBlendsAlternateBytesEachStep) {
  testkit::TempDir d;
  write_game(d, "", "bg #000000,1\nbg #FFFFFF,10,512");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  // Headless steps take no time: a rises by 1 each 512/256 = 2 ms. Step k
  // writes level k + 1 into the bytes of its phase; the others keep level k.
  for (int k : {0, 1, 100, 101, 253}) {
    const auto& f = frame_at(r, static_cast<std::uint32_t>(2 * k + 1));
    const std::uint8_t* p = f.row(50) + 30;  // byte 30 of the row: even
    int mine = (k % 2 == 0) ? 1 : 0;         // step 0 writes odd bytes
    EXPECT_EQ(p[mine], k + 1) << "step " << k;
    EXPECT_EQ(p[1 - mine], k) << "step " << k;
  }
  EXPECT_EQ(first_all(r, kWhite), 508);
}

TEST(EffectFamilies, PushFromTheLeftScrollsTheOldPictureRight) {
  testkit::TempDir d;
  d.write("grad.bmp", gradient_bmp());
  write_game(d, "", "bg #000000,1\nbg \"grad.bmp\",11,640");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  // Step time (320 * 640 / 640) / 80 = 4 ms; after step 2 the first 24
  // columns show the composition's columns 296..319.
  const auto& f = frame_at(r, 9);
  EXPECT_EQ(pixel(f, 0, 10), gradient(296, 10));
  EXPECT_EQ(pixel(f, 23, 10), gradient(319, 10));
  EXPECT_EQ(pixel(f, 24, 10), 0u);
  EXPECT_EQ(pixel(r.display(), 100, 100), gradient(100, 100));
}

TEST(EffectFamilies, HardRuleImageTilesAndThresholds) {
  testkit::TempDir d;
  // Rule value 4 x (x mod 64) in blue, tiled from the top-left corner.
  d.write("rule.bmp", screen_test::bmp(64, 64, [](int x, int) { return static_cast<std::uint32_t>(4 * x); }));
  write_game(d, "", "bg #000000,1\nbg #FF0000,15,256,\"rule.bmp\"");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto& f = frame_at(r, 100);  // threshold 101 after 100 steps of 1 ms
  EXPECT_EQ(pixel(f, 25, 5), kRed);  // rule 100
  EXPECT_EQ(pixel(f, 26, 5), 0u);    // rule 104
  EXPECT_EQ(pixel(f, 64 + 25, 70), kRed);
  EXPECT_EQ(pixel(f, 64 + 26, 70), 0u);
  EXPECT_EQ(pixel(r.display(), 63, 5), kRed);
}

TEST(EffectFamilies, SoftRuleImageBlendsByDistanceFromTheThreshold) {
  testkit::TempDir d;
  d.write("rule.bmp", screen_test::bmp(64, 64, [](int x, int) { return static_cast<std::uint32_t>(4 * x); }));
  write_game(d, "", "bg #000000,1\nbg #FFFFFF,18,512,\"rule.bmp\"");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto& f = frame_at(r, 100);  // t = 101
  EXPECT_EQ(pixel(f, 0, 5) & 0xFF, 101u);   // rule 0: level 101
  EXPECT_EQ(pixel(f, 10, 5) & 0xFF, 61u);   // rule 40
  EXPECT_EQ(pixel(f, 30, 5) & 0xFF, 0u);    // rule 120: not yet
  EXPECT_EQ(pixel(r.display(), 63, 5), kWhite);
}

TEST(EffectFamilies, MosaicOutLeavesThePixelatedOldPictureAndMosaicInShowsTheNew) {
  testkit::TempDir d;
  d.write("grad.bmp", gradient_bmp());
  write_game(d, "", "bg \"grad.bmp\",1\nbg #FF0000,16,100\nwait 500\nprint 17,100");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  // Step 0 (blocks of 5 from the bottom-left pixel in memory, rows upward).
  const auto& f = frame_at(r, 5);
  EXPECT_EQ(pixel(f, 7, 239), gradient(5, 239));
  EXPECT_EQ(pixel(f, 7, 235), gradient(5, 239));
  EXPECT_EQ(pixel(f, 7, 234), gradient(5, 234));
  // The last step (blocks of 80) stays up: the composition is not shown.
  const auto& held = frame_at(r, 300);
  EXPECT_EQ(pixel(held, 79, 0), gradient(0, 79));  // memory row 160 is picture row 79
  EXPECT_NE(pixel(held, 79, 0), kRed);
  EXPECT_EQ(pixel(r.display(), 100, 100), kRed);
}

TEST(EffectFamilies, HoldKeepsTheOldPictureUntilTheNextShow) {
  testkit::TempDir d;
  write_game(d, "", "bg #0000FF,1\nbg #FF0000,90,100\nwait 200\nprint 1\nwait 10");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pixel(frame_at(r, 150), 3, 3), 0x0000FFu);
  EXPECT_EQ(pixel(r.display(), 3, 3), kRed);
}

// Golden CRCs of frames at chosen moments, one row per effect family. A
// change in any of them is a change of what players see.
TEST(EffectFamilies, FramesMatchTheGoldenCrcs) {
  struct Case {
    const char* effect;
    std::uint32_t ms;
    std::uint32_t crc;
  } cases[] = {
#include "effect_golden.inc"
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    d.write("grad.bmp", gradient_bmp());
    d.write("rule.bmp", screen_test::bmp(64, 64, [](int x, int y) { return static_cast<std::uint32_t>(2 * x + 2 * y); }));
    write_game(d, "", std::string("bg \"grad.bmp\",1\nbg #FF8000,") + c.effect);
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    const screen_test::Frame* f = r.at(c.ms);
    ASSERT_NE(f, nullptr);
    if (f->crc != c.crc) {
      std::string png = screen_test::keep_png(f->picture, std::string("effect_failed_") + std::to_string(&c - cases));
      ADD_FAILURE() << c.effect << " at " << c.ms << ": crc 0x" << std::hex << f->crc << " (kept " << png << ")";
    }
  }
}

// ---------------------------------------------------------------- timing

TEST(EffectTiming, SpeedHalvesOrCutsTheDuration) {
  struct Case {
    const char* define;
    std::int64_t done_at;
  } cases[] = {
      {"", 508},
      {"seteffectspeed 1", 254},  // 256 ms: a rises by 1 a ms
      {"seteffectspeed 2", 0},
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    write_game(d, c.define, "bg #000000,1\nbg #FFFFFF,10,512");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(first_all(r, kWhite), c.done_at) << c.define;
  }
}

TEST(EffectTiming, UserEffectFromTheTable) {
  testkit::TempDir d;
  write_game(d, "effect 5,10,512", "bg #000000,1\nbg #FFFFFF,5");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_all(r, kWhite), 508);
}

TEST(EffectTiming, ClickCutsAnEffectShortWithEffectskip) {
  for (bool skip : {true, false}) {
    testkit::TempDir d;
    write_game(d, skip ? "effectskip 1" : "", "bg #000000,1\nbg #FFFFFF,10,1024\nwait 3000");
    auto r = run_game(d, "wait 100\nclick 5 5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::int64_t done = first_all(r, kWhite);
    if (skip) {
      EXPECT_GE(done, 100);
      EXPECT_LE(done, 110);
    } else {
      EXPECT_GT(done, 1000);
    }
  }
}

TEST(EffectTiming, ControlHeldRunsEffectsEightTimesFasterOrInstantWithEffectcut) {
  struct Case {
    const char* define;
    std::int64_t lo, hi;
  } cases[] = {
      {"effectskip 1", 160, 210},  // a 1600 ms wipe in about 200 ms
      {"effectskip 1\neffectcut", 10, 10},
      {"", 1500, 1610},
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    // The wait lets the held key reach the key state first.
    write_game(d, c.define, "bg #000000,1\nwait 10\nbg #FF0000,2,1600");
    auto r = run_game(d, "hold CTRL\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::int64_t done = first_all(r, kRed);
    EXPECT_GE(done, c.lo) << c.define;
    EXPECT_LE(done, c.hi) << c.define;
  }
}

TEST(EffectTiming, InstantEffectHasNoPauseAndOthersPauseForEffectblank) {
  for (int blank : {30, 200}) {
    testkit::TempDir d;
    write_game(d, "effectblank " + std::to_string(blank), "bg #000000,1\nbg #FFFFFF,2,160\nbg #FF0000,1\nwait 10");
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(first_all(r, kRed), 160 + blank);
  }
}

// ---------------------------------------------------------------- errors and edges

TEST(EffectErrors, UndefinedAndInvalidEffectsReportAndShowAtOnce) {
  struct Case {
    const char* print;
    bool undefined, invalid;
  } cases[] = {
      {"print 7", true, true},      // never defined
      {"print 300", true, false},   // outside the table
      {"print 44,100", false, true},
      {"print 15,100", false, false},  // no rule image: its own message
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    write_game(d, "", std::string("bg #000000,1\nbg #FF0000,0\n") + c.print);
    auto r = run_game(d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("未定義のエフェクトを使いました") != std::string::npos, c.undefined) << c.print << r.err;
    EXPECT_EQ(r.err.find("不正なエフェクト番号です。") != std::string::npos, c.invalid) << c.print << r.err;
    EXPECT_EQ(pixel(r.display(), 1, 1), kRed) << c.print;
  }
}

TEST(EffectErrors, ZeroDurationsFinishAtOnce) {
  // 0 as given, 1 halved by the speed, 7 halved and then cut by skipping.
  for (const char* body : {"bg #FF0000,10,0", "bg #FF0000,18,1,\"rule.bmp\"", "bg #FF0000,10,7"}) {
    testkit::TempDir d;
    d.write("rule.bmp", solid_bmp(8, 8, 0x808080));
    write_game(d, "seteffectspeed 1\neffectskip 1", std::string("bg #000000,1\nwait 10\n") + body);
    auto r = run_game(d, "hold CTRL\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixel(r.display(), 1, 1), kRed) << body;
    EXPECT_EQ(first_all(r, kRed), 10) << body;
  }
}

TEST(EffectErrors, RuleImageThatCannotBeLoadedShowsAtOnce) {
  testkit::TempDir d;
  write_game(d, "noloaderror", "bg #000000,1\nbg #FF0000,15,1000,\"missing.bmp\"");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_all(r, kRed), 0);
}

TEST(EffectErrors, EffectNumberOutOfRangeForTheTable) {
  testkit::TempDir d;
  write_game(d, "effect 1,10,100", "");
  auto r = run_game(d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("effect命令の第一パラメータは2～255です。"), std::string::npos) << r.err;
}

TEST(EffectCommands, GeteffectspeedStoresTheSpeed) {
  testkit::TempDir d;
  write_game(d, "", "seteffectspeed 2\ngeteffectspeed %5");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.engine->vars.num[5], 2);
}

// ---------------------------------------------------------------- plug-ins

TEST(EffectPlugins, RefusedUnlessPluginsAreAllowed) {
  testkit::TempDir d;
  write_game(d, "", "bg #000000,1\nbg #FF0000,99,500,\"fade/3\"");
  auto r = run_game(d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("エフェクトに指定したDLLが不正です"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--allow-plugins"), std::string::npos) << r.err;
  EXPECT_EQ(pixel(r.display(), 1, 1), kRed);
}

TEST(EffectPlugins, CallsEffectWithTheSurfacesParametersAndDuration) {
  if (std::system("cc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no C compiler to build a plug-in";
  testkit::TempDir d;
  d.write("fade.c", R"(#include <stdio.h>
#include <stdint.h>
typedef struct { uint8_t* bits; int32_t width, height, stride; void* engine;
  void (*update)(void*, int32_t, int32_t, int32_t, int32_t); uint32_t (*ticks_ms)(void*);
  void (*sleep_ms)(void*, uint32_t); } S;
int32_t Effect(S* w, S* d, S* c, uint8_t* db, uint8_t* cb, const int32_t* r, const char* p, int32_t ms) {
  fprintf(stderr, "effect %s %d %dx%d %d,%d,%d,%d %d %d\n", p, ms, w->width, w->height, r[0], r[1], r[2], r[3],
          db == d->bits, cb == c->bits);
  w->sleep_ms(w->engine, (uint32_t)ms);
  return 0;
})");
  std::string cmd = "cc -shared -fPIC -o " + d.file("fade.so") + " " + d.file("fade.c");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  write_game(d, "", "bg #000000,1\nbg #FF0000,99,500,\"fade.dll/3\"");
  auto r = run_game(d, {}, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("effect 3 500 320x240 0,0,319,239 1 1"), std::string::npos) << r.err;
  EXPECT_EQ(pixel(r.display(), 1, 1), kRed);
  EXPECT_GE(first_all(r, kRed), 500);  // the plug-in's sleep ran on the engine's clock
}

}  // namespace
}  // namespace zephel
