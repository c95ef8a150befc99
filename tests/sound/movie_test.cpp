// The movie players on the virtual clock: frames at known times, clicks,
// loops, background play, archived and damaged movies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "archive/formats.h"
#include "core/engine.h"
#include "movie_maker.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "sound/backend.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// Four frames of 100 ms: red, green, blue, white; a 440 Hz tone.
const std::string& movie_bytes() {
  static const std::string bytes = [] {
    movietest::MovieRecipe s;
    s.colours = {kRed, kGreen, kBlue, kWhite};
    s.tone_hz = 440;
    return movietest::make_movie(s);
  }();
  return bytes;
}

struct Frame {
  std::uint32_t ms;
  graphics::DibSurface picture;
};

struct MovieRun {
  int status = -1;
  std::string err;
  std::vector<Frame> frames;
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;

  const Frame* at(std::uint32_t ms) const {
    const Frame* found = nullptr;
    for (const Frame& f : frames)
      if (f.ms <= ms) found = &f;
    return found;
  }
  // The time of the first frame whose pixel (x, y) is near `rgb`.
  std::int64_t first(int x, int y, std::uint32_t rgb) const;
  std::int64_t num(int n) const { return engine->vars.num[static_cast<std::size_t>(n)]; }
};

std::uint32_t pixel(const graphics::DibSurface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * 3;
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Solid colours come back through YUV within a few steps.
bool near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
  return true;
}

std::int64_t MovieRun::first(int x, int y, std::uint32_t rgb) const {
  for (const Frame& f : frames)
    if (near(pixel(f.picture, x, y), rgb)) return f.ms;
  return -1;
}

// A 320 x 240 game: `body` follows *start; the folder holds m.avi.
MovieRun run(const std::string& body, std::string_view input = {}, std::uint32_t max_ms = 60000,
        const std::function<void(testkit::TempDir&)>& files = {},
        const std::function<void(Engine&)>& on_frame = {}) {
  testkit::TempDir dir;
  dir.write("m.avi", movie_bytes());
  if (files) files(dir);
  dir.script(";mode320\n*define\ngame\n*start\n" + body + "\nwait 1\nend\n");
  MovieRun r;
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  o.max_ms = max_ms;
  platform::HeadlessOptions h;
  h.max_ms = max_ms;
  if (!input.empty()) {
    dir.write("input.txt", input);
    h.input_file = dir.file("input.txt");
  }
  std::string error;
  r.platform = platform::make_headless(h, error);
  r.engine = std::make_unique<Engine>(*r.platform, o);
  r.engine->graphics.screen.frame_observer = [&r, &on_frame](const graphics::DibSurface& w, std::uint32_t ms) {
    r.frames.push_back(Frame{ms, w});
    if (on_frame) on_frame(*r.engine);
  };
  testing::internal::CaptureStderr();
  r.status = shell::run_engine(*r.engine);
  r.err = testing::internal::GetCapturedStderr();
  r.engine->graphics.screen.frame_observer = nullptr;
  return r;
}

std::string colour_at(const MovieRun& r, std::uint32_t ms, int x, int y) {
  const Frame* f = r.at(ms);
  if (!f) return "none";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", pixel(f->picture, x, y));
  return buf;
}

#define EXPECT_COLOUR(r, ms, x, y, rgb) \
  EXPECT_TRUE((r).at(ms) && near(pixel((r).at(ms)->picture, x, y), rgb)) << "at " << (ms) << ": " << colour_at(r, ms, x, y)

TEST(Movies, FramesFollowTheVirtualClock) {
  ASSERT_FALSE(movie_bytes().empty()) << "no MPEG-4 encoder";
  MovieRun r = run("mpegplay \"m.avi\",0\nmov %1,7");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 7);
  std::int64_t t0 = r.first(160, 120, kRed);
  ASSERT_GE(t0, 0);
  auto t = static_cast<std::uint32_t>(t0);
  // The whole screen, each frame for its 100 ms.
  for (auto [dt, rgb] : {std::pair{50u, kRed}, {150u, kGreen}, {250u, kBlue}, {350u, kWhite}}) {
    EXPECT_COLOUR(r, t + dt, 0, 0, rgb);
    EXPECT_COLOUR(r, t + dt, 319, 239, rgb);
  }
  // Afterwards the window shows the game again.
  EXPECT_COLOUR(r, t + 1000, 160, 120, kBlack);
  EXPECT_LE(r.frames.back().ms, t + 500);
}

TEST(Movies, PositionAndClickStop) {
  MovieRun r = run("movie \"m.avi\",pos,100,50,64,48,click\nmov %1,1", "wait 130\nclick 5 5\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::int64_t t0 = r.first(130, 70, kRed);
  ASSERT_GE(t0, 0);
  auto t = static_cast<std::uint32_t>(t0);
  EXPECT_COLOUR(r, t, 100, 50, kRed);
  EXPECT_COLOUR(r, t, 163, 97, kRed);
  EXPECT_COLOUR(r, t, 99, 50, kBlack);
  EXPECT_COLOUR(r, t, 164, 98, kBlack);
  EXPECT_COLOUR(r, t + 110, 130, 70, kGreen);
  // The click at 130 ms ends it before its blue frame.
  EXPECT_EQ(r.first(130, 70, kBlue), -1);
  EXPECT_COLOUR(r, 1000, 130, 70, kBlack);
  EXPECT_EQ(r.engine->input.left_click, false);
}

TEST(Movies, ClicksDoNotStopWithoutClickStop) {
  MovieRun r = run("avi \"m.avi\",0\nmpegplay \"m.avi\",0", "wait 130\nclick 5 5\nwait 500\nclick 5 5\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::int64_t white = r.first(10, 10, kWhite);
  ASSERT_GE(white, 0);  // the first movie reached its last frame
  // ...and so did the second, after it.
  std::int64_t second_red = -1;
  for (const Frame& f : r.frames)
    if (f.ms > static_cast<std::uint32_t>(white) && near(pixel(f.picture, 10, 10), kRed)) second_red = f.ms;
  ASSERT_GT(second_red, 0);
  EXPECT_COLOUR(r, static_cast<std::uint32_t>(second_red) + 350, 10, 10, kWhite);
}

TEST(Movies, LoopPlaysUntilTheRunEnds) {
  MovieRun r = run("movie \"m.avi\",loop", {}, 1500);
  EXPECT_EQ(r.status, 4) << r.err;  // only the time limit ends it
  std::int64_t t0 = r.first(10, 10, kRed);
  ASSERT_GE(t0, 0);
  auto t = static_cast<std::uint32_t>(t0);
  // Second and third passes.
  EXPECT_COLOUR(r, t + 450, 10, 10, kRed);
  EXPECT_COLOUR(r, t + 950, 10, 10, kGreen);
}

TEST(Movies, AsyncPlaysWhileTheScriptGoesOn) {
  MovieRun r = run("movie \"m.avi\",pos,0,0,64,48,async\nmov %1,1\nwait 250\nmov %2,1\nmovie stop\nwait 300");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 1);
  std::int64_t t0 = r.first(10, 10, kRed);
  ASSERT_GE(t0, 0);
  auto t = static_cast<std::uint32_t>(t0);
  EXPECT_COLOUR(r, t + 150, 10, 10, kGreen);
  // Stopped at 250 ms: the game shows again, the white frame never comes.
  EXPECT_COLOUR(r, t + 400, 10, 10, kBlack);
  EXPECT_EQ(r.first(10, 10, kWhite), -1);
}

TEST(Movies, AsyncLoopsOnlyWithLoop) {
  struct Case {
    const char* options;
    bool again;
  } cases[] = {{"async", false}, {"async,loop", true}};
  for (const Case& c : cases) {
    MovieRun r = run(std::string("movie \"m.avi\",") + c.options + "\nwait 700\nmovie stop");
    ASSERT_EQ(r.status, 0) << r.err;
    std::int64_t t0 = r.first(10, 10, kRed);
    ASSERT_GE(t0, 0);
    auto t = static_cast<std::uint32_t>(t0);
    EXPECT_COLOUR(r, t + 350, 10, 10, kWhite);
    // Without loop the last frame stays; with it the movie starts again.
    EXPECT_COLOUR(r, t + 600, 10, 10, c.again ? kGreen : kWhite) << c.options;
  }
}

// A reset stops a background movie and frees it; the game shows again.
TEST(Movies, ResetStopsABackgroundMovie) {
  MovieRun r = run("if %300==1 goto *after\nmov %300,1\nmovie \"m.avi\",pos,0,0,64,48,async,loop\nwait 150\nreset\n"
                   "*after\nwait 900");
  ASSERT_EQ(r.status, 0) << r.err;
  std::int64_t t0 = r.first(10, 10, kRed);
  ASSERT_GE(t0, 0);
  auto t = static_cast<std::uint32_t>(t0);
  EXPECT_COLOUR(r, t + 120, 10, 10, kGreen);
  EXPECT_COLOUR(r, t + 300, 10, 10, kBlack);
  // Looping on, it would have come round again by now.
  for (const Frame& f : r.frames)
    if (f.ms > t + 200) EXPECT_FALSE(near(pixel(f.picture, 10, 10), kRed)) << f.ms;
  EXPECT_FALSE(r.engine->sound.movie.playback);
}

TEST(Movies, ArchivedMovieIsReadInPlace) {
  MovieRun r = run("mpegplay2 %1,\"mv\\m2.avi\",0", {}, 60000, [](testkit::TempDir& d) {
    archive::PackItem it{"mv\\m2.avi", movie_bytes(), 0, 0};
    d.write("00.zp2", archive::build_zp2({it}));
  });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  std::int64_t t0 = r.first(10, 10, kRed);
  ASSERT_GE(t0, 0);
  EXPECT_COLOUR(r, static_cast<std::uint32_t>(t0) + 250, 10, 10, kBlue);
  // Nothing was copied out for it.
  EXPECT_TRUE(r.engine->archive.temp.path().empty() ||
              std::filesystem::is_empty(r.engine->archive.temp.path()));
}

TEST(Movies, DamagedMovieGivesUpAtOnce) {
  auto damaged = [](testkit::TempDir& d) {
    std::string bytes = movie_bytes().substr(0, 300);  // the headers and nothing more
    bytes.resize(600, '\x5A');
    d.write("bad.avi", bytes);
    d.write("junk.mpg", std::string(2000, '\x11'));
  };
  MovieRun r = run("mpegplay2 %1,\"junk.mpg\",0\nmov %2,%1\nmpegplay2 %3,\"bad.avi\",0\nmovie \"junk.mpg\"\nmov %4,4", {},
              60000, damaged);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(2), 0);
  EXPECT_EQ(r.num(4), 4);
  EXPECT_LT(r.engine->platform.ticks_ms(), 200u);  // no waiting for a movie that never plays

  MovieRun a = run("avi \"junk.mpg\",0", {}, 60000, damaged);
  EXPECT_EQ(a.status, 2);
  EXPECT_NE(a.err.find("AVI Error 1"), std::string::npos) << a.err;
}

// The movie's sound plays at the music volume, and follows it while it plays.
TEST(Movies, SoundAtTheMusicVolume) {
  struct Case {
    const char* script;
    int cb;  // hundredths of a decibel the movie's voice plays at
  } cases[] = {{"bgmvol 60\nmpegplay \"m.avi\",0", -1000},
               {"bgmvol 0\nmpegplay \"m.avi\",0", -9999},
               {"movie \"m.avi\",async\nwait 100\nbgmvol 80\nwait 100", -500}};
  for (const Case& c : cases) {
    int last = 1;
    MovieRun r = run(c.script, {}, 60000, {}, [&last](Engine& e) {
      sound::Backend* b = sound::existing_backend(e);
      if (sound::Voice* v = b ? b->mixer.voice(sound::kMovieSlot) : nullptr) last = v->volume_cb;
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(last, c.cb) << c.script;
  }
}

// Reports of the commands, each a run of its own.
TEST(Movies, Reports) {
  struct Case {
    const char* script;
    const char* report;
  } cases[] = {
      {"mpegplay2 5,\"m.avi\",0", "mpegplay2の第一引数は数字変数です。"},
      {"mpegplay2 %5000,\"m.avi\",0", "変数番号が範囲外をさしています。"},
      {"movie \"m.avi\",fast", "movie命令に与えるパラメータが間違っています。"},
      {"movie \"m.avi\",async\nmovie skip", "movie命令への指定が間違っています。"},
      {"mpegplay \"none.avi\",0", "ファイルnone.aviを開けません。"},
      {"aviwrite 0", "AVIファイルへの書き込みに失敗しました。"},
      {"aviwriteopen \"x.avi\",0,10", "書き込み先AVIファイルを開けませんでした。"},
      {"aviwriteopen \"../x.avi\",30,10", "書き込み先AVIファイルを開けませんでした。"},
  };
  for (const Case& c : cases) {
    MovieRun r = run(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << c.script << "\n" << r.err;
  }
}

TEST(Movies, QuietMissingFilesAndSwf) {
  // With noloaderror a missing movie does nothing; mpegplay2 stores 1.
  testkit::TempDir dir;
  dir.script("*define\nnoloaderror\ngame\n*start\nmpegplay2 %1,\"none.avi\",0\nmovie \"none.avi\",click\n"
             "avi \"none.avi\",1\nswf mov %2,3\nmovie stop\nend\n");
  auto r = testkit::run_zephel(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 3);  // swf reads nothing: the rest of the line runs
}

// The end of the run stops a background movie (its sound too) before the
// engine goes.
TEST(Movies, ShutdownStopsABackgroundMovie) {
  testkit::TempDir dir, work;
  dir.write("m.avi", movie_bytes());
  dir.script("*define\ngame\n*start\nmovie \"m.avi\",async,loop\nwait 100\nend\n");
  auto r = testkit::run_zephel(dir, {}, {"--audio-log", work.file("audio.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = work.read("audio.txt");
  EXPECT_NE(log.find(" stop movie\n"), std::string::npos) << log;
}

// The real binary: the sound in the log at the music volume, frames dumped.
TEST(Movies, SoundAndFramesOfTheBinary) {
  testkit::TempDir dir, work;
  dir.write("m.avi", movie_bytes());
  dir.script(";mode320\n*define\ngame\n*start\nbgmvol 60\nmovie \"m.avi\",async\nwait 200\nmovie stop\n"
             "mpegplay \"m.avi\",0\nend\n");
  auto r = testkit::run_zephel(dir, {}, {"--audio-log", work.file("audio.txt"), "--dump-frames", work.file("f")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = work.read("audio.txt");
  for (const char* line : {" play movie m.avi\n", " stop movie\n", " end movie\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  std::size_t frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(work.file("f"))) frames += entry.is_regular_file();
  EXPECT_GE(frames, 6u);  // two frames of the first pass, four of the second, and the game between
}

}  // namespace
}  // namespace zephel
