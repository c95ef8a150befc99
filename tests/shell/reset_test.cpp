#include <gtest/gtest.h>

#include "shell_rig.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using shell_test::ShellGame;
using testkit::run_script;

TEST(Reset, KeepsGlobalsAndClearsLocals) {
  // First pass sets both kinds and resets; the second pass stops at the
  // wait when the input is used up, so the dump shows what the reset left.
  auto r = run_script(
      "*define\ngame\n*start\nあ@\nmov %0,5\nmov %300,7\nreset\n", "wait 200\nclick 1 1\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.num(300), 7);
  EXPECT_EQ(r.num(0), 0);
  EXPECT_EQ(r.text.size(), 2u);
}

TEST(Reset, DefineresetLoadsTheScriptAgainAndRunsTheDefineBlock) {
  ShellGame g;
  g.input = "wait 200\nclick 1 1\n";
  EXPECT_EQ(g.run("*define\ngame\n*start\nmov %1,%1+1\nあ@\ndefinereset\n"), 3) << g.err();
  EXPECT_EQ(g.count("script"), 2);
  EXPECT_EQ(g.count("define"), 2);
  EXPECT_EQ(g.count("definereset"), 1);
  // The first start and the new one read the globals the same way.
  EXPECT_EQ(g.count("globals"), 2);
  // The reload cleared the local variable: the second pass counts from 0.
  EXPECT_EQ(g.engine().vars.num[1], 1);
}

TEST(Reset, DefineresetClearsTheGlobalsAsAFreshStartDoes) {
  // The first pass sets locals and globals on both sides of a moved
  // boundary, then loads again; the second pass stops at its wait, so the
  // dump shows what the new start left: nothing, as without a global save.
  auto r = run_script(
      ";value100\n*define\ngame\n*start\nあ@\n"
      "mov %50,1\nmov %150,2\nmov %4095,3\nmov $50,\"a\"\nmov $150,\"b\"\ndefinereset\n",
      "wait 200\nclick 1 1\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.text.size(), 2u);
  EXPECT_TRUE(r.vars.empty()) << r.vars.size() << " variables kept, %150=" << r.num(150);
}

TEST(Reset, DefineresetGivesTheDefineSettingsTheirDefaultsBeforeTheNewDefineBlock) {
  // The script is edited while the game runs (the first frame shown), as a
  // developer does before asking for a reload: the new define block leaves
  // out the settings the old one gave.
  ShellGame g;
  g.input = "wait 200\n";
  bool edited = false;
  g.prepare = [&](Engine& e) {
    e.graphics.screen.frame_observer = [&](const graphics::DibSurface&, std::uint32_t) {
      if (!edited) g.dir.script("*define\ngame\n*start\nあ@\n");
      edited = true;
    };
  };
  EXPECT_EQ(g.run(";value500\n*define\njpegmode\nmode_saya\nmaxkaisoupage 3\ndllfont \"f.dll\"\n"
                  "game\n*start\ndefinereset\n"),
            3)
      << g.err();
  ASSERT_EQ(g.count("definereset"), 1);
  const Engine& e = g.engine();
  EXPECT_FALSE(e.graphics.jpeg_mode);
  EXPECT_FALSE(e.graphics.mode_saya);
  EXPECT_EQ(e.text.log_page_limit, 16);
  EXPECT_FALSE(e.text.font_dll);
  EXPECT_EQ(e.text.font_dll_name, "");
  EXPECT_EQ(e.vars.global_boundary, 200);  // the new script has no header
}

TEST(Reset, DefineresetInALoopEndsAtTheTimeLimit) {
  for (const char* script : {"*define\ndefinereset\n", "*define\ngame\n*start\ndefinereset\n"}) {
    auto r = run_script(script, "", {"--max-ms", "3000"});
    EXPECT_EQ(r.status, 4) << script << r.err;
  }
}

TEST(Reset, MenuResetAsksAndStartsAgain) {
  // A script menu with one entry, RESET, at the bar's left end.
  const char* game =
      "*define\nresetmenu\ninsertmenu \"リセット\",RESET\ngame\n*start\nあ@\nい@\nend\n";
  auto yes = run_script(game, "wait 200\nclick 5 -10\nwait 50\nkey RETURN\nwait 200\nclick 1 1\n");
  EXPECT_EQ(yes.status, 3) << yes.err;
  EXPECT_NE(yes.err.find("リセット確認\nリセットしますか？"), std::string::npos) << yes.err;
  EXPECT_EQ(yes.text, (std::vector<std::string>{"あ", "あ", "い"}));
  auto no = run_script(game, "wait 200\nclick 5 -10\nwait 50\nkey ESCAPE\nwait 200\nclick 1 1\n");
  EXPECT_EQ(no.status, 3) << no.err;
  EXPECT_EQ(no.text, (std::vector<std::string>{"あ", "い"}));
}

TEST(Reset, EnglishdialogChangesTheResetQuestion) {
  auto r = run_script(
      "*define\nenglishdialog\nresetmenu\ninsertmenu \"reset\",RESET\ngame\n*start\nあ@\nend\n",
      "wait 200\nclick 5 -10\nwait 50\nkey ESCAPE\nwait 200\nclick 1 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("reset\nreturn to main menu?"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
