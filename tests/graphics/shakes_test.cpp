// Screen shakes: every frame the window shows compared whole against the
// picture moved by the expected offset, the frames' times on the virtual
// clock, and the display surface unchanged afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "screen_harness.h"
#include "values/random.h"

namespace zephel {
namespace {

constexpr int kW = 320, kH = 240;

// Every pixel distinct enough that a frame moved by one pixel differs.
std::uint32_t pattern(int x, int y) {
  return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) |
         static_cast<std::uint32_t>(0x40 + (x >> 8) * 0x20 + (y >> 8) * 0x10);
}

// A command's time read by gettimer: its own sleeps plus the clock's small
// allowance for the interpreter's work.
bool took(std::int64_t got, std::int64_t want) { return got >= want && got <= want + 2; }

struct Offset {
  int dx, dy;
};

// First mismatching pixel of the frame against the pattern moved by (dx, dy)
// with black where it does not reach; empty when the frame is exact.
std::string mismatch(const graphics::DibSurface& f, Offset o) {
  if (f.width != kW || f.height != kH) return "size";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int sx = x - o.dx, sy = y - o.dy;
      std::uint32_t want = sx >= 0 && sx < kW && sy >= 0 && sy < kH ? pattern(sx, sy) : 0u;
      std::uint32_t got = screen_test::pixel(f, x, y);
      if (got != want) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
  return {};
}

// The frames the command itself presented: the last `count` before the end.
std::vector<const screen_test::Frame*> last_frames(const screen_test::Run& r, std::size_t count) {
  std::vector<const screen_test::Frame*> out;
  if (r.frames.size() < count) return out;
  for (std::size_t i = r.frames.size() - count; i < r.frames.size(); ++i) out.push_back(&r.frames[i]);
  return out;
}

std::vector<Offset> swing(int amplitude, bool vertical) {
  std::vector<Offset> out;
  for (int c = amplitude; c >= 1; --c) {
    int s = 4 * c;
    for (int v : {s, 2 * s, 3 * s, 4 * s, 3 * s, 2 * s, s, 0, -s, -2 * s, -3 * s, -4 * s, -3 * s, -2 * s, -s, 0})
      out.push_back(vertical ? Offset{0, v} : Offset{v, 0});
  }
  return out;
}

struct ShakeCase {
  const char* script;     // the command
  std::vector<Offset> offsets;  // of the frames before the still one
  std::uint32_t frame_ms;
};

screen_test::Run run_shake(const testkit::TempDir& d, const std::string& command) {
  d.write("p.bmp", screen_test::bmp(kW, kH, pattern));
  screen_test::write_game(d, "", "bg \"p.bmp\",1\nresettimer\n" + command + "\ngettimer %1");
  return screen_test::run_game(d);
}

void check_frames(const screen_test::Run& r, const std::vector<Offset>& offsets, std::uint32_t frame_ms,
                  const std::string& what) {
  auto frames = last_frames(r, offsets.size() + 1);
  ASSERT_EQ(frames.size(), offsets.size() + 1) << what;
  const std::uint32_t t0 = frames[0]->ms;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    EXPECT_EQ(mismatch(frames[i]->picture, offsets[i]), "") << what << " frame " << i;
    EXPECT_EQ(frames[i]->ms - t0, i * frame_ms) << what << " frame " << i;
  }
  EXPECT_EQ(mismatch(frames.back()->picture, {0, 0}), "") << what << " still frame";
  EXPECT_EQ(frames.back()->ms - t0, offsets.size() * frame_ms) << what;
  EXPECT_EQ(r.engine->vars.num[1], static_cast<std::int32_t>(offsets.size() * frame_ms)) << what;
  EXPECT_EQ(mismatch(r.display(), {0, 0}), "") << what << " display surface";
}

TEST(Shakes, SwingsMoveThePictureFrameByFrame) {
  const ShakeCase cases[] = {
      {"quakex 2,640", swing(2, false), 20},   // extents 32 then 16 at 20 ms a frame
      {"quakey 2,640", swing(2, true), 20},
      {"quakex 1,80", swing(1, false), 5},
      {"quakey 3,1000", swing(3, true), 20},    // 1000 / 48 = 20
      {"quakex 20,640", swing(20, false), 2},   // swings beyond the screen: black frames
  };
  for (const ShakeCase& c : cases) {
    testkit::TempDir d;
    auto r = run_shake(d, c.script);
    ASSERT_EQ(r.status, 0) << c.script << r.err;
    check_frames(r, c.offsets, c.frame_ms, c.script);
  }
}

// The shakes take no window messages: a click or the skip key held while
// they run neither ends nor shortens them.
TEST(Shakes, ClicksAndSkipDoNotCutThem) {
  for (const char* input : {"wait 50\nclick 10 10\n", "hold CTRL\n"}) {
    for (const char* command : {"quakex 2,640", "quake 5,1000"}) {
      testkit::TempDir d;
      d.write("p.bmp", screen_test::bmp(kW, kH, pattern));
      screen_test::write_game(d, "effectskip 1",
                              std::string("bg \"p.bmp\",1\nresettimer\n") + command + "\ngettimer %1");
      auto r = screen_test::run_game(d, input);
      ASSERT_EQ(r.status, 0) << command << r.err;
      EXPECT_TRUE(took(r.engine->vars.num[1], command[5] == 'x' ? 640 : 1000)) << command << " " << input;
      if (command[5] == 'x') check_frames(r, swing(2, false), 20, std::string(command) + " " + input);
    }
  }
}

TEST(Shakes, QuakeDrawsTwoRandomNumbersAStep) {
  setenv("ZEPHEL_HEADLESS_SEED", "12345", 1);
  testkit::TempDir d;
  auto r = run_shake(d, "quake 5,1000");
  unsetenv("ZEPHEL_HEADLESS_SEED");
  ASSERT_EQ(r.status, 0) << r.err;
  values::RandomGenerator g{12345};
  std::vector<Offset> offsets;
  for (int i = 0; i < 10; ++i) {
    int dx = (g.next() % 7 - 3) * 5;
    int dy = (g.next() % 7 - 3) * 5;
    EXPECT_TRUE(dx >= -15 && dx <= 15 && dy >= -15 && dy <= 15);
    offsets.push_back({dx, dy});
  }
  check_frames(r, offsets, 100, "quake 5,1000");
}

TEST(Shakes, QuakeStepsAreWholeHundredsOfMilliseconds) {
  struct Case {
    const char* command;
    std::size_t steps;
  };
  for (Case c : {Case{"quake 3,250", 2}, Case{"quake 3,99", 0}, Case{"quake 0,300", 3}}) {
    testkit::TempDir d;
    auto r = run_shake(d, c.command);
    ASSERT_EQ(r.status, 0) << c.command << r.err;
    EXPECT_TRUE(took(r.engine->vars.num[1], static_cast<std::int32_t>(c.steps * 100))) << c.command;
    EXPECT_EQ(mismatch(r.frames.back().picture, {0, 0}), "") << c.command;
    EXPECT_EQ(mismatch(r.display(), {0, 0}), "") << c.command;
  }
}

// Bad amplitudes and times: no frames beyond the still one, or a bounded
// run; never a fault or an endless loop.
TEST(Shakes, BadArgumentsEndAtOnceOrStayBounded) {
  struct Case {
    const char* command;
    std::int32_t ms;  // what gettimer reads afterwards
  };
  const Case cases[] = {
      {"quakex 0,640", 0},          {"quakey -3,640", 0},        {"quakex 2,-640", 0},
      {"quakex 2,0", 0},            {"quake 5,-1000", 0},        {"quake -5,200", 200},
      {"quakex 2147483647,0", 0},   {"quake 2147483647,100", 100},
      {"quakey 5,-2147483647", 0},  {"quakex -2147483647,2147483647", 0},
  };
  for (const Case& c : cases) {
    testkit::TempDir d;
    d.write("p.bmp", screen_test::bmp(kW, kH, pattern));
    screen_test::write_game(d, "", std::string("bg \"p.bmp\",1\nresettimer\n") + c.command + "\ngettimer %1");
    auto r = testkit::run_zephel(d, testkit::RunLimits{60, 0});
    ASSERT_EQ(r.status, 0) << c.command << r.err;
    EXPECT_TRUE(took(r.num(1), c.ms)) << c.command << ": " << r.num(1);
  }
}

graphics::DibSurface read_png(const std::string& path) {
  graphics::DibSurface s;
  auto bytes = platform::read_file(path);
  EXPECT_TRUE(bytes) << path;
  if (bytes) {
    EXPECT_TRUE(graphics::decode::decode_png(*bytes, s, false, 1)) << path;
  }
  return s;
}

// The real binary: every shake frame dumped, the screenshot (the display
// surface) still the picture.
TEST(Shakes, DumpedFramesAndScreenshotOfTheBinary) {
  testkit::TempDir d;
  d.write("p.bmp", screen_test::bmp(kW, kH, pattern));
  screen_test::write_game(d, "", "bg \"p.bmp\",1\nquakey 1,160");
  std::string shot = d.file("shot.png"), frames = d.file("frames");
  auto r = testkit::run_zephel(d, {}, {"--screenshot", shot, "--dump-frames", frames});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(frames))
    if (entry.path().extension() == ".png") names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  std::vector<Offset> want = swing(1, true);
  ASSERT_GE(names.size(), want.size() + 1);
  std::size_t first = names.size() - want.size() - 1;
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(mismatch(read_png(names[first + i]), want[i]), "") << names[first + i];
  EXPECT_EQ(mismatch(read_png(names.back()), {0, 0}), "");
  EXPECT_EQ(mismatch(read_png(shot), {0, 0}), "");
}

}  // namespace
}  // namespace zephel
