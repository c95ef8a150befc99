// The history view in runs of the engine: every way in, and the screen it
// gives back.
#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_zephel;
using testkit::TempDir;

std::string wav() {
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s.push_back(static_cast<char>(v >> (8 * k)));
    return s;
  };
  std::string data(100, '\x80');
  return "RIFF" + le(36 + 100, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) +
         le(1, 2) + le(8, 2) + "data" + le(100, 4) + data;
}

std::string step(std::string_view event) { return "wait 200\n" + std::string(event) + "\n"; }

// Two pages read, then a wait; the view is opened, paged once to the older
// page (the page-turn sound tells), and closed.
TEST(HistoryViewRuns, EveryWayInOpensTheView) {
  struct Case {
    const char* what;
    const char* define;
    const char* wait;   // where the view is asked for
    std::string input;  // after the two page waits
  } cases[] = {
      {"the wheel in a click wait", "", "う@\n", step("wheel 1") + step("wheel 1") + step("click 320 240")},
      {"the right button with rlookback", "rlookback\n", "う@\n",
       step("rclick 320 240") + step("wheel 1") + step("click 320 240")},
      {"systemcall lookback", "", "systemcall lookback\n", step("wheel 1") + step("wheel 1") + step("click 320 240")},
      {"the right-click menu's entry", "rmenu \"log\",lookback,\"skip\",skip\n", "う@\n",
       step("rclick 320 240") + step("key DOWN") + step("key RETURN") + step("wheel 1") + step("click 320 240")},
      {"the wheel in a choice", "", "select \"a\",*a\n*a\n",
       step("wheel 1") + step("wheel 1") + step("click 320 240")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("turn.wav", wav());
    dir.script(std::string("*define\nlookbackvoice \"turn.wav\"\n") + c.define + "game\n*start\nあ\\\nい\\\n" +
               c.wait + "end\n");
    TempDir out;
    auto r = run_zephel(dir, step("click 320 240") + step("click 320 240") + c.input + step("click 320 240"),
                        {"--audio-log", out.file("audio.txt"), "--max-ms", "60000"});
    EXPECT_NE(r.status, 2) << c.what << r.err;
    EXPECT_NE(out.read("audio.txt").find("play ch10 turn.wav"), std::string::npos) << c.what;
  }
}

TEST(HistoryViewRuns, AnEmptyHistoryPlaysTheRefusalSound) {
  TempDir dir;
  dir.write("no.wav", wav());
  dir.script("*define\nmenuselectvoice \"\",\"\",\"\",\"\",\"no.wav\",\"\",\"\"\ngame\n*start\nう@\nend\n");
  TempDir out;
  auto r = run_zephel(dir, step("wheel 1") + step("click 320 240"), {"--audio-log", out.file("audio.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(out.read("audio.txt").find("play ch10 no.wav"), std::string::npos);
}

// Paging through the history and closing it leaves the screen as it was.
TEST(HistoryViewRuns, ClosingGivesTheScreenBack) {
  TempDir dir;
  dir.script("*define\ngame\n*start\nbg #336699,1\nあいう\\\nえお@\nかき@\nend\n");
  TempDir out;
  const std::string reach = step("click 320 240");
  auto plain = run_zephel(dir, reach, {"--screenshot", out.file("plain.png")});
  auto viewed = run_zephel(dir, reach + step("wheel 1") + step("key UP") + step("key DOWN") + step("click 320 240"),
                           {"--screenshot", out.file("viewed.png")});
  EXPECT_EQ(plain.status, 3);
  EXPECT_EQ(viewed.status, 3) << "back in the same click wait";
  ASSERT_TRUE(out.exists("plain.png"));
  EXPECT_EQ(out.read("viewed.png"), out.read("plain.png"));
}

}  // namespace
}  // namespace zephel
