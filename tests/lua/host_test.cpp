// The Lua host end to end: commands bound with luasub, callbacks at their
// moments, errors inside protected calls, and engine reports raised while
// Lua code is on the stack.
#include <gtest/gtest.h>

#include <memory>

#include "core/engine.h"
#include "core/stop.h"
#include "lua_game.h"

namespace zephel {
namespace {

using lua_test::LuaGame;

// The log every test's Lua code writes to $1.
constexpr const char kLog[] =
    "log = ''\n"
    "function add(s) log = log .. s .. ';' ZPSetStrValue(1, log) end\n";

TEST(LuaHost, LuasubReadsEveryArgumentKind) {
  LuaGame g("*define\nluasub mycmd\ngame\n*start\nmycmd 5+1, \"a\" + \"b\", %3, $4, Word, *lbl\n"
            "mycmd 1, \"\", %0, $0, w, *lbl, 9\nend\n*lbl\nend\n",
            std::string(kLog) +
                "function ZPCOM_mycmd()\n"
                "  local t = {ZPPopInt()} ZPPopComma() t[2] = ZPPopStr() ZPPopComma()\n"
                "  t[3] = ZPPopIntRef() ZPPopComma() t[4] = ZPPopStrRef() ZPPopComma()\n"
                "  t[5] = ZPPopID() ZPPopComma() t[6] = ZPPopLabel()\n"
                "  t[7] = tostring(ZPCheckComma()) if ZPCheckComma() then ZPPopComma() t[8] = ZPPopInt() end\n"
                "  add(table.concat(t, ','))\n"
                "end\n");
  auto r = g.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "6,ab,3,4,word,lbl,false;1,,0,0,w,lbl,true,9;");
}

// A cursor moved from Lua takes effect when the command returns.
TEST(LuaHost, JumpsAndSubroutinesFromLua) {
  LuaGame g("*define\nluasub go\nluasub back\nluasub jump\ngame\n*start\n"
            "go\nmov %21,%20\njump\nmov %22,1\n*there\nback\nend\n*sub\nmov %20,5\nback\n",
            "function ZPCOM_go() ZPGosub('*sub') end\n"
            "function ZPCOM_back() ZPReturn() end\n"
            "function ZPCOM_jump() ZPGoto('*there') end\n");
  auto r = g.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.num(21), 5);
  EXPECT_EQ(r.num(22), 0);
  // The last `back` finds the stack empty.
  EXPECT_NE(r.err.find("スタックエラー\nreturnとgosub文が正しく対応していません。"), std::string::npos) << r.err;
}

TEST(LuaHost, CallbacksRunAtTheirMomentsWithTheirArguments) {
  struct Case {
    const char* name;
    const char* define;  // the luacall lines
    const char* game;    // after *start
    const char* expected;
  } cases[] = {
      {"reset", "luacall reset\n", "end\n", "reset;"},
      {"text", "luacall text\n", "mov %2,2\nこんにちは%2\nend\n", "text:こんにちは２;"},
      {"text0", "luacall text0\n", "mov %2,2\nこんにちは%2\nend\n", "text0:こんにちは%2;"},
      {"tag", "luacall tag\n", "[名前]こんにちは\\\nend\n", "tag:名前;"},
      // The close callback answers with a boolean: nothing or a number keeps
      // the window open, true closes it.
      {"close", "luacall close\nluasub closeme\n", "closeme\ncloseme\ncloseme\nmov %5,1\nend\n",
       "close;close;close;"},
      {"animation", "luacall reset\nluacall animation\n", "wait 50\nend\n", "reset;anim;"},
      {"end", "luacall end\n", "end\n", "end;"},
      {"transition", "luacall transition\n", "end\n", ""},
  };
  const std::string lua = std::string(kLog) +
                          "function ZPCALL_reset() add('reset') if anim_wanted then ZPLuaAnimationMode(true) end end\n"
                          "function ZPCALL_text(t) add('text:' .. t) end\n"
                          "function ZPCALL_text0(t) add('text0:' .. t) end\n"
                          "function ZPCALL_tag(t) add('tag:' .. t) end\n"
                          "closes = 0\n"
                          "function ZPCALL_close() add('close') closes = closes + 1\n"
                          "  if closes == 1 then return end if closes == 2 then return 1 end return true end\n"
                          "function ZPCALL_animation() if not seen then add('anim') seen = true end return true end\n"
                          "function ZPCALL_end() add('end') end\n"
                          "function ZPCOM_closeme() ZPSystemCall('close') ZPDoEvents() end\n"
                          "function ZPCALL_transition() add('transition') end\n";
  for (const Case& c : cases) {
    std::string flags = std::string(c.name) == "animation" ? "anim_wanted = true\n" : "";
    LuaGame g(std::string("*define\n") + c.define + "game\n*start\n" + c.game, flags + lua);
    auto r = g.run("", {"--auto-click", "10"});
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_EQ(r.str(1), c.expected) << c.name;
    EXPECT_EQ(r.num(5), 0) << c.name << ": the window closed on the third close";
  }
}

TEST(LuaHost, SlotCallbacksGetTheSlotNumber) {
  // The save files call these after a save and a load.
  testkit::TempDir dir;
  dir.script("*define\nluacall save\nluacall load\nluacall savepoint\ngame\n*start\nend\n");
  dir.write("system.lua",
            std::string(kLog) + "function ZPCALL_save(n) add('save' .. n) end\n"
                                "function ZPCALL_load(n) add('load' .. n) end\n"
                                "function ZPCALL_savepoint(...) add('savepoint' .. select('#', ...)) end\n");
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  std::string error;
  auto platform = platform::make_headless({}, error);
  Engine e(*platform, o);
  lua::detect_library(e);
  lua::reset(e);  // system.lua
  e.lua.callbacks = {{":save", "ZPCALL_save"}, {":load", "ZPCALL_load"}, {":savepoint", "ZPCALL_savepoint"}};
  lua::call_slot_callback(e, ":save", 3);
  lua::call_slot_callback(e, ":load", 12);
  lua::call_callback(e, ":savepoint");
  EXPECT_EQ(e.vars.str[1], "save3;load12;savepoint0;");
}

TEST(LuaHost, BindingTwiceAndUnknownCallbacksAreReported) {
  struct Case {
    const char* define;
    const char* message;
  } cases[] = {
      {"luasub main\nluasub main\n", "luasubの二重登録です。main"},
      {"luacall save\nluacall save\n", "luacallの二重登録です。:save"},
      {"luasub _x\n", "luasubサブルーチンの一文字目に_は使えません。"},
      {"luacall nothing\n", "定義されていないコールバック関数を登録しようとしました。"},
  };
  for (const Case& c : cases) {
    LuaGame g(std::string("*define\n") + c.define + "game\n*start\nend\n", "");
    auto r = g.run();
    EXPECT_EQ(r.status, 2) << c.define;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.define << r.err;
  }
}

// regression: the command table outlived definereset, so a define block
// that ran again met its own luasub as a duplicate.
TEST(LuaHost, DefineresetBindsTheCommandsAgain) {
  LuaGame g("*define\nluasub step\nluacall reset\ngame\n*start\nstep\n",
            std::string(kLog) +
                "count = 0\n"
                "function ZPCALL_reset() add('reset') end\n"
                "function ZPCOM_step() count = count + 1 add('step' .. count)\n"
                "  if count == 1 then ZPExec('definereset') else ZPExec('end') end end\n");
  auto r = g.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "reset;step1;reset;step2;");
}

TEST(LuaHost, SystemLuaKeepsShiftJisBackslashesInStrings) {
  // 表 ends in 0x5C: unprepared, it would escape the closing quote.
  LuaGame g("*define\ngame\n*start\nend\n",
            "ZPSetStrValue(2, \"表\")\r\n-- 表 outside a string\r\nZPSetStrValue(3, 'ok')\r\n");
  auto r = g.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(2), "表");
  EXPECT_EQ(r.str(3), "ok");
}

TEST(LuaHost, LuaErrorsGiveTheMessageWithLuasText) {
  struct Case {
    const char* name;
    const char* script;  // after *start
    const char* lua;
    const char* message;
  } cases[] = {
      {"text callback", "こんにちは\nend\n", "function ZPCALL_text() error('boom') end\n",
       "textのコールバックでエラーが発生しました。\nsystem.lua:1: boom"},
      {"usage error", "こんにちは\nend\n", "function ZPCALL_text()\n ZPSpMove(1)\nend\n",
       "textのコールバックでエラーが発生しました。\nsystem.lua:2: ZPSpMoveの引数が間違っています。"},
      {"luastr", "luastr nonsense\nend\n", "", "luastrが呼び出したLuaスクリプト内でエラーが発生しました。\n[string "},
      {"animation unbound", "wait 100\nend\n", "ZPLuaAnimationMode(true)\n", "luacall animationを実行していません。"},
  };
  for (const Case& c : cases) {
    LuaGame g(std::string("*define\nluacall text\ngame\n*start\n") + c.script, c.lua);
    auto r = g.run();
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
  }
}

TEST(LuaHost, AFailingLuaCommandOrSystemLuaShowsOnlyLuasText) {
  LuaGame missing("*define\nluasub gone\ngame\n*start\ngone\nend\n", "");
  auto r = missing.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("attempt to call a nil value"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("line:"), std::string::npos) << r.err;

  LuaGame broken("*define\ngame\n*start\nend\n", "x = = 1\n");
  r = broken.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("system.lua:1:"), std::string::npos) << r.err;
}

// An engine report raised under Lua frames ends the run as any report does:
// a Lua pcall around it does not keep the game going, and the shutdown runs.
TEST(LuaHost, AnEngineReportUnderLuaEndsTheRun) {
  LuaGame g("*define\nluasub go\nluacall end\ngame\n*start\ngo\nmov %7,1\nend\n",
            "function ZPCALL_end() ZPSetIntValue(8, 1) end\n"
            "function ZPCOM_go() local ok = pcall(ZPExec, 'xyz 1') ZPSetIntValue(6, 1) end\n");
  auto r = g.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("不正な命令\"xyz\"です。\n\nZPExec呼び出し:xyz 1"), std::string::npos) << r.err;
  EXPECT_EQ(r.num(6), 0) << "Lua code ran on after the report";
  EXPECT_EQ(r.num(7), 0);
  EXPECT_EQ(r.num(8), 1) << "the shutdown's :end callback";
}

// The direct drawing functions are registered by the host: their engine
// reports (a missing texture file) end the run even inside a pcall.
TEST(LuaHost, DirectDrawingReportsUnderLuaEndTheRun) {
  LuaGame g("*define\nluasub go\ngame\n*start\ngo\nmov %7,1\nend\n",
            "function ZPCOM_go() ZPSetIntValue(5, type(ZPDFill) == 'function' and 1 or 0)\n"
            "  pcall(ZPDLoad, 0, 'missing.png') ZPSetIntValue(6, 1) end\n");
  auto r = g.run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("テクスチャに読み込もうとしたファイル\"missing.png\"がありません。"), std::string::npos) << r.err;
  EXPECT_EQ(r.num(6), 0) << "Lua code ran on after the report";
  EXPECT_EQ(r.num(7), 0);
}

// Lua code is work: a loop that never waits still meets the run's time
// limit, also inside a pcall of its own.
TEST(LuaHost, ALuaLoopThatNeverWaitsReachesTheTimeLimit) {
  for (const char* body : {"while true do end", "while true do pcall(function() while true do end end) end"}) {
    LuaGame g("*define\nluasub spin\ngame\n*start\nspin\nend\n",
              std::string("function ZPCOM_spin() ") + body + " end\n");
    auto r = g.run("", {"--max-ms", "1000"});
    EXPECT_EQ(r.status, 4) << body << r.err;
  }
}

// The same in process, nested three deep (a command, a wait run by ZPExec,
// the animation callback of that wait): the engine unwinds to its entry point, and
// under the sanitizers nothing leaks.
TEST(LuaHost, AnEngineReportNestedInCallbacksUnwindsInProcess) {
  testkit::TempDir dir;
  dir.script("*define\nluasub go\nluacall animation\ngame\n*start\ngo\nend\n");
  dir.write("system.lua",
            "function ZPCALL_animation() local big = string.rep('x', 100000) ZPGetStrValue(5000) end\n"
            "function ZPCOM_go() ZPLuaAnimationMode(true) pcall(ZPExec, 'wait 100') end\n");
  core::Options o;
  o.game_dir = dir.path();
  o.headless = true;
  std::string error;
  auto platform = platform::make_headless({}, error);
  ASSERT_TRUE(platform) << error;
  auto e = std::make_unique<Engine>(*platform, o);
  testing::internal::CaptureStderr();
  int status = shell::run_engine(*e);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, core::kExitScriptError);
  EXPECT_NE(err.find("文字列変数番号が範囲外です。"), std::string::npos) << err;
  EXPECT_EQ(e->lua.depth, 0);
  EXPECT_FALSE(e->lua.pending_stop);
  e.reset();
}

// A game that is only system.lua: the built-in script runs ZPCOM_main,
// which shows text, offers a choice, and moves a sprite from the animation
// step while it waits.
TEST(LuaHost, AGameWrittenInLuaRunsToTheEnd) {
  LuaGame g("",
            "-- value300\n"
            "ZPExec('luacall animation')  -- system.lua runs before the define phase ends\n"
            "steps = 0\n"
            "function ZPCALL_animation() local x, y, a = ZPSpGetPos(0) ZPSpMove(0, x + 1, y, a)\n"
            "  steps = steps + 1 return true end\n"
            "function ZPCOM_main()\n"
            "  ZPExec('mov $2, \"title\"')\n"
            "  ZPExec('selnum %3, \"one\", \"two\"')\n"
            "  ZPSpLoad(0, 'pic.bmp') ZPSpMove(0, 10, 20, 255)\n"
            "  ZPLuaAnimationInterval(10) ZPLuaAnimationMode(true)\n"
            "  ZPExec('wait 100')\n"
            "  ZPLuaAnimationMode(false)\n"
            "  ZPSetIntValue(1, (ZPSpGetPos(0)))\n"
            "  ZPSetIntValue(2, steps)\n"
            "  ZPExec('end')\n"
            "end\n");
  auto r = g.run("wait 1000\nclick 30 57\n");  // the second choice
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(2), "title");
  EXPECT_EQ(r.num(3), 1);
  EXPECT_GT(r.num(2), 5);
  EXPECT_EQ(r.num(1), 10 + r.num(2));
}

}  // namespace
}  // namespace zephel
