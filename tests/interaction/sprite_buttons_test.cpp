// Sprite-based buttons, extended-button strings, and the sprite button set
// of bexec, run in process so that the sprites can be looked at afterwards.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "interaction/buttons_internal.h"
#include "sync.h"

namespace zephel {
namespace {

using interaction_tests::bmp;
using interaction_tests::Game;
using interaction_tests::kSyncScript;
using interaction_tests::synced;

// Two 20 x 20 cells; the top-left pixel is the `leftup` key colour, and the
// first cell's left half (x < 10) is all key colour: transparent there.
std::string two_cells() {
  // Both cells hold the same picture, so a change of cell cannot be seen in the pixels; the tests
  // read current_cell instead.
  return bmp(40, 20, [](int x, int) { return (x % 20) < 10 ? 0x00FF00u : 0x336699u; });
}

// Must be called before Game::run, since the script loads these files while it runs.
void write_pictures(Game& g) {
  g.dir.write("b.bmp", two_cells());
  g.dir.write("one.bmp", bmp(20, 20, [](int, int) { return 0xFFFFFFu; }));
}

std::string game(const std::string& setup, const std::string& body) {
  // `setup` and `body` are script lines joined by line breaks; the closing `end` lets the run
  // finish with status 0 once the body is through.
  return "*define\ngame\n*start\n" + std::string(kSyncScript) + setup + "\n" + body + "\nend\n";
}

// Sprite 5 at (100,100), sprite 999 at (300,300), a one-cell sprite 6 at (200,100).
constexpr const char* kSprites =
    "lsp 5,\":c/2,0,3;b.bmp\",100,100\nlsp 999,\":c/2,0,3;b.bmp\",300,300\n"
    "lsp 6,\":c;one.bmp\",200,100\nbtndef \"\"";

// `buttons` is run after kSprites, so it can use or reload the sprites loaded there. `result` is
// what btnwait2 stores in %1: the number of the chosen button, or 0 for a click on none.
struct Case {
  const char* name;
  const char* buttons;
  const char* input;
  int result;
};

TEST(SpriteButtons, HoverAndChoose) {
  // Sprite 5 covers 100..119 both ways. In the amsp case it has moved to (400, 400), yet the click
  // at its old place still gives 7. In the spbtn2 case number 7 passes from sprite 5 to sprite
  // 999, so a click on sprite 5 gives 0. With transbtn, x 103 is 3 pixels into the cell, in the
  // key colour, and gives 0; x 115 is 15 pixels in and gives 7.
  const Case cases[] = {
      {"a sprite button", "spbtn 5,7", "click 110 110\n", 7},
      {"the sprite numbered 999", "spbtn 999,8", "click 310 310\n", 8},
      {"a sprite number past the table is passed over", "spbtn 1000,9", "click 110 110\n", 0},
      {"cellcheckspbtn passes over a one-cell sprite", "cellcheckspbtn 6,3", "click 205 105\n", 0},
      {"cellcheckspbtn takes a two-cell sprite", "cellcheckspbtn 5,3", "click 105 105\n", 3},
      {"spbtn2 replaces the button of that number", "spbtn 5,7\nspbtn2 999,7\nbtn 2,0,0,1,1,0,0",
       "click 110 110\n", 0},
      {"the rectangle is the sprite's when it was made", "spbtn 5,7\namsp 5,400,400",
       "click 110 110\n", 7},
      {"transbtn passes over transparent pixels", "lsp 5,\":l/2,0,3;b.bmp\",100,100\ntransbtn\nspbtn 5,7",
       "click 103 105\n", 0},
      {"...and takes the others", "lsp 5,\":l/2,0,3;b.bmp\",100,100\ntransbtn\nspbtn 5,7",
       "click 115 105\n", 7},
      {"an extended button", "exbtn 5,4,\"P999,1\"", "click 110 110\n", 4},
  };
  // A new Game for each case, so that no sprite, button or variable carries over from the one
  // before.
  for (const Case& c : cases) {
    Game g;
    write_pictures(g);
    int status = g.run(game(std::string(kSprites) + "\n" + c.buttons, "btnwait2 %1"),
                       synced(std::string("wait 10\n") + c.input));
    ASSERT_EQ(status, 0) << c.name << "\n" << g.err;
    EXPECT_EQ(g.e().vars.num[1], c.result) << c.name;
  }
}

TEST(SpriteButtons, HighlightIsCellOneAndStaysAfterTheWait) {
  Game g;
  write_pictures(g);
  ASSERT_EQ(g.run(game(kSprites, "spbtn 5,7\nspbtn 999,8\nbtnwait2 %1\nbtnwait2 %2"),
                  synced("wait 10\nmove 310 310\nwait 20\nclick 110 110\nwait 20\nrclick 500 10\n")),
            0)
      << g.err;
  // The pointer passes over sprite 999 first, but the click on sprite 5 ends the first wait with
  // 7. The right click away from both ends the second with -1.
  EXPECT_EQ(g.e().vars.num[1], 7);
  EXPECT_EQ(g.e().vars.num[2], -1);
  // The second wait starts by putting every sprite button back on cell 0;
  // the pointer then left both buttons.
  EXPECT_EQ(graphics::sprite(g.e(), 5)->image.current_cell, 0);
  EXPECT_EQ(graphics::sprite(g.e(), 999)->image.current_cell, 0);
  // The same choice without a second wait: nothing puts the button back, so the sprite is still on
  // cell 1 when the script ends.
  Game h;
  write_pictures(h);
  ASSERT_EQ(h.run(game(kSprites, "spbtn 5,7\nbtnwait2 %1"), synced("wait 10\nclick 110 110\n")), 0)
      << h.err;
  EXPECT_EQ(graphics::sprite(h.e(), 5)->image.current_cell, 1);
}

TEST(ExtendedStrings, ChangeTheSpritesWhenHovered) {
  Game g;
  write_pictures(g);
  // The sprites start out opposite to what the hover string asks for: 1, 2 and 3 are shown and 4
  // is hidden. The string hides the range 1 to 2, shows 4 on cell 1 and moves 999 to (10, 20).
  // Sprite 3 lies just outside the range and must stay visible.
  std::string setup = std::string(kSprites) +
                      "\nlsp 1,\":c/2,0,3;b.bmp\",0,300\nlsp 2,\":c/2,0,3;b.bmp\",30,300\n"
                      "lsp 3,\":c/2,0,3;b.bmp\",60,300\nlsph 4,\":c/2,0,3;b.bmp\",90,300\n"
                      "exbtn_d \"P4,0\"\nexbtn 5,4,\"C1-2 P4,1 M999,10,20\"";
  ASSERT_EQ(g.run(game(setup, "btnwait2 %1"), synced("wait 10\nclick 110 110\n")), 0) << g.err;
  EXPECT_EQ(g.e().vars.num[1], 4);
  EXPECT_EQ(graphics::sprite(g.e(), 1)->visible, 0);
  EXPECT_EQ(graphics::sprite(g.e(), 2)->visible, 0);
  EXPECT_NE(graphics::sprite(g.e(), 3)->visible, 0);
  EXPECT_NE(graphics::sprite(g.e(), 4)->visible, 0);
  // Cell 1 tells the button's own "P4,1" from the default string "P4,0", which would leave cell 0.
  EXPECT_EQ(graphics::sprite(g.e(), 4)->image.current_cell, 1);
  EXPECT_EQ(graphics::sprite(g.e(), 999)->x, 10);
  EXPECT_EQ(graphics::sprite(g.e(), 999)->y, 20);
}

// A short mono 8-bit WAV file.
std::string wav() {
  std::string w = "RIFF";
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // A tenth of a second at 22050 samples a second, one byte each.
  const std::uint32_t samples = 2205;
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header make 36, plus the samples.
  put(36 + samples, 4);
  w += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(22050, 4);
  put(22050, 4);
  put(1, 2);
  put(8, 2);
  w += "data";
  put(samples, 4);
  // 0x80 is the middle level of unsigned 8-bit sound, so the file is silent.
  w += std::string(samples, '\x80');
  return w;
}

TEST(ExtendedStrings, TheSoundItemPlaysAndStopsAChannel) {
  testkit::TempDir g;
  // spstr runs an extended string directly, with no button or hover. A file name in the
  // parentheses plays it on channel 3; empty parentheses stop that channel.
  g.script("*define\ngame\n*start\nspstr \"S3,(se.wav)\"\nwait 10\nspstr \"S3,()\"\nend\n");
  g.write("se.wav", wav());
  testkit::TempDir work;
  // Sound leaves nothing to look at in the sprites, so this test runs the program with an audio
  // log and searches that for the file name and the stop.
  auto r = testkit::run_zephel(g, "", {"--audio-log", work.file("audio.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = work.read("audio.txt");
  EXPECT_NE(log.find("se.wav"), std::string::npos) << log;
  EXPECT_NE(log.find("stop"), std::string::npos) << log;
}

TEST(ExtendedStrings, BadStringsAreReported) {
  struct Bad { const char* ext; const char* message; };
  // In order: a range that runs downwards, a sprite number past 999, an unknown letter, a missing
  // comma, a missing closing parenthesis, and a number with too many digits, which has a message
  // of its own.
  const Bad cases[] = {
      {"C5-2", "拡張ボタン指定が間違っています：C5-2"},
      {"P1000", "拡張ボタン指定が間違っています：P1000"},
      {"Q1", "拡張ボタン指定が間違っています：Q1"},
      {"S0(se.wav)", "拡張ボタン指定が間違っています：S0(se.wav)"},
      {"S0,(se.wav", "拡張ボタン指定が間違っています：S0,(se.wav"},
      {"P1234567890123456789", "数字が長すぎます。:1234567890123456789"},
  };
  for (const Bad& c : cases) {
    Game g;
    write_pictures(g);
    int status = g.run(game("", std::string("spstr \"") + c.ext + "\""), synced(""));
    EXPECT_EQ(status, 2) << c.ext;
    EXPECT_NE(g.err.find(c.message), std::string::npos) << c.ext << "\n" << g.err;
  }
}

// ---- the sprite button set

std::string set_game(const std::string& setup, const std::string& body) {
  // The sprites are loaded ahead of `setup`, so that the bsp lines in it find them. They cover x
  // 50..69 and 150..169, both at y 50..69.
  return game("lsp 12,\":c/2,0,3;b.bmp\",50,50\nlsp 13,\":c/2,0,3;b.bmp\",150,50\n" + setup, body);
}

// `word` is what bexec stores in $0 and `number` what it stores in %1: the sprite number when an
// entry was chosen, otherwise -1.
struct ExecCase {
  const char* name;
  const char* setup;
  const char* input;
  const char* word;
  int number;
};

TEST(SpriteButtonSet, BexecResultWords) {
  // A chosen entry gives "S" and its sprite number. The time-out case sends no click or key, so
  // only btime can end its wait. The press mode case sends no release, so the choice must come
  // from the press itself. bsp 1000 adds no entry and raises no error, and the bsp after it still
  // works.
  const ExecCase cases[] = {
      {"click on an entry", "bsp 12\nbsp 13", "click 55 55\n", "S12", 12},
      {"click on nothing", "bsp 12", "click 400 400\n", "LCLICK", -1},
      {"right click", "bsp 12", "rclick 55 55\n", "RCLICK", -1},
      {"middle click", "bsp 12", "mclick 55 55\n", "MCLICK", -1},
      {"wheel away", "bsp 12", "wheel 1\n", "WHEELUP", -1},
      {"wheel towards", "bsp 12", "wheel -1\n", "WHEELDOWN", -1},
      {"time-out", "bsp 12\nbtime 500", "", "TIMEOUT", -1},
      {"a letter key", "bsp 12", "hold A\n", "A", -1},
      {"a function key", "bsp 12", "hold F2\n", "F2", -1},
      {"Escape", "bsp 12", "hold ESCAPE\n", "ESC", -1},
      {"arrows by name with bcursor", "bsp 12\nbcursor", "hold DOWN\n", "DOWN", -1},
      {"Return chooses the hovered entry", "bsp 12\nbsp 13", "move 155 55\nwait 20\nhold RETURN\n", "S13", 13},
      {"press mode chooses on the press", "bsp 12\nbdown", "mousedown 55 55\n", "S12", 12},
      {"a number past the table is passed over", "bsp 1000\nbsp 12", "click 55 55\n", "S12", 12},
  };
  for (const ExecCase& c : cases) {
    Game g;
    write_pictures(g);
    int status = g.run(set_game(c.setup, "bexec $0,%1"), synced(std::string("wait 10\n") + c.input));
    ASSERT_EQ(status, 0) << c.name << "\n" << g.err;
    EXPECT_EQ(g.e().vars.str[0], c.word) << c.name;
    EXPECT_EQ(g.e().vars.num[1], c.number) << c.name;
  }
}

TEST(SpriteButtonSet, DefaultStringsAndTheHoverStrings) {
  Game g;
  write_pictures(g);
  g.dir.write("three.bmp", bmp(60, 20, [](int, int) { return 0x123456u; }));
  ASSERT_EQ(g.run(set_game("lsp 14,\":c/3,0,3;three.bmp\",300,50\nbsp 12\nbsp 14", "bexec $0"),
                  synced("wait 10\nmove 55 55\nwait 20\nrclick 55 55\n")),
            0)
      << g.err;
  // Entries keep the order of the bsp commands: sprite 12 first, then 14. The strings are made
  // from the sprite's number and cell count: cell 0 for normal, cell 1 for hovered and, when there
  // is a third cell, cell 2 for clicked.
  const auto& entries = g.e().input.sprite_buttons.entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].normal, "P12,0");
  EXPECT_EQ(entries[0].hovered, "P12,1");
  EXPECT_EQ(entries[0].clicked, "");  // two cells: no click string
  EXPECT_EQ(entries[1].clicked, "P14,2");
  // The right click ended the wait with the pointer still on sprite 12, so its hover string is the
  // last one applied.
  EXPECT_EQ(graphics::sprite(g.e(), 12)->image.current_cell, 1);  // hovered
  EXPECT_EQ(graphics::sprite(g.e(), 14)->image.current_cell, 0);
}

TEST(SpriteButtonSet, TimeOutRunsAcrossWaitsUntilBtime) {
  // Three one-second waits (each ended by a right click) and a 3 s time-out:
  // the third ends with TIMEOUT about 3 s after the first began.
  Game g;
  write_pictures(g);
  ASSERT_EQ(g.run(set_game("bsp 12\nbtime 2500", "bexec $1\nbexec $2\nbexec $3\ngettimer %4"),
                  synced("wait 1000\nrclick 1 1\nwait 1000\nrclick 1 1\n")),
            0)
      << g.err;
  EXPECT_EQ(g.e().vars.str[1], "RCLICK");
  EXPECT_EQ(g.e().vars.str[2], "RCLICK");
  // The right clicks end the first two waits after about 1000 and 2000 ms. The third needs only
  // the 500 ms left of btime's 2500; had each bexec started the count afresh, it would end near
  // 4500, far above the upper limit below.
  EXPECT_EQ(g.e().vars.str[3], "TIMEOUT");
  EXPECT_GE(g.e().vars.num[4], 2500);
  EXPECT_LE(g.e().vars.num[4], 2510);
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

TEST(Spwait, WaitsForTheAnimationOrReturnsAtOnce) {
  struct Case { const char* name; const char* load; int at_least, at_most; };
  // Three cells at 100 ms each: the last cell is reached after 200 ms and held for one more
  // interval, so spwait takes 300 ms whether the animation stops or loops. The other cases have
  // nothing to wait for and may take only 1 to 3 ms.
  const Case cases[] = {
      {"stop at the last cell: the last cell, then one interval", "lsp 5,\":c/3,100,1;c3.bmp\",0,0", 300, 320},
      {"loop: the last cell, then held one interval", "lsp 5,\":c/3,100,0;c3.bmp\",0,0", 300, 320},
      {"no animation returns at once", "lsp 5,\":c/3,100,3;c3.bmp\",0,0", 1, 3},
      {"a hidden sprite never animates: at once", "lsph 5,\":c/3,100,1;c3.bmp\",0,0", 1, 3},
      {"one cell: at once", "lsp 5,\":c;c3.bmp\",0,0", 1, 3},
      {"no sprite: at once", "csp 5", 1, 3},
  };
  for (const Case& c : cases) {
    Game g;
    g.dir.write("c3.bmp", bmp(30, 10, [](int x, int) { return x < 10 ? 0xFF0000u : 0x0000FFu; }));
    // resettimer comes after the load, so %1 measures spwait alone and not the reading of the
    // picture.
    ASSERT_EQ(g.run(game(c.load, "resettimer\nspwait 5\ngettimer %1"), synced("")), 0) << c.name << g.err;
    EXPECT_GE(g.e().vars.num[1], c.at_least) << c.name;
    EXPECT_LE(g.e().vars.num[1], c.at_most) << c.name;
  }
}

TEST(TextButtonDrawing, AWrappedButtonNeverSplitsACharacter) {
  // The second piece is the last (right - origin + 1) / pitch * 2 bytes,
  // moved back to a character's start when it would cut one in two.
  struct Case { std::string text; int right_x; std::size_t split; };
  // The origin is 21, the pitch 26, and a full-width character takes 2 bytes. For the first case
  // (72 - 21 + 1) / 26 * 2 = 4 bytes move down, so 8 - 4 = 4 stay. A width of 13 divides to 0 and
  // moves nothing; 261 divides to 10 cells, 20 bytes, more than the 4 there are, so the split is
  // 0.
  const Case cases[] = {
      {testkit::sjis("あいうえ"), 21 + 52 - 1, 4},   // two cells on the next line
      {testkit::sjis("あいうえ"), 21 + 26 - 1, 6},
      {"a" + testkit::sjis("いう"), 21 + 26 - 1, 3},  // 5 bytes: cut at 3, inside no character
      {"ab" + testkit::sjis("い"), 21 + 13 - 1, 4},  // less than a cell: nothing moves down
      {testkit::sjis("あい"), 21 + 260, 0},         // more than the text: all on the next line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interaction::wrapped_split(c.text, c.right_x, 21, 26), c.split) << c.right_x;
  }
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

// Reads the display itself, where pixels are stored blue first, and returns 0xRRGGBB.
std::uint32_t display_pixel(Engine& e, int x, int y) {
  const std::uint8_t* p = e.graphics.display.row(y) + x * 3;
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

TEST(ImageButtons, HoverCopiesTheHighlightStraightOntoTheDisplay) {
  // The button picture's right half (x 20..39) is the highlighted look.
  struct Case { const char* input; std::uint32_t at_button; };
  // Each run ends with a right click where the pointer already is, so the click does not change
  // what is hovered.
  const Case cases[] = {
      {"wait 10\nmove 15 15\nwait 20\nrclick 15 15\n", 0x336699},  // left highlighted
      {"wait 10\nmove 15 15\nwait 20\nmove 300 300\nwait 20\nrclick 300 300\n", 0x000000},  // restored
  };
  for (const Case& c : cases) {
    Game g;
    write_pictures(g);
    // Button 1 covers (10, 10) to (29, 29), and its highlighted look starts at (20, 0) in the
    // picture.
    ASSERT_EQ(g.run(game("btndef \"b.bmp\"\nbtn 1,10,10,20,20,20,0", "btnwait %1"), synced(c.input)), 0)
        << g.err;
    EXPECT_EQ(g.e().vars.num[1], -1);
    // The left half of the picture has the same colour at the matching point, (15, 2). Black in
    // the second case therefore shows that the earlier display contents came back, not that the
    // normal look was drawn.
    EXPECT_EQ(display_pixel(g.e(), 25, 12), c.at_button) << c.input;  // source (35, 2)
    EXPECT_EQ(g.e().input.buttons.image_file, "b.bmp");
  }
}

}  // namespace
}  // namespace zephel
