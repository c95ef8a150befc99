// exec_dll and the exported functions, driven by the example script plug-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "plugin_rig.h"

namespace zephel::plugin_test {
namespace {

// Counts occurrences of `what`. The search goes on one byte after each hit, so overlapping ones
// count too: "aa" is found twice in "aaa".
std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// One call of the example plug-in: the text after the slash, then the number and the string that
// getret should deliver.
struct ResultCase {
  const char* params;
  std::int32_t value;
  const char* text;
};

// One row a behaviour of an export; getret reads what the plug-in stored.
const ResultCase kResults[] = {
    {"size", 3200240, "320x240"},
    {"sprite 1", 3, "10,4,3"},          // cell width of the three-cell sprite, its height, cells
    {"sprite 2", 1, "0,0,1"},           // an empty sprite: no picture, one cell
    {"alloc pic.bmp", 0, "4,2,0,1122867"},  // 4 x 2, no colour table, first pixel 0x112233
    {"key a", 0, ""},                   // no key is held
    {"mouse", 0, "0,0"},                // the headless pointer rests at the origin, in front
    {"bad", 1, ""},                     // bad numbers and null pointers are ignored
    {"events", 0, ""},                  // three passes of the window loop, no quit
};

// The plug-in packs two sizes into one number as width * 10000 + height, so 320 x 240 reads
// 3200240.
TEST(ExecDll, ExportsReportThroughTheResultValues) {
  for (const ResultCase& c : kResults) {
    // A new folder and a new engine for each row keep results and sprites of one case out of the
    // next.
    testkit::TempDir d;
    install(d, "zprexample");
    d.write("pic.bmp", solid_bmp(4, 2, 0x112233));
    d.write("cells.bmp", cells_bmp(10, 4, {0xFF0000, 0x00FF00, 0x0000FF}));
    // %1 starts at -5, a value no row expects, so a getret that stored nothing cannot pass for a
    // result of 0. Sprite 1 is loaded in every row and sprite 2 in none, which is what the two
    // sprite rows rely on.
    write_game(d, "", std::string("lsp 1,\":c/3,0,3;cells.bmp\",0,0\nmov %1,-5\nexec_dll \"zprexample.dll/") +
                          c.params + "\"\ngetret %1\ngetret $1");
    GameRun r = run_game(d, true);
    // The variables are worth comparing only after a run that ended normally, so a bad status
    // stops the test here.
    ASSERT_EQ(r.status, 0) << c.params << "\n" << r.err;
    EXPECT_EQ(r.num(1), c.value) << c.params;
    EXPECT_EQ(r.str(1), c.text) << c.params;
  }
}

TEST(ExecDll, NoSlashPassesAnEmptyParameterAndTheTextResultIsAlwaysEnded) {
  testkit::TempDir d;
  install(d, "zprexample");
  // $1 is filled beforehand to show that getret really replaces it, even when the plug-in left an
  // empty result.
  write_game(d, "", "mov $1,\"kept\"\nexec_dll \"zprexample.dll\"\ngetret $1\nexec_dll \"zprexample.dll/long\"\ngetret $2");
  GameRun r = run_game(d, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.str(1), "");                       // the empty parameter matched no word: result untouched
  EXPECT_EQ(r.str(2), std::string(255, 'x'));    // 256 bytes written, no NUL: cut at 255
}

TEST(ExecDll, FillDrawsOnTheDisplayAndTheRepaintShowsIt) {
  testkit::TempDir d;
  install(d, "zprexample");
  write_game(d, "", "exec_dll \"zprexample.dll/fill 10 20 30\"");
  GameRun r = run_game(d, true);
  ASSERT_EQ(r.status, 0) << r.err;
  // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. The two opposite corners show that the fill covered the
  // whole window.
  EXPECT_EQ(r.window(0, 0), 0x0A141Eu);
  EXPECT_EQ(r.window(319, 239), 0x0A141Eu);
}

TEST(ExecDll, DrawSpClampsTheCellAndStoresIt) {
  testkit::TempDir d;
  install(d, "zprexample");
  d.write("cells.bmp", cells_bmp(10, 4, {0xFF0000, 0x00FF00, 0x0000FF}));
  // The sprite has cells 0 to 2, so 99 has to become 2, the blue one, drawn with its top left
  // corner at (50, 60).
  write_game(d, "", "lsp 1,\":c/3,0,3;cells.bmp\",0,0\nexec_dll \"zprexample.dll/drawsp 1 99 50 60\"");
  GameRun r = run_game(d, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.window(50, 60), 0x0000FFu);  // cell 2
  // The clamped number must also be kept in the sprite, not just used for this one drawing.
  EXPECT_EQ(r.engine->graphics.sprites.plain[1].image.current_cell, 2);
}

TEST(ExecDll, ExecWordRunsCommandsNestedAndRefusesOverLongText) {
  testkit::TempDir d;
  install(d, "zprexample");
  // The command the plug-in passes on is "mov %7," and 1600 digits, 1607 bytes in all and so over
  // the limit of 1535.
  std::string long_command = "exec mov %7," + std::string(1600, '1');
  // The third line nests: the script calls the plug-in, which runs exec_dll, which enters the
  // plug-in again for the second mov. The inner call travels in $9 because its quotes could not
  // stand inside the quoted parameter.
  write_game(d, "", "exec_dll \"zprexample.dll/exec mov %5,42\"\n"
                    "mov $9,\"zprexample.dll/exec mov %6,7\"\n"
                    "exec_dll \"zprexample.dll/exec exec_dll $9\"\n"
                    "exec_dll \"zprexample.dll/" + long_command + "\"");
  GameRun r = run_game(d, true);
  // Refusing the long command is a message and not an error: the run still ends with 0, and %7
  // keeps its 0.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(5), 42);
  EXPECT_EQ(r.num(6), 7);
  EXPECT_EQ(r.num(7), 0);
  EXPECT_NE(r.err.find("ZprExecWord: a command longer than 1535 bytes was not run"), std::string::npos) << r.err;
}

TEST(ExecDll, ASystemCallErrorEndsTheRunAfterThePluginReturns) {
  testkit::TempDir d;
  install(d, "zprexample");
  // The assignment after the call is a marker: %3 stays 0 because the run stops before the next
  // command.
  write_game(d, "", "exec_dll \"zprexample.dll/system nonsense\"\nmov %3,1");
  GameRun r = run_game(d, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("システムコールの文字列が不正です。"), std::string::npos) << r.err;
  EXPECT_EQ(r.num(3), 0);
}

TEST(ExecDll, AMissingDllIsReportedAndLoadedOnce) {
  testkit::TempDir d;
  write_game(d, "", "exec_dll \"absent.dll/x\"");
  GameRun r = run_game(d, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exec_dllへのDLL指定が不正です"), std::string::npos) << r.err;
  // With plug-ins allowed, a failed load still leaves an entry in the list, one whose library is
  // empty. Without the flag the list gets no entry at all.
  ASSERT_EQ(r.engine->plugin.dlls.size(), 1u);
  EXPECT_FALSE(r.engine->plugin.dlls[0].library);
}

TEST(ExecDll, TooLongNamesAreRefused) {
  testkit::TempDir d;
  // The 300 letters all stand before the slash, so they count as the name. The message differs
  // from the one for a missing file, which shows that the length is what was refused.
  write_game(d, "", "exec_dll \"" + std::string(300, 'a') + "/x\"");
  GameRun r = run_game(d, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("DLL名が長すぎます"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------- where plug-ins come from

TEST(PluginLookup, WithoutTheFlagNothingLoadsAndThePlayerIsToldOnce) {
  testkit::TempDir d;
  install(d, "zprexample");
  install(d, "zprboxfont");
  // The same font plug-in is asked for twice, so a count of 1 shows that the notice is given once
  // for a name. The dllfont lines do not end the run: the error comes from exec_dll, which is
  // reached after them.
  write_game(d, "dllfont \"zprboxfont.dll\"\ndllfont \"zprboxfont.dll\"", "exec_dll \"zprexample.dll/size\"");
  GameRun r = run_game(d, false);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exec_dllへのDLL指定が不正です"), std::string::npos) << r.err;
  EXPECT_EQ(count(r.err, "the game wanted the plug-in zprboxfont.dll"), 1u) << r.err;
  EXPECT_EQ(count(r.err, "the game wanted the plug-in zprexample.dll"), 1u) << r.err;
  EXPECT_TRUE(r.engine->plugin.dlls.empty());
}

TEST(PluginLookup, ALinkLeadingOutOfTheGameFolderIsRefused) {
  testkit::TempDir outside, d;
  install(outside, "zprexample");
  // The link has the right name and leads to a working plug-in, so its target outside the folder
  // is the only reason left to refuse it.
  std::filesystem::create_symlink(outside.file("zprexample.so"), d.file("zprexample.so"));
  write_game(d, "", "exec_dll \"zprexample.dll/size\"");
  GameRun r = run_game(d, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exec_dllへのDLL指定が不正です"), std::string::npos) << r.err;
}

TEST(PluginLookup, ADllNameHoldingALinuxLibraryLoadsAndOtherFilesDoNot) {
  testkit::TempDir d;
  // The file is stored under another mix of capitals than the script uses, so the lookup has to
  // ignore case, and it has to accept a Linux library under the .dll name itself.
  install(d, "zprexample", "ZprExample.DLL");
  d.write("windows.dll", "MZ\x90\x00 not a Linux library");
  write_game(d, "", "exec_dll \"zprexample.dll/size\"\ngetret %1\nexec_dll \"windows.dll\"");
  GameRun r = run_game(d, true);
  // The first call's result survives although the run fails later, at the second call.
  EXPECT_EQ(r.num(1), 3200240);
  EXPECT_EQ(r.status, 2);  // the second is not a library that can be loaded
  EXPECT_NE(r.err.find("exec_dllへのDLL指定が不正です"), std::string::npos) << r.err;
}

TEST(PluginLookup, APathOutsideTheGameFolderIsNeverLoaded) {
  testkit::TempDir d;
  // Dropping the three characters of ".so" and adding ".dll" names a neighbour of the real example
  // library by its full path, so there is a loadable file the lookup could wrongly reach.
  write_game(d, "", "exec_dll \"" + example_path("zprexample").substr(0, example_path("zprexample").size() - 3) +
                        ".dll/size\"");
  GameRun r = run_game(d, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exec_dllへのDLL指定が不正です"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel::plugin_test

namespace zephel::plugin_test {
namespace {

// The real engine: its executable exports the plug-in interface.
TEST(ExecDllEndToEnd, TheEngineServesTheExampleOnlyWithTheFlag) {
  // Unlike the tests above, which run the engine inside the test process, this one starts the
  // program itself. Both runs use the same folder, so the flag is the only difference between
  // them.
  testkit::TempDir d;
  install(d, "zprexample");
  d.script(";mode320\n*define\ngame\n*start\nexec_dll \"zprexample.dll/size\"\ngetret %1\ngetret $2\n"
           "exec_dll \"zprexample.dll/exec mov %3,9\"\nend\n");
  testkit::RunResult allowed = testkit::run_zephel(d, std::string_view{}, std::vector<std::string>{"--allow-plugins"});
  ASSERT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_EQ(allowed.num(1), 3200240);
  EXPECT_EQ(allowed.str(2), "320x240");
  EXPECT_EQ(allowed.num(3), 9);

  testkit::RunResult refused = testkit::run_zephel(d);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("the game wanted the plug-in zprexample.dll"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("exec_dllへのDLL指定が不正です"), std::string::npos) << refused.err;
  // The refused call ends the run before getret, so %1 is still 0.
  EXPECT_EQ(refused.num(1), 0);
}

}  // namespace
}  // namespace zephel::plugin_test
