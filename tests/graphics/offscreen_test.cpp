// Offscreen drawing over small games on a 320 x 240 screen: what the display
// surface and the window hold after the drawing commands, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "screen_harness.h"

namespace zephel {
namespace {

using screen_test::pixel;

// Runs short scripts through the engine and probes single pixels of two pictures: the display
// surface, which most drawing commands write to, and the window, seen through the recorded frames.
// Each script gets a fresh folder holding the same small pictures, whose flat colours and sharp
// edges make the expected pixel easy to work out by hand. Some tests also read the engine's sprite
// and background state after the run, to see what a command leaves behind. The last test repeats
// the check with the real binary and the PNG files it writes.
constexpr std::uint32_t kRoom = 0x336699, kGreen = 0x00FF00;

// Left half red, right half blue: 40 x 20.
std::string halves_bmp() {
  // Cut into two cells by a ":c/2" tag, this gives a red 20 x 20 cell 0 and a blue cell 1, so a
  // probe's colour tells which cell was drawn.
  return screen_test::bmp(40, 20, [](int x, int) { return x < 20 ? 0xFF0000u : 0x0000FFu; });
}

// The squares of check.bmp are 8 pixels wide, so (0,0) is dark, (8,0) white and (8,8) dark again.
// A copy shifted by one square would swap them.
void write_fixtures(const testkit::TempDir& d) {
  d.write("room.bmp", screen_test::solid_bmp(320, 240, kRoom));
  d.write("check.bmp", screen_test::bmp(320, 240, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0xFFFFFFu : 0x102030u; }));
  d.write("halves.bmp", halves_bmp());
  // Colour left (white), mask right (black: opaque), 20 x 10 each.
  d.write("alpha.bmp", screen_test::bmp(40, 10, [](int x, int) { return x < 20 ? 0xFFFFFFu : 0x000000u; }));
}

// The folder object lives only for this call, so callers must take their results from the returned
// Run and not from files in the game folder.
screen_test::Run run(const std::string& body) {
  testkit::TempDir d;
  write_fixtures(d);
  screen_test::write_game(d, "", body);
  return screen_test::run_game(d);
}

struct Probe {
  int x, y;
  std::uint32_t rgb;
};

struct DisplayCase {
  const char* name;
  std::string body;
  std::vector<Probe> probes;  // on the display surface at the end
};

TEST(Offscreen, DisplaySurfacePixels) {
  // Probes sit just inside and just outside the expected edges. A background scaled to 50 percent
  // around (160,120) is 160 x 120 and covers x 80 to 239 and y 60 to 179, so (90,70) is hit and
  // (70,120) is not. A 20 x 20 cell centred on (100,100) covers 90 to 109, and doubled it covers
  // 80 to 119. Opacity 128 over black turns blue 255 into 128, or 0x80. In the matrix of drawsp3,
  // 1000 stands for 1.
  const std::vector<DisplayCase> cases = {
      {"drawclear", "bg \"room.bmp\",1\ndrawclear", {{0, 0, 0}, {319, 239, 0}, {160, 120, 0}}},
      {"drawfill", "drawfill 10,20,30", {{0, 0, 0x0A141E}, {319, 239, 0x0A141E}}},
      {"drawfill clamps", "drawfill -5,300,128", {{5, 5, 0x00FF80}}},
      {"drawfill extremes", "drawfill -2147483647,2147483647,0", {{5, 5, 0x00FF00}}},
      {"drawbg copies the background",
       "bg \"check.bmp\",1\ndrawfill 0,0,0\ndrawbg",
       {{0, 0, 0x102030}, {8, 0, 0xFFFFFF}, {8, 8, 0x102030}, {319, 239, 0x102030}}},
      {"drawbg2 halves the background around a centre",
       "bg \"room.bmp\",1\ndrawfill 0,0,0\ndrawbg2 160,120,50,50,0",
       {{160, 120, kRoom}, {90, 70, kRoom}, {230, 170, kRoom}, {10, 10, 0}, {70, 120, 0}, {250, 120, 0}}},
      {"drawsp cell and opacity over black",
       "lsph 1,\":c/2,0,3;halves.bmp\",0,0\ndrawfill 0,0,0\ndrawsp 1,1,128,10,10",
       {{15, 15, 0x000080}, {29, 29, 0x000080}, {30, 15, 0}, {5, 5, 0}}},
      {"drawsp clamps cell and opacity",
       "lsph 1,\":c/2,0,3;halves.bmp\",0,0\ndrawfill 0,0,0\ndrawsp 1,99,999,10,10",
       {{15, 15, 0x0000FF}}},
      {"drawsp opacity below zero draws nothing",
       "lsph 1,\":c/2,0,3;halves.bmp\",0,0\ndrawfill 0,255,0\ndrawsp 1,-3,-3,10,10",
       {{15, 15, kGreen}}},
      {"drawsp2 centres the cell",
       "lsph 1,\":c/2,0,3;halves.bmp\",0,0\ndrawfill 0,0,0\ndrawsp2 1,0,255,100,100,100,100,0",
       {{100, 100, 0xFF0000}, {92, 96, 0xFF0000}, {100, 120, 0}, {60, 100, 0}}},
      {"drawsp2 doubles",
       "lsph 1,\":c/2,0,3;halves.bmp\",0,0\ndrawfill 0,0,0\ndrawsp2 1,1,255,100,100,200,200,0",
       {{100, 100, 0x0000FF}, {82, 91, 0x0000FF}, {117, 108, 0x0000FF}, {100, 125, 0}}},
      {"drawsp3 identity matrix",
       "lsph 1,\":a;alpha.bmp\",0,0\ndrawfill 0,0,0\ndrawsp3 1,0,255,100,100,1000,0,0,1000",
       {{100, 100, 0xFFFFFF}, {93, 97, 0xFFFFFF}, {100, 120, 0}}},
      {"drawsp of a sprite outside the table", "drawfill 1,2,3\ndrawsp 5000,0,255,0,0\ndrawsp -1,0,255,0,0",
       {{0, 0, 0x010203}}},
      {"drawsp of an empty sprite", "drawfill 1,2,3\ndrawsp 7,0,255,0,0\ndrawsp2 7,0,255,0,0,100,100,0",
       {{0, 0, 0x010203}}},
      {"ofscpy takes the window's picture",
       "bg \"room.bmp\",1\ndrawfill 0,255,0\nofscpy", {{0, 0, kRoom}, {319, 239, kRoom}}},
      {"ofscopy is the same command",
       "bg \"room.bmp\",1\ndrawfill 0,255,0\nofscopy", {{0, 0, kRoom}, {319, 239, kRoom}}},
      {"bgcpy takes the window's picture", "bg \"room.bmp\",1\ndrawfill 0,255,0\nbgcpy", {{7, 7, kRoom}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen_test::Run r = run(c.body);
    // The probes mean nothing after a failed run, so the test stops here and shows the run's error
    // text.
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& p : c.probes)
      EXPECT_EQ(pixel(r.display(), p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
  }
}

// Off-screen places, huge sizes and extreme values: clipped, the run goes on.
TEST(Offscreen, ExtremeArgumentsAreClipped) {
  // The values sit at the ends of the int range, where adding a width to a position no longer fits
  // in an int. Zero and negative sizes, a singular all-zero matrix and a blt with no btndef before
  // it are covered too.
  const char* bodies[] = {
      "bg \"room.bmp\",1\ndrawbg2 -2147483647,2147483647,2147483647,2147483647,2147483647",
      "bg \"room.bmp\",1\ndrawbg2 160,120,-100,-100,-2147483647",
      "bg \"room.bmp\",1\ndrawbg2 160,120,0,0,0",
      "lsph 1,\"halves.bmp\",0,0\ndrawsp 1,0,255,-2147483647,2147483647",
      "lsph 1,\"halves.bmp\",0,0\ndrawsp 1,-2147483647,2147483647,319,239",
      "lsph 1,\"halves.bmp\",0,0\ndrawsp2 1,0,255,160,120,2147483647,2147483647,2147483647",
      "lsph 1,\"halves.bmp\",0,0\ndrawsp2 1,0,255,-2147483647,-2147483647,1,1,90",
      "lsph 1,\":a;alpha.bmp\",0,0\ndrawsp3 1,0,255,160,120,2147483647,-2147483647,2147483647,2147483647",
      "lsph 1,\":a;alpha.bmp\",0,0\ndrawsp3 1,0,255,160,120,0,0,0,0",
      "btndef \"halves.bmp\"\nblt -2147483647,-2147483647,2147483647,2147483647,0,0,40,20",
      "btndef \"halves.bmp\"\nblt 2147483647,2147483647,2147483647,2147483647,-2147483647,-2147483647",
      "btndef \"halves.bmp\"\nblt 0,0,320,240,2147483647,2147483647,2147483647,2147483647",
      "btndef \"halves.bmp\"\nblt 0,0,-50,-50,0,0\nblt 0,0,0,10,0,0,10,10\nblt 0,0,10,10,0,0,0,0",
      "blt 0,0,100,100,0,0",
      "drawtext\ndraw\nofscpy\nbgcpy\ndraw",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    screen_test::Run r = run(body);
    // Only the exit status is checked. These rows prove that the run ends normally, not which
    // pixels it draws.
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST(Offscreen, DrawingShowsOnlyAfterDraw) {
  // The two waits put the draw between two stretches of time: the green fill is already on the
  // display surface during the first one, but not yet on the window.
  screen_test::Run r = run("bg \"room.bmp\",1\ndrawfill 0,255,0\nwait 100\ndraw\nwait 100");
  ASSERT_EQ(r.status, 0) << r.err;
  // Time 90 falls inside the first wait of 100, before draw is reached.
  const screen_test::Frame* before = r.at(90);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(pixel(before->picture, 160, 120), kRoom);
  // back() on an empty vector is undefined, so the test has to stop here if no frame was recorded.
  ASSERT_FALSE(r.frames.empty());
  const graphics::DibSurface& last = r.frames.back().picture;
  EXPECT_EQ(pixel(last, 0, 0), kGreen);
  EXPECT_EQ(pixel(last, 319, 239), kGreen);
}

TEST(Offscreen, DrawspKeepsCellAndOpacityDrawsp2OnlyTheCell) {
  // Both sprites start from the same tag and are drawn with cell 1 and opacity 100, so any
  // difference in their state afterwards comes from the command.
  screen_test::Run r = run("lsph 1,\":c/2,0,3;halves.bmp\",0,0\nlsph 2,\":c/2,0,3;halves.bmp\",0,0\n"
                           "drawsp 1,1,100,0,0\ndrawsp2 2,1,100,50,50,100,100,0");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto& sprites = r.engine->graphics.sprites.plain;
  EXPECT_EQ(sprites[1].image.current_cell, 1);
  EXPECT_EQ(sprites[1].image.opacity, 100);
  EXPECT_EQ(sprites[2].image.current_cell, 1);
  // Sprite 2 was also drawn at 100, yet its stored opacity is -1: drawsp2 uses the value for that
  // one drawing and does not keep it.
  EXPECT_EQ(sprites[2].image.opacity, -1);
}

TEST(Offscreen, Drawsp3MakesTheSpriteAlpha) {
  // The sprite is loaded with the copy mode ":c", so the alpha mode found afterwards can only come
  // from drawsp3.
  screen_test::Run r = run("lsph 1,\":c;alpha.bmp\",0,0\ndrawsp3 1,0,255,100,100,1000,0,0,1000");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.engine->graphics.sprites.plain[1].image.trans_mode, graphics::kAlpha);
}

TEST(Offscreen, Drawbg2LeavesTheBackgroundPlain) {
  // The background is loaded as an alpha picture with two cells, so that each field checked below
  // for mode and cell count has to change for the test to pass.
  screen_test::Run r = run("bg \":a/2,0,3;halves.bmp\",1\ndrawbg2 160,120,100,100,0");
  ASSERT_EQ(r.status, 0) << r.err;
  const graphics::ImageSlot& bg = r.engine->graphics.screen.background;
  EXPECT_EQ(bg.trans_mode, graphics::kCopy);
  EXPECT_EQ(bg.cell_count, 1);
  EXPECT_EQ(bg.current_cell, 0);
  EXPECT_EQ(bg.opacity, 255);
}

// blt draws on the window only, stretched, and presents at once.
TEST(Offscreen, BltStretchesTheButtonPictureOntoTheWindow) {
  // Unlike in DisplayCase, the probes here are read from the window, because blt bypasses the
  // display surface.
  struct Case {
    const char* name;
    const char* blt;
    std::vector<Probe> probes;  // on the last frame
  };
  // The arguments are the target place and size, then the source place and size. Without a source
  // size the target's size is used, so nothing is scaled. In the row partly off the screen, the
  // target starts at x -30, so window column 0 shows source column 30, which is blue, and column 9
  // shows the last one, 39. In the row with the source beyond the picture, only source columns 30
  // to 39 exist, so window columns 0 to 9 are painted and column 10 stays black.
  const std::vector<Case> cases = {
      {"same size", "blt 100,100,40,20,0,0", {{100, 100, 0xFF0000}, {119, 119, 0xFF0000}, {120, 100, 0x0000FF},
                                                {139, 119, 0x0000FF}, {140, 100, 0}, {100, 120, 0}, {99, 100, 0}}},
      {"doubled", "blt 0,0,80,40,0,0,40,20", {{0, 0, 0xFF0000}, {39, 39, 0xFF0000}, {40, 0, 0x0000FF},
                                                {79, 39, 0x0000FF}, {80, 0, 0}, {0, 40, 0}}},
      {"halved", "blt 0,0,20,10,0,0,40,20", {{9, 5, 0xFF0000}, {10, 5, 0x0000FF}, {19, 9, 0x0000FF}, {20, 5, 0}}},
      {"source rectangle", "blt 0,0,10,10,25,5", {{0, 0, 0x0000FF}, {9, 9, 0x0000FF}, {10, 0, 0}}},
      {"partly off the screen", "blt -30,-10,40,20,0,0", {{0, 0, 0x0000FF}, {9, 9, 0x0000FF}, {10, 0, 0}}},
      {"off the right edge", "blt 300,230,40,20,0,0", {{300, 230, 0xFF0000}, {319, 239, 0xFF0000}}},
      {"source beyond the picture leaves the window", "blt 0,0,40,20,30,0",
       {{0, 0, 0x0000FF}, {9, 19, 0x0000FF}, {10, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The black background makes a probe of 0 mean that blt left the pixel untouched.
    screen_test::Run r = run(std::string("bg black,1\nbtndef \"halves.bmp\"\n") + c.blt);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.frames.empty());
    const graphics::DibSurface& w = r.frames.back().picture;
    for (const auto& p : c.probes) EXPECT_EQ(pixel(w, p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
    // These two points lie inside the targets that start at (100,100) and those that cover the top
    // left corner, where a stray write would show.
    EXPECT_EQ(pixel(r.display(), 105, 105), 0u);  // the display surface is not drawn on
    EXPECT_EQ(pixel(r.display(), 5, 5), 0u);
  }
}

// bgcpy keeps what the window shows as the background: a blt onto the
// window survives the next composition.
TEST(Offscreen, BgcpyMakesTheWindowTheBackground) {
  for (const char* word : {"bgcpy", "bgcopy"}) {
    SCOPED_TRACE(word);
    // The sprite and print 1 after the copy force a new composition. Without them the blt pixels
    // could simply be left over on the window.
    screen_test::Run r = run(std::string("bg black,1\nbtndef \"halves.bmp\"\nblt 0,0,40,20,0,0\n") + word +
                             "\nlsp 1,\":c;halves.bmp\",200,200\nprint 1");
    ASSERT_EQ(r.status, 0) << r.err;
    // Both spellings record the same name, the one without the second "o".
    EXPECT_EQ(r.engine->graphics.screen.background_name, "*bgcpy");
    const graphics::DibSurface& w = r.frames.back().picture;
    // Red at x 5 and blue at x 25 show that the whole blt picture was kept, not just one colour of
    // it.
    EXPECT_EQ(pixel(w, 5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(w, 25, 5), 0x0000FFu);
    EXPECT_EQ(pixel(w, 205, 205), 0xFF0000u);  // composed anew
    EXPECT_EQ(pixel(w, 100, 100), 0u);
    // Looks into the background slot itself, since the window alone would not show where the
    // pixels came from.
    EXPECT_EQ(pixel(r.engine->graphics.screen.background.surface, 5, 5), 0xFF0000u);
  }
}

// The text window lands on the display surface inside its rectangle only.
TEST(Offscreen, DrawtextDrawsTheTextWindow) {
  // Counts the pixels that are not black. The comparison yields 0 or 1, which is added to n.
  auto lit = [](const graphics::DibSurface& s) {
    int n = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) n += pixel(s, x, y) != 0;
    return n;
  };
  const std::string text = "あいうえお";  // the script is written as Shift-JIS
  // The control run: the same text followed by drawclear leaves the display surface black, so
  // whatever is lit in the second run must come from drawtext.
  screen_test::Run plain = run("bg black,1\n" + text + "\ndrawclear");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(lit(plain.display()), 0);
  screen_test::Run r = run("bg black,1\n" + text + "\ndrawclear\ndrawtext");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(lit(r.display()), 0);
  graphics::ClipRect box;
  // window_rect is a callable member that may be unset, so it is tested before the call below.
  ASSERT_TRUE(r.engine->graphics.screen.text.window_rect);
  // The rectangle is used only when the call returns true. Its right and bottom edges count as
  // inside, hence the comparisons with > in the loop.
  if (r.engine->graphics.screen.text.window_rect(*r.engine, box)) {
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        if (x < box.left || x > box.right || y < box.top || y > box.bottom) {
          ASSERT_EQ(pixel(r.display(), x, y), 0u) << "at " << x << "," << y;
        }
  }
}

// The real binary: --screenshot writes the display surface, --dump-frames
// the window; a sprite drawn offscreen and presented shows in both.
TEST(Offscreen, BinaryScreenshotAndFrames) {
  testkit::TempDir d;
  write_fixtures(d);
  // bg with effect 1 shows the room first, then drawsp puts the red cell over it and draw presents
  // the result, so both output files should hold the same picture.
  screen_test::write_game(d, "", "bg \"room.bmp\",1\nlsph 1,\":c/2,0,3;halves.bmp\",0,0\ndrawsp 1,0,255,10,10\ndraw");
  const std::string shot = d.file("shot.png"), frames = d.file("frames");
  auto r = testkit::run_zephel(d, {}, {"--screenshot", shot, "--dump-frames", frames});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string last;  // the last frame presented
  // A directory is listed in no particular order, so the greatest path is kept. This gives the
  // last frame as long as the frame names sort in the order of presentation.
  for (const auto& entry : std::filesystem::directory_iterator(frames))
    if (entry.path().extension() == ".png") last = std::max(last, entry.path().string());
  ASSERT_FALSE(last.empty());
  // The same probes run on both files. The 20 x 20 cell at (10,10) ends at column 29, so (29,19)
  // is red and (30,10) is the room again.
  for (const std::string& path : {shot, last}) {
    SCOPED_TRACE(path);
    auto bytes = platform::read_file(path);
    // The optional must hold data before it is dereferenced for the decoder.
    ASSERT_TRUE(bytes);
    graphics::DibSurface s;
    ASSERT_TRUE(graphics::decode::decode_png(*bytes, s, false, 1));
    EXPECT_EQ(pixel(s, 10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(s, 29, 19), 0xFF0000u);
    EXPECT_EQ(pixel(s, 30, 10), kRoom);
    EXPECT_EQ(pixel(s, 200, 200), kRoom);
  }
}

}  // namespace
}  // namespace zephel
