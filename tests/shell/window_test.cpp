/*
 * Drives the window from both sides: closing, full screen, the menu bar, the message handling and
 * the dialogs. Whole games run with scripted input, and their exit status, lifecycle log or final
 * engine state is checked. The window procedure tests use a BareEngine instead and hand it single
 * messages. Some of those only post a further message, which has to be taken from the queue, by
 * run_posted or by the test, before its effect can be seen. In pointer input a negative y is the
 * bar above the picture.
 */
#include <gtest/gtest.h>

#include "core/stop.h"
#include "shell_rig.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using shell_test::BareEngine;
using shell_test::ShellGame;
using testkit::run_script;
using K = core::MessageKind;

// Fills in the kind and the position; the other fields keep their defaults, and a test that needs
// a key sets it afterwards.
core::Message message(K kind, int x = 0, int y = 0) {
  core::Message m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  return m;
}

// A typed character carries both its code and its text. The code goes through unsigned char, so a
// byte above 127 does not become negative.
core::Message character(char c) {
  core::Message m = message(K::Char);
  m.key = static_cast<unsigned char>(c);
  m.text = std::string(1, c);
  return m;
}

// Runs what the window posted to itself.
void run_posted(Engine& e) {
  core::Message m;
  while (e.messages.take(m)) shell::window_procedure(e, m);
}

// ---------------------------------------------------------------- closing

TEST(Close, ConfirmationTextsFollowEnglishdialog) {
  struct Case {
    const char* define;
    const char* asked;
  };
  // Each language is asked twice, once answered with Return and once with Escape. The question is
  // looked for in the error output, where a headless run writes its boxes.
  for (const Case& c : {Case{"", "終了確認\n終了しますか？"}, Case{"englishdialog\n", "quit\nquit?"}}) {
    std::string game = std::string("*define\n") + c.define + "game\n*start\nmenu_end\nあ@\nend\n";
    // The menu command posts the close after 50 passes (150 ms).
    auto yes = run_script(game, "wait 200\nkey RETURN\n");
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_NE(yes.err.find(c.asked), std::string::npos) << yes.err;
    EXPECT_TRUE(yes.text.empty());  // closed before the text
    // The box ends when Escape is let go (50 ms); the text is shown after it.
    auto no = run_script(game, "wait 200\nkey ESCAPE\nwait 300\nclick 1 1\n");
    EXPECT_EQ(no.status, 0) << no.err;
    EXPECT_EQ(no.text, std::vector<std::string>{"あ"});
  }
}

TEST(Close, AltF4DuringAWaitAsksAndEndsTheRun) {
  ShellGame g;
  // Alt goes up before Return is pressed, because Alt+Return is the full-screen key.
  g.input = "wait 100\nhold ALT\nkey F4\nrelease ALT\nkey RETURN\n";
  EXPECT_EQ(g.run("*define\ngame\n*start\nあ@\nい@\nend\n"), 0) << g.err();
  EXPECT_EQ(g.count("close"), 1);
  // The script's own `end` is never reached, yet the shutdown step still runs, and just once.
  EXPECT_EQ(g.count("end"), 0);
  EXPECT_EQ(g.count("shutdown"), 1);
}

TEST(Close, UsedUpInputWhileAskingIsTheUsualEnd) {
  // No input is given, so the question stays unanswered and the run ends with status 3, as at any
  // wait whose input is used up.
  auto r = run_script("*define\ngame\n*start\nmenu_end\nend\n");
  EXPECT_EQ(r.status, 3);
}

// ---------------------------------------------------------------- full screen

TEST(FullScreen, AltEnterSwitchesAndSwitchesBack) {
  ShellGame g;
  // Alt stays down over both Returns: the first switches to full screen, the second back.
  g.input = "wait 100\nhold ALT\nkey RETURN\nwait 100\nkey RETURN\nrelease ALT\nwait 100\nclick 1 1\n";
  EXPECT_EQ(g.run("*define\ngame\n*start\nあ@\nend\n"), 0) << g.err();
  std::vector<std::string> switches;
  for (const std::string& s : g.log())
    if (s == "full screen" || s == "window mode") switches.push_back(s);
  EXPECT_EQ(switches, (std::vector<std::string>{"full screen", "window mode"}));
  Engine& e = g.engine();
  EXPECT_FALSE(e.shell.fullscreen);
  EXPECT_FALSE(e.platform.fullscreen());
  EXPECT_TRUE(e.shell.menu.attached);  // the window has its bar again
}

TEST(FullScreen, TheBarComesDownOnlyNearTheTop) {
  BareEngine b;
  Engine& e = *b.e;
  shell::run_menu_command(e, resources::cmd::kFull);
  ASSERT_TRUE(e.shell.fullscreen);
  EXPECT_FALSE(e.shell.menu.attached);
  shell::window_procedure(e, message(K::MouseMove, 100, 10));
  EXPECT_TRUE(e.shell.menu.attached);
  // Over the shown bar the pointer belongs to the bar, not the game.
  platform::Event over;
  over.kind = platform::Event::Kind::MouseDown;
  over.button = platform::Event::kLeft;
  over.x = 5;
  over.y = 5;
  EXPECT_TRUE(shell::filter_bar_event(e, over));
  // Drops what the press on the bar has posted, so that the next step starts with an empty queue.
  e.messages.clear();
  // y 10 brought the bar down, y 30 is far enough below it to take it away again.
  shell::window_procedure(e, message(K::MouseMove, 100, 30));
  EXPECT_FALSE(e.shell.menu.attached);
  // Going back to window mode attaches the bar without any pointer move.
  shell::run_menu_command(e, resources::cmd::kWindow);
  EXPECT_FALSE(e.shell.fullscreen);
  EXPECT_TRUE(e.shell.menu.attached);
}

// ---------------------------------------------------------------- the menu bar

TEST(MenuBar, DeletemenuLeavesTheClientAreaTheScreenSize) {
  ShellGame with_bar, without;
  ASSERT_EQ(with_bar.run("*define\ngame\n*start\nend\n"), 0) << with_bar.err();
  ASSERT_EQ(without.run("*define\ndeletemenu\ngame\n*start\nend\n"), 0) << without.err();
  // The window is the picture plus the attached strip.
  auto client_height = [](Engine& e) {
    return e.shell.screen_height + (e.shell.menu.attached ? e.shell.menu.height : 0);
  };
  // At least one row, not exactly one, since the bar may wrap when its entries need more width.
  // Without the bar the height is exactly the picture's 480.
  EXPECT_GE(client_height(with_bar.engine()), 480 + shell::kMenuRowHeight);
  EXPECT_EQ(client_height(without.engine()), 480);
  EXPECT_TRUE(without.engine().text.font_list.empty());  // no font enumeration either
}

TEST(MenuBar, InsertmenuPutsEachEntryFirst) {
  ShellGame g;
  g.input = "wait 100\nclick 1 1\n";  // the wait runs the check commands `game` posted
  // Traced: 終了 goes in, then 画面 in front of it. The two entries with a 1 go into the 画面 pop-up,
  // 全画面 in front of 窓. 速度 then goes to the front of the bar, which gives 速度, 画面, 終了.
  ASSERT_EQ(g.run("*define\nresetmenu\ninsertmenu \"終了\",END\ninsertmenu \"画面\",sub\n"
                  "insertmenu \"窓\",window,1\ninsertmenu \"全画面\",FULL,1\n"
                  "insertmenu \"速度\",textspeed\ngame\n*start\nあ@\nend\n"),
            0)
      << g.err();
  const resources::Menu& bar = g.engine().shell.menu.bar;
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(testkit::utf8(bar[0].text), "速度");
  EXPECT_EQ(bar[0].command, resources::cmd::kTextSpeed);
  EXPECT_EQ(testkit::utf8(bar[1].text), "画面");
  // The items are read only if this is a pop-up with two entries; otherwise the test stops here.
  ASSERT_TRUE(bar[1].popup);
  ASSERT_EQ(bar[1].items.size(), 2u);
  EXPECT_EQ(bar[1].items[0].command, resources::cmd::kFull);
  EXPECT_EQ(bar[1].items[1].command, resources::cmd::kWindow);
  EXPECT_TRUE(bar[1].items[1].checked);  // game posted the window-mode check
  EXPECT_EQ(testkit::utf8(bar[2].text), "終了");
  EXPECT_TRUE(g.engine().text.slider_menu);
}

TEST(MenuBar, ScriptMenuErrors) {
  struct Case {
    const char* define;
    const char* message;
  };
  // Each case breaks one rule: inserting without resetmenu, naming an unknown command, and calling
  // resetmenu twice. Each ends the run with status 2 and its own message.
  const Case cases[] = {
      {"insertmenu \"a\",END\n", "resetmenuを使わないとメニューをカスタムできません。"},
      {"resetmenu\ninsertmenu \"a\",nothing\n", "メニューカスタマイズ指定が間違っています。"},
      {"resetmenu\nresetmenu\n", "resetmenuは一度だけしか使えません。"},
  };
  for (const Case& c : cases) {
    auto r = run_script(std::string("*define\n") + c.define + "game\n*start\nend\n");
    EXPECT_EQ(r.status, 2) << c.define;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(MenuBar, KillmenuRemovesABarEntry) {
  ShellGame g;
  ASSERT_EQ(g.run("*define\nkillmenu 0\ngame\n*start\nend\n"), 0) << g.err();
  const resources::Menu& bar = g.engine().shell.menu.bar;
  ASSERT_FALSE(bar.empty());
  // Entry 0 was 画面; the next one moves up into its place.
  EXPECT_EQ(testkit::utf8(bar[0].text), "フォント");
}

TEST(MenuBar, ClickingTheBarChoosesFromTheDropDown) {
  // 画面 is the first entry; its first row (y 0..19 under the bar) is full screen.
  ShellGame g;
  // The click at y -10 opens the pop-up, and (20, 10) lies in its first row. The last click, well
  // away from the menu, passes the wait for あ so that the script can end.
  g.input = "wait 100\nclick 5 -10\nwait 50\nmove 20 10\nwait 50\nclick 20 10\nwait 100\nclick 1 100\n";
  ASSERT_EQ(g.run("*define\ngame\n*start\nあ@\nend\n"), 0) << g.err();
  EXPECT_EQ(g.count("full screen"), 1);
  EXPECT_TRUE(g.engine().shell.fullscreen);
  // The check mark follows the mode, as well as the mode itself changing.
  EXPECT_TRUE(resources::find_command(g.engine().shell.menu.bar, resources::cmd::kFull)->checked);
}

TEST(MenuBar, F10OpensTheFirstMenuForTheKeyboard) {
  ShellGame g;
  // F10 opens the pop-up, Down lights its first row and Return chooses it, with no pointer
  // involved until the closing click.
  g.input = "wait 100\nkey F10\nwait 50\nkey DOWN\nkey RETURN\nwait 100\nclick 1 100\n";
  ASSERT_EQ(g.run("*define\ngame\n*start\nあ@\nend\n"), 0) << g.err();
  EXPECT_EQ(g.count("full screen"), 1);  // 画面, its first entry
}

TEST(MenuBar, ANarrowScreenWrapsTheBar) {
  ShellGame g;
  ASSERT_EQ(g.run(";mode320\n*define\ngame\n*start\nend\n"), 0) << g.err();
  // At 320 wide the entries need at least two rows, and the height stays a whole number of rows.
  EXPECT_GE(g.engine().shell.menu.height, 2 * shell::kMenuRowHeight);
  EXPECT_EQ(g.engine().shell.menu.height % shell::kMenuRowHeight, 0);
}

TEST(MenuBar, VersionEntryShowsTheVersionLines) {
  // The Return that answers the box is the box's: it does not pass the
  // game's click wait too (regression: its typed character did).
  auto r = run_script(
      "*define\nversionstr \"版一\",\"版二\"\nresetmenu\ninsertmenu \"版\",VERSION\ngame\n*start\n"
      "あ@\nい@\nend\n",
      "wait 100\nclick 5 -10\nwait 50\nkey RETURN\n");
  // Status 3 shows that the input ran out at the wait after あ. Had the Return counted for the game
  // as well, い would be in the text too.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("バージョン情報\n版一\n版二"), std::string::npos) << r.err;
  EXPECT_EQ(r.text, std::vector<std::string>{"あ"});
}

// ---------------------------------------------------------------- the window procedure

TEST(WindowProcedure, AClickInAutomaticModeOnlyEndsIt) {
  BareEngine b;
  Engine& e = *b.e;
  e.input.auto_mode = true;
  // The first click only switches automatic mode off and is not passed on; the same click again
  // reaches the game with its position.
  shell::window_procedure(e, message(K::LButtonUp, 10, 20));
  EXPECT_FALSE(e.input.auto_mode);
  EXPECT_FALSE(e.input.left_click);
  shell::window_procedure(e, message(K::LButtonUp, 10, 20));
  EXPECT_TRUE(e.input.left_click);
  EXPECT_EQ(e.input.click_x, 10);
  EXPECT_EQ(e.input.click_y, 20);
  EXPECT_TRUE(e.shell.left_press);
}

TEST(WindowProcedure, TypingNTurnsSkipOnUnlessTheTextIsUnread) {
  BareEngine b;
  Engine& e = *b.e;
  shell::window_procedure(e, character('n'));
  // Typing n only posts a command; skip mode changes when that command is run.
  run_posted(e);
  EXPECT_TRUE(e.input.skip_mode);
  // Ending skip mode needs no posted command: the flag is down as soon as the character is
  // handled.
  shell::window_procedure(e, character('x'));  // any character ends it
  EXPECT_FALSE(e.input.skip_mode);
  e.persist.kidoku_mode = true;
  // With read-text tracking on, the flag at the current position decides: 0 refuses skip mode, 1
  // allows it.
  e.persist.kidoku.assign(4, 0);  // position 0 unread
  shell::window_procedure(e, character('n'));
  run_posted(e);
  EXPECT_FALSE(e.input.skip_mode);
  e.persist.kidoku[0] = 1;  // now read
  shell::window_procedure(e, character('n'));
  run_posted(e);
  EXPECT_TRUE(e.input.skip_mode);
}

TEST(WindowProcedure, SpaceAndEnterClickUnlessGetenter) {
  BareEngine b;
  Engine& e = *b.e;
  shell::window_procedure(e, character(' '));
  EXPECT_TRUE(e.input.left_click);
  // Nothing takes the click here, so it is cleared by hand; otherwise the next check would see the
  // old one.
  e.input.left_click = false;
  e.input.buttons.settings.get_enter = true;
  shell::window_procedure(e, character('\r'));
  EXPECT_FALSE(e.input.left_click);
}

TEST(WindowProcedure, TheClickRecorderTakesOneClick) {
  BareEngine b;
  Engine& e = *b.e;
  e.input.recorder_var = 5;
  shell::window_procedure(e, message(K::RButtonUp, 1, 1));
  // A right click is recorded as -1 in the chosen variable. The recorder then sets itself back to
  // -1, meaning no variable, so it takes no second click, and the game still gets this one.
  EXPECT_EQ(e.vars.num[5], -1);
  EXPECT_EQ(e.input.recorder_var, -1);
  EXPECT_TRUE(e.input.right_click);
}

TEST(WindowProcedure, BarPointerEventsNeverReachTheGame) {
  BareEngine b;
  Engine& e = *b.e;
  platform::Event down;
  down.kind = platform::Event::Kind::MouseDown;
  down.button = platform::Event::kLeft;
  down.x = 300;
  down.y = -5;  // over the bar above the picture
  EXPECT_TRUE(shell::filter_bar_event(e, down));
  core::Message m;
  // The press is not lost: it comes back as a command for the bar, in place of a mouse message for
  // the game.
  ASSERT_TRUE(e.messages.take(m));
  EXPECT_EQ(m.kind, K::Command);
  EXPECT_EQ(m.key, shell::syscmd::kBarPress);
  down.y = 5;  // the picture
  EXPECT_FALSE(shell::filter_bar_event(e, down));
}

TEST(WindowProcedure, GetfunctionKeepsF10FromTheMenu) {
  BareEngine b;
  Engine& e = *b.e;
  core::Message f10 = message(K::KeyDown);
  f10.key = platform::vk::kF10;
  e.input.buttons.settings.get_function = true;
  shell::window_procedure(e, f10);
  // With getfunction on, F10 posts nothing for the menu. The same key posts the menu command once
  // the setting is off.
  EXPECT_TRUE(e.messages.empty());
  e.input.buttons.settings.get_function = false;
  shell::window_procedure(e, f10);
  core::Message posted;
  ASSERT_TRUE(e.messages.take(posted));
  EXPECT_EQ(posted.key, shell::syscmd::kKeyMenu);
}

TEST(WindowProcedure, TheTimerComesEveryThirtyMsWhenIdle) {
  BareEngine b;
  Engine& e = *b.e;
  shell::start_timer(e);
  EXPECT_EQ(interaction::pump_one_message(e), interaction::Pump::Idle);
  // 29 ms is one short of the interval, so there is still no message; the next millisecond makes
  // the timer due.
  e.platform.sleep_ms(29, platform::WaitFor::Time);
  EXPECT_EQ(interaction::pump_one_message(e), interaction::Pump::Idle);
  e.platform.sleep_ms(1, platform::WaitFor::Time);
  // Posted when the timer is already due, to see which of the two is taken first.
  e.messages.post(message(K::MouseMove, 3, 4));
  ASSERT_EQ(interaction::pump_one_message(e), interaction::Pump::Took);
  EXPECT_EQ(e.input.last_message.kind, K::MouseMove);  // other messages first
  ASSERT_EQ(interaction::pump_one_message(e), interaction::Pump::Took);
  EXPECT_EQ(e.input.last_message.kind, K::Timer);
  // The timer gives one message for the interval, then waits for the next.
  EXPECT_EQ(interaction::pump_one_message(e), interaction::Pump::Idle);
}

// ---------------------------------------------------------------- dialogs

TEST(Dialogs, VolumeSlidersSetTheAttenuations) {
  ShellGame g;
  // Three Downs move the first slider by one each, to 3. Tab goes to the second, where Page Down
  // moves by 10. Escape closes the box and the values stay; the music slider is not touched and
  // remains 0.
  g.input = "wait 200\nkey DOWN\nkey DOWN\nkey DOWN\nkey TAB\nkey PAGEDOWN\nkey ESCAPE\n";
  ASSERT_EQ(g.run("*define\ngame\n*start\nmenu_dwavvol\nend\n"), 0) << g.err();
  EXPECT_EQ(g.engine().sound.voice_att, 3);
  EXPECT_EQ(g.engine().sound.se_att, 10);
  EXPECT_EQ(g.engine().sound.music_base_att, 0);
}

TEST(Dialogs, AutomaticSpeedIsClampedAndStored) {
  ShellGame g;
  // 5000 is clamped to the dialog's range (up to 2000) before the key moves it.
  g.input = "wait 100\nclick 5 -10\nwait 50\nkey LEFT\nkey RETURN\nwait 100\nclick 1 1\n";
  ASSERT_EQ(g.run("*define\nautomode_time2 100,5000,2000\nresetmenu\ninsertmenu \"速\",AUTOSPEED\n"
                  "game\n*start\nあ@\nend\n"),
            0)
      << g.err();
  // 5000 becomes 2000 when the dialog opens, Left takes one off, and Return stores 1999.
  EXPECT_EQ(g.engine().input.auto_time, 1999);
}

}  // namespace
}  // namespace zephel
