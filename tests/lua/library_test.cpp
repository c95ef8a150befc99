// The Lua function library by area: each row is a Lua expression run in a
// Lua-bound command of a real headless run, and what it gives (its results
// joined by commas, or the text of the Lua error it raised).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lua_game.h"

namespace zephel {
namespace {

struct Row {
  const char* lua;       // a chunk that returns the results
  const char* expected;  // UTF-8
};

const Row kRows[] = {
    // ---- variables
    {"ZPSetIntValue(10, 42) return ZPGetIntValue(10)", "42"},
    {"return ZPGetIntValue(4096)", "ZPGetIntValueの変数番号が有効な領域を超えています。4096"},
    {"ZPSetIntValue(-1, 0)", "ZPSetIntValueの変数番号が有効な領域を超えています。-1"},
    {"ZPSetIntValue('x', 1)", "ZPSetIntValueの引数が間違っています。ZPSetIntValue(valuenum,value)"},
    // regression: NaN and values beyond 32 bits were converted without a check
    {"ZPSetIntValue(11, 0/0) return ZPGetIntValue(11)", "0"},
    {"ZPSetIntValue(11, 1e300) return ZPGetIntValue(11)", "2147483647"},
    {"ZPSetIntValue(11, -math.huge) return ZPGetIntValue(11)", "-2147483648"},
    {"ZPSetStrValue(12, 'abc') return ZPGetStrValue(12)", "abc"},
    {"ZPSetStrValue(12, true)", "ZPSetStrValueの引数が間違っています。ZPSetStrValue(valuenum,str)"},
    // ---- script control
    // regression: an empty label string was read from its (missing) second byte on
    {"ZPGoto('')", "ZPGotoの引数が間違っています。ZPGoto(labelstr)"},
    {"ZPGosub('')", "ZPGosubの引数が間違っています。ZPGosub(labelstr)"},
    {"ZPExec(string.rep('a', 1501))", "ZPExecに与える文字列が長すぎます。"},
    {"ZPExec('mov %13, 7') return ZPGetIntValue(13)", "7"},
    {"ZPSystemCall({})", "ZPSystemCallの引数が間違っています。ZPSystemCall(str)"},
    // ---- screen and animation
    {"return ZPGetWindowSize()", "640,480"},
    {"ZPInvalidate(0, 0, 10)", "ZPInvalidateの引数が間違っています。ZPInvalidate(lx,uy,rx,dy)"},
    {"ZPLuaAnimationMode(1)", "ZPLuaAnimationModeの引数が間違っています。ZPLuaAnimationMode(boolswitch)"},
    // ---- sprites
    {"ZPSpLoad(1, 'pic.bmp') return ZPSpGetPos(1)", "641,0,255"},
    {"ZPSpLoad(1, 'pic.bmp') return ZPSpGetInfo(1)", "4,2,1"},
    {"ZPSpLoad(1, 'pic.bmp') ZPSpMove(1, 5, 6, 300) return ZPSpGetPos(1)", "5,6,255"},
    {"ZPSpLoad(1, 'pic.bmp') ZPSpClear(1) return ZPSpGetPos(1)",
     "ZPSpGetPosがロードされていないスプライトの情報を得ようとしました。"},
    {"return ZPSpGetInfo(2)", "ZPSpGetInfoがロードされていないスプライトの情報を得ようとしました。"},
    // regression: sprite numbers were used unchecked as table indexes
    {"ZPSpLoad(1000, 'pic.bmp')", "ZPSpLoadのスプライト番号が範囲外です。1000"},
    {"ZPSp2Move(256, 0, 0, 0, 0, 0, 0, 0)", "ZPSp2Moveのスプライト番号が範囲外です。256"},
    {"ZPSpLoad(1, string.rep('a', 256))", "ZPSpLoadのファイル名が長すぎます。"},
    {"ZPSpMove(1, 2, 3)", "ZPSpMoveの引数が間違っています。ZPSpMove(num,lx,ly,alpha)"},
    {"ZPSp2Load(3, 'pic.bmp') return ZPSp2GetPos(3)", "640,0,0,0,0,255,0"},
    {"ZPSp2Load(3, 'pic.bmp') ZPSp2Move(3, 10, 20, 100, 50, -30, 128, 1) return ZPSp2GetPos(3)",
     "10,20,100,50,330,128,1"},
    {"ZPSp2Load(3, 'pic.bmp') ZPSp2Move(3, 0, 0, 0, 0, 725, 0, 0) return (select(5, ZPSp2GetPos(3)))", "5"},
    {"ZPSp2Load(3, 'pic.bmp') ZPSp2Visible(3, false) ZPSp2Clear(3) return ZPSp2GetInfo(3)", "4,2"},
    {"ZPSp2Load(3, 'pic.bmp') ZPSp2Clear(3) return ZPSp2GetInfo(3)",
     "ZPSp2GetInfoがロードされていないスプライトの情報を得ようとしました。"},
    // ---- input and time
    {"return ZPGetSkip()", "0"},
    {"return ZPGetClick()", "false,false,0,false,false"},
    {"return ZPGetKey(true)", "ZPGetKeyの引数が間違っています。ZPGetKey(keycodestr)"},
    {"local t = ZPTimer() ZPSleep(100) return ZPTimer() - t", "100"},
    // regression: a negative time slept for about 49 days
    {"local t = ZPTimer() ZPSleep(-5) return ZPTimer() - t", "0"},
    {"ZPMouseMode(0)", "ZPDMouseModeの引数が間違っています。ZPDMouseMode(mode)"},
    // ---- sound (the game ships the full Ogg library's file)
    {"ZPOggLoad(1, 'none.ogg')", "ZPOggLoadのエラー：ファイル\"none.ogg\"が見つかりません。"},
    {"ZPOggLoad(1, 'tone.wav') ZPOggPlay(1, false) return ZPOggIsPlaying(1)", "true"},
    {"ZPOggLoad(1, 'tone.wav') ZPOggClose(1) return ZPOggIsPlaying(1)", "false"},
    {"ZPOggPlay(200, true)", "ZPOggPlayのチャンネル番号が範囲外です。200"},
    {"ZPOggVolume(1)", "ZPOggVolumeの引数が間違っています。ZPOggClose(num)"},
    {"ZPOggFade(1, 0, -1000, 100)", "ZPOggFadeの引数が間違っています。ZPOggFade(num,startvol,endvol,time,closeflag)"},
    // ---- files and Lua loading
    {"return ZPGetFileInfo('pic.bmp')", "pic.bmp,0,0"},
    {"return select('#', ZPGetFileInfo('none.bmp'))", "0"},
    {"ZL_require('Mod') ZL_require('mod.lua') ZL_require('MOD') return mod_runs", "1"},
    {"ZL_dofile('none.lua') return 'ok'", "ok"},
    {"ZL_dostring('ds = \"\\149\\92\"') return ds", "表"},
    {"ZL_dostring('this is not lua') return 'ignored'", "ignored"},
    {"ZL_bind('nope.dll', 'f', 'g')", "DLL関数のバインドに失敗しました。g <- nope.dll::f"},
    {"ZL_dofile(nil)", "ZL_dofileの引数が間違っています。ZL_dofile(luafilename)"},
    // ---- interpolation
    {"return ZPLinear(0, 5, 0, 5, 3)", "5"},
    {"return ZPLinear(1, 0, 1, 2, 0)", "線形補間に失敗しました。不正な値を指定しています。"},
    {"return ZPLinear(0, 0, 10, 100, 5)", "50"},
    {"ZPDefSpline(0, {0, 1, 2}, {0, 1, 0}) return ZPSpline(0, 1), ZPSpline(0, 0.5)", "1,0.6875"},
    {"ZPDefSpline(0, {0, 1, 2}, {0, 1, 0}) return ZPSpline(0, 2.5)", "ZPSpline：求めたいxが範囲外です。"},
    {"ZPDefSpline(1, {0, 1, 2}, {0, 2}) return ZPSpline(1, 0.5), ZPSpline(1, 1)", "1,2"},
    {"ZPDefSpline(1, {0}, {0})", "ZPDefSpline:スプライン補間には２点以上の点を与えてください。"},
    {"local xs = {} for i = 1, 40 do xs[i] = i - 1 end ZPDefSpline(2, xs, xs) return ZPSpline(2, 31), "
     "select(2, pcall(function() return ZPSpline(2, 32) end))",
     "31,system.lua:3: ZPSpline：求めたいxが範囲外です。"},
    {"ZPDefSpline(3, {0, 2, 1}, {0, 1, 2}) return ZPSpline(3, 0.5)",
     "ZPSpline:xarrayは同じ値を含まない、小さい順にソートされた配列でなければなりません。"},
    {"ZPDefSpline(256, {0, 1}, {0, 1})", "ZPDefSplineの第一引数（スプライン関数番号）は0～255です。"},
    // regression: a spline never defined (or beyond the table) was read as one
    {"return ZPSpline(200, 1)", "ZPSpline:スプライン関数200は定義されていません。"},
    {"return ZPSpline(300, 1)", "ZPSpline:スプライン関数300は定義されていません。"},
    {"ZPDefSpline(0, 1, {})", "ZPDefSplineの引数が間違っています。ZPDefSpline(num,xarray,yarray)"},
};

// One second of silence as a WAV file.
std::string tone_wav() {
  const std::uint32_t samples = 22050, data = samples * 2;
  std::string w = "RIFF";
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
  w += "data";
  u32(data);
  w.append(data, '\0');
  return w;
}

std::string system_lua() {
  // The helpers stand on the first two lines, so a row's own line is 3.
  std::string lua =
      "local function joined(ok, ...) if not ok then return (tostring(...):gsub('^[^:]*:%d+: ', '')) end "
      "local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end return table.concat(t, ',') end\n"
      "local rows = {}\n";
  for (const Row& r : kRows) lua += "rows[#rows + 1] = function() " + std::string(r.lua) + " end\n";
  lua += "function ZPCOM_checks() for i, f in ipairs(rows) do ZPSetStrValue(i, joined(pcall(f))) end end\n";
  return lua;
}

TEST(LuaLibrary, EveryFunctionByArea) {
  std::string lua = system_lua();
  // Every row on line 3: the rows go on that one line.
  std::string one_line;
  for (char c : lua.substr(lua.find("rows[#rows"))) one_line.push_back(c == '\n' ? ' ' : c);
  lua = lua.substr(0, lua.find("rows[#rows")) + one_line + "\n";
  lua_test::LuaGame g("*define\nluasub checks\ngame\n*start\nchecks\nend\n", lua);
  g.dir.write("dll/zpogg2.dll", "");
  g.dir.write("tone.wav", tone_wav());
  g.dir.write("mod.lua", "mod_runs = (mod_runs or 0) + 1\n");
  auto r = g.run();
  ASSERT_EQ(r.status, 0) << r.err;
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    EXPECT_EQ(r.str(static_cast<int>(i + 1)), kRows[i].expected) << kRows[i].lua;
}

}  // namespace
}  // namespace zephel
