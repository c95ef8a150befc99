// The --input file of a headless run: one event a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using Kind = platform::Event::Kind;

// One parsed event, written compactly: "KIND a b @due".
std::string describe(const platform::ScriptedEvent& s) {
  const platform::Event& e = s.event;
  std::string out;
  // Buttons print as numbers: 1 is left, 2 middle and 3 right, as the mousedown and mouseup cases
  // below show.
  switch (e.kind) {
    case Kind::MouseDown: out = "down" + std::to_string(e.button); break;
    case Kind::MouseUp: out = "up" + std::to_string(e.button); break;
    case Kind::MouseMove: out = "move"; break;
    case Kind::Wheel: out = "wheel " + std::to_string(e.wheel); break;
    case Kind::KeyDown: out = "keydown " + std::to_string(e.key); break;
    case Kind::KeyUp: out = "keyup " + std::to_string(e.key); break;
    case Kind::Text: out = "text '" + e.text + "'"; break;
    case Kind::Drop: out = "drop '" + e.text + "'"; break;
    case Kind::Close: out = "close"; break;
    default: out = "other"; break;
  }
  if (e.kind == Kind::MouseDown || e.kind == Kind::MouseUp || e.kind == Kind::MouseMove) {
    // A click without coordinates has no position at parse time; it takes the pointer's place when
    // it is delivered, so x and y would say nothing here.
    if (s.uses_pointer) out += " here";
    else out += " " + std::to_string(e.x) + "," + std::to_string(e.y);
  }
  return out + " @" + std::to_string(s.due_ms);
}

struct ParseCase {
  const char* text;
  std::vector<std::string> events;
};

TEST(InputScript, EveryEventKind) {
  // Only `wait` moves the script's clock; a key's hold time does not. In the long case, A goes
  // down at 0 and B at 10 for 100 ms, so B's release falls at 110, the time of the last move.
  // Events are listed by due time, and those due together keep script order, which puts that
  // release before the move.
  const ParseCase cases[] = {
      {"click 10 20", {"move 10,20 @0", "down1 10,20 @0", "up1 10,20 @0"}},
      {"rclick", {"down3 here @0", "up3 here @0"}},
      {"rclick 5 6", {"move 5,6 @0", "down3 5,6 @0", "up3 5,6 @0"}},
      {"mclick", {"down2 here @0", "up2 here @0"}},
      {"mclick -1 7", {"move -1,7 @0", "down2 -1,7 @0", "up2 -1,7 @0"}},
      {"move 3 4", {"move 3,4 @0"}},
      {"wheel -2", {"wheel -2 @0"}},
      // A key press lasts 50 ms unless it says how long; the character a
      // key types is added by the platform when the key goes down.
      {"key RETURN", {"keydown 13 @0", "keyup 13 @50"}},
      {"key A", {"keydown 65 @0", "keyup 65 @50"}},
      {"key 7 200", {"keydown 55 @0", "keyup 55 @200"}},
      {"key SPACE 0", {"keydown 32 @0", "keyup 32 @0"}},
      {"key F12", {"keydown 123 @0", "keyup 123 @50"}},
      {"key A\nwait 10\nclick 1 2\nkey B 100\nwait 100\nmove 3 4",
       {"keydown 65 @0", "move 1,2 @10", "down1 1,2 @10", "up1 1,2 @10", "keydown 66 @10",
        "keyup 65 @50", "keyup 66 @110", "move 3,4 @110"}},
      {"hold CTRL", {"keydown 17 @0"}},
      {"release SHIFT", {"keyup 16 @0"}},
      {"type 日本語 and more", {"text '日本語 and more' @0"}},
      {"drop  /games/my game/  \nwait 5\ndrop x#y", {"drop '/games/my game/' @0", "drop 'x' @5"}},
      {"wait 100\nclick 1 2\nwait 50\nwait 0\nkey ESCAPE",
       {"move 1,2 @100", "down1 1,2 @100", "up1 1,2 @100", "keydown 27 @150", "keyup 27 @200"}},
      // The lines a recording writes: a button held down by name, the
      // close box; `seed` and `date` are no events. A press where the
      // pointer already is does not move it again.
      {"mousedown 4 5 right\nmouseup 4 5 right\nmousedown 6 7 middle\nmouseup 6 7 left",
       {"move 4,5 @0", "down3 4,5 @0", "up3 4,5 @0", "move 6,7 @0", "down2 6,7 @0", "up1 6,7 @0"}},
      {"move 1 1\nmousedown 1 1\nrclick\nmouseup 2 2",
       {"move 1,1 @0", "down1 1,1 @0", "down3 here @0", "up3 here @0", "move 2,2 @0", "up1 2,2 @0"}},
      {"wait 5\nclose\nseed 7\ndate 2021-03-04 05:06:07", {"close @5"}},
      {"# a comment\n\n   \nclick 1 1 # after an event\r\n",
       {"move 1,1 @0", "down1 1,1 @0", "up1 1,1 @0"}},
  };
  for (const ParseCase& c : cases) {
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    // No settings are passed here, yet `seed` and `date` lines must still parse.
    ASSERT_TRUE(platform::parse_input_script(c.text, events, error)) << c.text << ": " << error;
    std::vector<std::string> got;
    for (const auto& e : events) got.push_back(describe(e));
    EXPECT_EQ(got, c.events) << c.text;
  }
}

// The two seeds are the ends of the 32-bit range, so 0 has to be kept as a real seed and not taken
// for "none".
TEST(InputScript, ARecordedSessionKeepsItsSeedsInOrderAndItsDate) {
  std::vector<platform::ScriptedEvent> events;
  std::string error;
  platform::InputSettings settings;
  ASSERT_TRUE(platform::parse_input_script(
      "date 2021-03-04 05:06:07\nseed 4294967295\nwait 10\nseed 0\n", events, error, &settings))
      << error;
  EXPECT_EQ(std::vector<std::uint32_t>(settings.seeds.begin(), settings.seeds.end()),
            (std::vector<std::uint32_t>{4294967295u, 0u}));
  ASSERT_TRUE(settings.date);
  EXPECT_EQ(settings.date->year, 2021);
  EXPECT_EQ(settings.date->day, 4);
  EXPECT_EQ(settings.date->second, 7);
}

// In the Shift case all but A's release is due at time 0, so a capital A also depends on events
// due together being delivered in script order.
TEST(InputScript, APressTypesItsCharacterOnce) {
  // The character comes from the key going down, whether the key is pressed
  // or held; letters follow Shift, keys without a character type nothing.
  struct Case {
    const char* input;
    std::string typed;
  };
  const Case cases[] = {
      {"key SPACE\n", " "},
      {"key 7\nkey A\n", "7a"},
      {"hold SPACE\nwait 50\nrelease SPACE\n", " "},
      {"hold SHIFT\nkey A\nrelease SHIFT\n", "A"},
      {"key RETURN\nkey F1\n", ""},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir;
    dir.write("input.txt", c.input);
    platform::HeadlessOptions o;
    o.input_file = dir.file("input.txt");
    std::string error;
    auto p = platform::make_headless(o, error);
    ASSERT_TRUE(p) << error;
    std::string typed;
    // Polling comes before sleeping, so events due at 0 are taken in the first pass. Ten passes of
    // up to 10 ms reach past 50 ms, when the last scripted event is due.
    for (int pass = 0; pass < 10; ++pass) {
      platform::Event ev;
      while (p->poll_event(ev))
        if (ev.kind == Kind::Text) typed += ev.text;
      p->sleep_ms(10, platform::WaitFor::Time);
    }
    EXPECT_EQ(typed, c.typed) << c.input;
  }
}

// Key names are case-sensitive (`key return` fails), numbers must be whole and fit their range
// (4294967296 is one past the largest seed), surplus words are refused, and a date must exist in
// the calendar.
TEST(InputScript, MalformedLinesNameTheirLine) {
  const char* bad[] = {
      "click 1",        "click 1 2 3",  "click a b", "rclick 1",   "move",
      "wheel",          "wheel 0",      "wheel x",   "wait -5",    "wait",
      "key",            "key return",   "key F13",   "key A B",    "hold NOPE",
      "jump 1 2",       "click 1 99999999999",       "wait 1.5",   "key A -1",
      "key A 5 6",      "hold A 5",     "drop",      "drop   ",
      "key A 5 6",      "hold A 5",     "mousedown 1 2 up",         "close now",
      "seed",           "seed -1",      "seed 4294967296",          "date 2021-02-30",
      "date",
  };
  for (const char* line : bad) {
    std::vector<platform::ScriptedEvent> events;
    std::string error;
    // The bad line comes third, after a comment line, so comments have to be counted too; the good
    // line after it must not rescue the parse.
    std::string text = std::string("wait 1\n# fine\n") + line + "\nclick 1 1\n";
    EXPECT_FALSE(platform::parse_input_script(text, events, error)) << line;
    EXPECT_NE(error.find("line 3"), std::string::npos) << line << ": " << error;
  }
}

TEST(InputScript, AKeyIsHeldForItsTimeAndTypesOneCharacter) {
  testkit::TempDir dir;
  dir.write("input.txt", "wait 10\nkey A\nkey B 200\n");
  platform::HeadlessOptions o;
  o.input_file = dir.file("input.txt");
  std::string error;
  auto p = platform::make_headless(o, error);
  ASSERT_TRUE(p) << error;
  // Empties the queue without sleeping. The due time handed to describe is a fixed 0, so "@0" in
  // the expected strings says nothing about time; the sleeps around each call do that.
  auto take_all = [&] {
    std::vector<std::string> got;
    for (platform::Event ev; p->poll_event(ev);)
      got.push_back(ev.kind == Kind::Text ? "text " + ev.text : describe({0, ev, false}));
    return got;
  };
  // The sleep asks for 20 ms but ends at 10, when the first events fall due; the rest of it is
  // dropped, and the result is still Slept.
  ASSERT_EQ(p->sleep_ms(20, platform::WaitFor::Time), platform::SleepResult::Slept);  // to 10
  // Both keys go down at 10, since holding A does not delay the next line. Each character follows
  // its own key press.
  EXPECT_EQ(take_all(), (std::vector<std::string>{"keydown 65 @0", "text a", "keydown 66 @0", "text b"}));
  EXPECT_TRUE(p->key_down('A'));
  // Now at 59, one millisecond before A's release at 10 + 50.
  p->sleep_ms(49, platform::WaitFor::Time);
  EXPECT_TRUE(take_all().empty());
  EXPECT_TRUE(p->key_down('A'));
  p->sleep_ms(1, platform::WaitFor::Time);  // 60: A was held 50 ms
  EXPECT_EQ(take_all(), std::vector<std::string>{"keyup 65 @0"});
  EXPECT_FALSE(p->key_down('A'));
  EXPECT_TRUE(p->key_down('B'));
  // From 60 the full sleep would last until 560, but B's release at 10 + 200 cuts it short. B
  // typed nothing more while held: there is no key repeat.
  p->sleep_ms(500, platform::WaitFor::Time);  // wakes at 210, when B goes up
  EXPECT_EQ(p->ticks_ms(), 210u);
  EXPECT_EQ(take_all(), std::vector<std::string>{"keyup 66 @0"});
}

TEST(InputScript, WaitsThatReadTheKeyStateSeeAPlainKey) {
  // checkkey reads the key state; a timed wait ends when Enter is pressed
  // and let go.
  auto r = testkit::run_script(
      "*define\ngame\n*start\nlrclick\nresettimer\nwait 100\ncheckkey %1,\"A\"\n"
      "wait 3000\ngettimer %2\nend\n",
      "wait 1000\nclick 1 1\nwait 90\nkey A\nwait 410\nkey RETURN\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 1);
  // Enter goes down at 1500 and up at 1550, which is 550 on a timer reset at 1000. A wait ending
  // on the press would give about 500, and one that ran its course over 3000; the upper bound
  // leaves 10 ms of slack.
  EXPECT_GE(r.num(2), 550);
  EXPECT_LE(r.num(2), 560);
}

TEST(InputScript, AMalformedFileStopsTheRunWithStatusOne) {
  testkit::TempDir game;
  // This script ends at once by itself, so status 1 has to come from the input file, whose second
  // line has a word where coordinates belong.
  game.script("*define\ngame\n*start\nend\n");
  auto r = testkit::run_zephel(game, "click 1 1\nclick here\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
