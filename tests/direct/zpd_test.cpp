// The ZPD... functions from Lua, on an engine made by the test (the Lua host
// is not needed: the library is opened on a bare Lua state).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>

#include "core/engine.h"
#include "direct/direct.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

// Drives the drawing library the way a script would: a chunk of Lua runs against a headless engine
// with a 64 x 48 screen, and the test then reads pixels, textures or the error text straight from
// the engine's state. The screen size is set before the surfaces are created, and the library is
// opened on the Lua state last, once the engine it draws on is ready. Tests build their own rig,
// so textures, drawing mode and registered procedures do not carry over from one to the next.
struct Rig {
  testkit::TempDir dir;
  // Members are destroyed in reverse order, so the engine goes before the platform it was built
  // on, and the game folder goes last. Keep this order when adding members.
  std::unique_ptr<platform::Platform> platform;
  std::unique_ptr<Engine> engine;
  lua_State* L = nullptr;

  Rig() {
    platform::HeadlessOptions h;
    std::string error;
    platform = platform::make_headless(h, error);
    core::Options o;
    o.game_dir = dir.path();
    o.headless = true;
    engine = std::make_unique<Engine>(*platform, o);
    engine->shell.screen_width = 64;
    engine->shell.screen_height = 48;
    graphics::create_screen(*engine);
    L = luaL_newstate();
    luaL_openlibs(L);
    direct::open_lua_library(*engine, L);
  }
  // The destructor's body runs before the members are destroyed, so the Lua state closes while the
  // engine behind its library still exists.
  ~Rig() { lua_close(L); }

  // Runs a chunk; the Lua error text (UTF-8) or "" when it ran.
  std::string run(const std::string& chunk) {
    // The chunk is handed over in Shift_JIS, and the error is turned back into UTF-8 for
    // comparing. A chunk that fails to compile is not called; either failure leaves one error
    // value on the stack.
    if (luaL_loadstring(L, testkit::sjis(chunk).c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      // lua_tostring gives null for an error value that is neither a string nor a number. The text
      // is copied before the pop, after which Lua may free it.
      std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_pop(L, 1);
      return testkit::utf8(message);
    }
    return "";
  }
  // Pixels are three bytes in the order blue, green, red, and are packed here as 0xRRGGBB: the
  // bytes 9F 20 20 give 0x20209F. The coordinates are not checked, so they must lie on the
  // surface.
  std::uint32_t at(const graphics::DibSurface& s, int x, int y) const {
    const std::uint8_t* p = s.row(y) + 3 * x;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
  std::uint32_t display(int x, int y) const { return at(engine->graphics.display, x, y); }
  const direct::Texture& texture(int n) const { return engine->direct.textures[static_cast<std::size_t>(n)]; }
};

TEST(Zpd, ColourDescriptionMakesAFilledTexture) {
  Rig r;
  // The description is width, height, red, green, blue, alpha, while a texture pixel is
  // 0xAARRGGBB, so 255,0,0,128 becomes 0x80FF0000. A failed Lua assert also comes back as error
  // text and fails the comparison with the empty string.
  ASSERT_EQ(r.run("ZPDLoad(3, '*4,2,255,0,0,128') w, h = ZPDGetSize(3) assert(w == 4 and h == 2)"), "");
  ASSERT_EQ(r.texture(3).pixels.size(), 8u);
  for (std::uint32_t p : r.texture(3).pixels) EXPECT_EQ(p, 0x80FF0000u);
  // Without the colour part the texture is filled with 0, which is black with alpha 0.
  ASSERT_EQ(r.run("ZPDLoad(4, '*2,2')"), "");
  EXPECT_EQ(r.texture(4).pixels[0], 0u);
}

// One drawing call and the single pixel that shows its rule; the expected value is 0xRRGGBB as
// Rig::at packs it, without alpha.
struct PixelCase {
  const char* name;
  const char* chunk;  // drawn after the screen is filled grey (0x404040)
  int x, y;
  std::uint32_t expected;
};

// Texture 1 is 4 x 1: red, green, blue, white, each fully opaque; texture 2
// is 8 x 8 of 0x80 alpha pure blue; texture 5 is 2 x 2 with a white top row
// and a black bottom row.
const PixelCase kPixels[] = {
    {"blt copies", "ZPDBlt(1, 10, 10, 4, 1, 0, 0)", 12, 10, 0x0000FF},
    {"blt ignores alpha", "ZPDBlt(2, 0, 0, 8, 8, 0, 0)", 3, 3, 0x0000FF},
    {"blt clips a negative source corner", "ZPDBlt(1, 10, 10, 4, 1, -2, 0)", 12, 10, 0xFF0000},
    {"blt clips past the right edge", "ZPDBlt(1, 62, 0, 4, 1, 0, 0)", 63, 0, 0x00FF00},
    {"sp blends by half", "ZPDSp(2, 0, 0, 8, 8, 0, 0, 255)", 0, 0, 0x20209F},  // 64 + (0 - 64) * 128 / 255 = 32
    {"sp alpha argument scales", "ZPDSp(2, 0, 0, 8, 8, 0, 0, 0)", 0, 0, 0x404040},
    {"sp negative dx starts further in", "ZPDSp(1, -2, 0, 4, 1, 0, 0, 255)", 0, 0, 0x0000FF},
    {"spadd adds", "ZPDSpAdd(2, 0, 0, 8, 8, 0, 0, 255)", 0, 0, 0x4040C0},
    {"spadd saturates", "ZPDSpAdd(1, 0, 0, 4, 1, 0, 0, 255)", 3, 0, 0xFFFFFF},
    {"fill is right-exclusive", "ZPDFill(5, 5, 7, 7, 1, 2, 3)", 7, 6, 0x404040},
    {"fill draws", "ZPDFill(5, 5, 7, 7, 1, 2, 3)", 6, 6, 0x010203},
    {"fill clips", "ZPDFill(-100, -100, 100000, 100000, 9, 9, 9)", 63, 47, 0x090909},
    {"sp2 unscaled centres the area", "ZPDSp2(1, 20, 20, 0, 0, 4, 1, 1, 1, 0, 255)", 18, 20, 0xFF0000},
    {"sp2 xs 0 draws nothing", "ZPDSp2(1, 20, 20, 0, 0, 4, 1, 0, 1, 0, 255)", 18, 20, 0x404040},
    {"sp2 rot 90 turns the bottom edge right", "ZPDSp2(5, 20, 20, 0, 0, 2, 2, 1, 1, 90, 255)", 20, 20, 0x000000},
    {"sp2 rot 90 puts the top edge left", "ZPDSp2(5, 20, 20, 0, 0, 2, 2, 1, 1, 90, 255)", 19, 20, 0xFFFFFF},
    {"sp2 rot 90 covers only the turned area", "ZPDSp2(5, 20, 20, 0, 0, 2, 2, 1, 1, 90, 255)", 19, 19, 0x404040},
    {"sp3 maps the corners", "ZPDSp3(1, 0, 0, 8, 0, 0, 4, 8, 4, 0, 0, 4, 1, 255)", 0, 0, 0xFF0000},
    // s stays below 1, so the right end takes column w - 2.
    {"sp3 right end", "ZPDSp3(1, 0, 0, 8, 0, 0, 4, 8, 4, 0, 0, 4, 1, 255)", 7, 2, 0x0000FF},
    {"sp3 off screen is skipped", "ZPDSp3(1, -50, -50, 1000, -50, -50, 1000, 1000, 1000, 0, 0, 4, 1, 255)", 0, 0, 0xFF0000},
    {"clear", "ZPDClear()", 30, 30, 0x000000},
};

TEST(Zpd, PixelRules) {
  for (const PixelCase& c : kPixels) {
    // A new rig for each case keeps the drawing of one from showing in the pixel read by another.
    Rig r;
    ASSERT_EQ(r.run("ZPDLoad(2, '*8,8,0,0,255,128') ZPDLoad(5, '*2,2,0,0,0,255') ZPDLoad(1, '*4,1,0,0,0,255')"), "");
    auto& t1 = r.engine->direct.textures[1].pixels;
    // The load only set the size; the colours are put in directly because a description can give
    // just one. The list must keep 4 entries to match the 4 x 1 texture.
    t1 = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    auto& t5 = r.engine->direct.textures[5].pixels;
    // Row 0 of a texture is its top row, so entries 0 and 1 turn white and the bottom row stays
    // opaque black. The quarter-turn cases need the two rows to differ.
    t5[0] = t5[1] = 0xFFFFFFFFu;
    // Grey tells an untouched pixel from one drawn black. It also gives the blends a base of 64:
    // adding blue at alpha 128 makes 64 + 255 * 128 / 255 = 192, the 0xC0 of the spadd case.
    direct::fill(r.engine->graphics.display, 0, 0, 64, 48, 0x40, 0x40, 0x40);
    ASSERT_EQ(r.run(c.chunk), "") << c.name;
    EXPECT_EQ(r.display(c.x, c.y), c.expected) << c.name;
  }
}

struct ErrorCase {
  const char* chunk;
  const char* message;  // UTF-8, a part of the Lua error
};

const ErrorCase kErrors[] = {
    {"ZPDBlt(64, 0, 0, 1, 1, 0, 0)", "ZPD系命令のテクスチャ番号64が範囲外です(0～63)"},
    {"ZPDBlt(-1, 0, 0, 1, 1, 0, 0)", "ZPD系命令のテクスチャ番号-1が範囲外です(0～63)"},
    {"ZPDSp(7, 0, 0, 1, 1, 0, 0, 255)", "ロードされていないテクスチャ番号7を使いました。"},
    {"ZPDGetSize(9)", "ZPDGetSize:存在しないテクスチャ9の幅と高さを得ようとしました。"},
    {"ZPDBlt('a')", "ZPDBltの引数が間違っています。ZPDBlt(num,dx,dy,w,h,sx,sy)"},
    {"ZPDLoad(1)", "ZPDLoadの引数が間違っています。ZPDLoad(num,filename)"},
    {"ZPDOffMode(1)", "ZPDOffModeの引数が間違っています。ZPDOffMode(mode)"},
    {"ZPDLoad(1, '*0,2')", "ZPDCallのファイル名が間違っています。*幅,高さ,r,g,b,αです:\n> \"*0,2\""},
    {"ZPDLoad(1, '*-4,2')", "ZPDCallのファイル名が間違っています。"},
    {"ZPDLoad(1, '*99999999,99999999')", "ZPDCallのファイル名が間違っています。"},
    {"ZPDLoad(1, '*4')", "ZPDCallのファイル名が間違っています。"},
    {"ZPDLoad(1, '*123456789012345678901234567890123,1')", "ZPDCallのファイル名が間違っています。"},
    {"ZPDLoad(1, '*4,2,1')", "ファイル名の色指定が間違っています。*幅,高さ,r,g,b,αです:"},
    {"ZPDLoad(1, '*4,2,1,2,3')", "ZPDCallのファイル名の色指定が間違っています。"},
    {"ZPDLoad(1, '*4,2,1,2,300,4')", "ファイル名の色指定が間違っています。色の範囲は0～255です。\n> \"*4,2,1,2,300,4\""},
    {"ZPDOffMode(true) ZPDPresent()", "オフスクリーン描画モードの時にZPDPresentを使ってはいけません。"},
    {"ZPDOffMode(true) ZPDPresentRect(0, 0, 1, 1)", "オフスクリーン描画モードの時にZPDPresentRectを使ってはいけません。"},
    {"ZPDCall(1, '*1,1', 0)", "ZPDDLLで登録されていない番号0でZPDCALLを呼び出しました。"},
    {"ZPDDLL('none.dll', 'F')", "ZPDDLLに指定されたDLL関数(none.dll/F)が見つかりません。"},
    {"ZPDTransition('x')", "ZPDEffectの引数が間違っています。"},
};

TEST(Zpd, ArgumentErrors) {
  for (const ErrorCase& c : kErrors) {
    // Some chunks switch to offscreen mode and others need a texture number that was not loaded,
    // so each case starts from a new rig. A chunk that raises no error gives an empty string, in
    // which the message is not found.
    Rig r;
    std::string err = r.run(c.chunk);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.chunk << "\n" << err;
  }
}

TEST(Zpd, OffscreenDrawsOnTheCompositionAndAResetEndsIt) {
  Rig r;
  ASSERT_EQ(r.run("ZPDOffMode(true) ZPDFill(0, 0, 4, 4, 255, 0, 0)"), "");
  EXPECT_EQ(r.at(r.engine->graphics.screen.composition, 1, 1), 0xFF0000u);
  // The display must stay black, which shows that the fill went to the composition instead of to
  // both surfaces.
  EXPECT_EQ(r.display(1, 1), 0u);
  // The mode is kept in the engine and not in the Lua state, so the same state can go on drawing
  // to the display after the reset.
  direct::reset(*r.engine);
  EXPECT_FALSE(r.engine->direct.offscreen);
  // Presenting raises an error in offscreen mode, so this chunk runs only if the reset ended it.
  // The second rectangle reaches past the surface on the left, top and right and must be clipped.
  ASSERT_EQ(r.run("ZPDFill(0, 0, 4, 4, 0, 255, 0) ZPDPresentRect(0, 0, 2, 2) ZPDPresentRect(-5, -5, 99999, 3)"), "");
  EXPECT_EQ(r.at(r.engine->graphics.window_buffer, 1, 1), 0x00FF00u);
}

TEST(Zpd, ScreenTexturesAndTheBackgroundCopy) {
  Rig r;
  direct::fill(r.engine->graphics.display, 0, 0, 64, 48, 1, 2, 3);
  ASSERT_EQ(r.run("ZPDGetScreen(0) local w, h = ZPDGetSize(0) assert(w == 64 and h == 48) ZPDCopyToBg()"), "");
  EXPECT_EQ(r.texture(0).pixels[0], 0x010203u);  // alpha 0
  EXPECT_EQ(r.engine->graphics.screen.background_name, "*bgcpy");
  EXPECT_EQ(r.at(r.engine->graphics.screen.background.surface, 5, 5), 0x010203u);
  // Sprite 4 is made from texture 0, the 64 x 48 screen copy. It is placed at x = 64, just past
  // the right edge, and its surface is 128 wide, twice the texture's width.
  ASSERT_EQ(r.run("ZPDGetSprite(4, 0, '')"), "");
  const graphics::Sprite& s = r.engine->graphics.sprites.plain[4];
  EXPECT_EQ(s.x, 64);
  EXPECT_EQ(s.image.surface.width, 128);
  EXPECT_EQ(s.image.surface.height, 48);
}

TEST(Zpd, RegisteredProceduresFillTextures) {
  Rig r;
  std::filesystem::copy_file(std::string(ZEPHEL_EXAMPLE_PLUGINS) + "/zprtexture.so", r.dir.file("zprtexture.so"));
  // Set before the first ZPDDLL call, as this test needs plugins to be allowed. The script asks
  // for a .dll name while the file in the game folder is the .so.
  r.engine->plugin.allowed = true;
  // Registering the same function twice gives two numbers, 0 and 1, and ZPDCall picks the
  // procedure by that number.
  ASSERT_EQ(r.run("assert(ZPDDLL('zprtexture.dll', 'Invert') == 0) assert(ZPDDLL('zprtexture.dll', 'Invert') == 1)"
                  "ZPDCall(2, '*2,1,16,32,48,200', 0) ZPDLoad(3, '*1,1') ZPDCall(3, '', 1, 'red')"),
            "");
  // Invert flips the colours and leaves alpha alone: 16, 32, 48 become 239, 223, 207, or EF DF CF,
  // under the alpha 200 = C8.
  EXPECT_EQ(r.texture(2).pixels[0], 0xC8EFDFCFu);
  EXPECT_EQ(r.texture(3).pixels[0], 0xFFFF0000u);
  // Two procedures are registered already, so the calls for i = 3 to 64 fill the table to 64 and
  // the one for i = 65 must fail.
  std::string err = r.run("for i = 3, 65 do ZPDDLL('zprtexture.dll', 'Invert') end");
  EXPECT_NE(err.find("ZPDDLLの登録数が上限64を超えました。"), std::string::npos) << err;
}

}  // namespace
}  // namespace zephel
