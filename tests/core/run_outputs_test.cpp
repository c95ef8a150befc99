// What a headless run gives back: exit statuses, --auto-click, --dump-vars,
// --screenshot, --dump-frames and --audit.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/commands.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_script;
using testkit::run_zephel;

// Script bodies are appended to this. A header line such as ;mode400 has to go in front of it,
// because it must come first in the script.
const std::string kHead = "*define\ngame\n*start\n";

// If the file cannot be opened as a PNG, ok stays false and both sizes stay 0, so a size check
// fails as well.
struct PngSize {
  bool ok = false;
  unsigned width = 0, height = 0;
};

// Reads the header alone, which is enough for the size; no pixels are decoded.
PngSize png_size(const std::string& path) {
  png_image image{};
  // libpng's simplified API rejects an image whose version is not set, and expects the remaining
  // fields to be zero, which the {} above takes care of.
  image.version = PNG_IMAGE_VERSION;
  PngSize s;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return s;
  s = {true, image.width, image.height};
  // The read is never finished, so the state that begin allocated has to be released here.
  png_image_free(&image);
  return s;
}

// One run and what it must give: extra holds additional options, shown the expected text lines.
// Two tests share the type.
struct StatusCase {
  const char* what;
  std::string script;
  std::string input;
  std::vector<std::string> extra;
  int status;
  std::vector<std::string> shown;
};

// The click due at 5000 ms appears twice. Without a limit the run waits for it and exits 0; with
// --max-ms 1000 the limit comes first and the run exits 4. In the row with both input and
// --auto-click, the scripted click passes the first wait and the automatic one passes the second.
// Text shown before an early end is still expected in the output.
TEST(RunOutputs, ExitStatuses) {
  const StatusCase cases[] = {
      {"end", kHead + "end\n", "", {}, 0, {}},
      {"a script error", kHead + "xyz\n", "", {}, 2, {}},
      {"input used up while waiting", kHead + "あ@い@\nend\n", "wait 1000\nclick 1 1\n", {}, 3, {"あ", "い"}},
      {"a click that falls due later", kHead + "あ@\nend\n", "wait 5000\nclick 1 1\n", {}, 0, {"あ"}},
      {"--max-ms ran out", kHead + "あ@\nend\n", "wait 5000\nclick 1 1\n", {"--max-ms", "1000"}, 4, {"あ"}},
      {"--auto-click", kHead + "あ@い\\う@\nend\n", "", {"--auto-click", "50"}, 0, {"あ", "い", "う"}},
      {"--auto-click after the input", kHead + "あ@い@\nend\n", "wait 1000\nclick 1 1\n", {"--auto-click", "9"}, 0,
       {"あ", "い"}},
      {"right clicks do not pass a click wait", kHead + "あ@\nend\n", "rclick\nmclick 3 4\n", {}, 3, {"あ"}},
      {"Return passes a click wait", kHead + "あ@\nend\n", "wait 1000\nkey RETURN\n", {}, 0, {"あ"}},
  };
  for (const StatusCase& c : cases) {
    auto r = run_script(c.script, c.input, c.extra);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_EQ(r.text, c.shown) << c.what;
  }
}

TEST(RunOutputs, TextOutKeepsWhatWasShownWhenTheRunEndsInAWait) {
  // Text is written as it is shown, not when its wait is over.
  const StatusCase cases[] = {
      {"in the click wait of a line", kHead + "あいう@えお@\nend\n", "", {}, 3, {"あいう"}},
      {"in an inline wait", kHead + "あいう!w5000えお@\nend\n", "", {"--max-ms", "2000"}, 4, {"あいう"}},
      {"while the line types out", kHead + "!s100あいうえお@\nend\n", "", {"--max-ms", "250"}, 4,
       {"あいう"}},
      // A finished line stays one line, its inline wait inside it.
      {"after the inline wait", kHead + "あいう!w100えお@\nend\n", "", {}, 3, {"あいうえお"}},
  };
  // The limits are chosen to fall inside the wait: 2000 ms is less than the 5000 ms of !w5000, and
  // at 100 ms a character, 250 ms leaves room for the characters at 0, 100 and 200 ms.
  for (const StatusCase& c : cases) {
    auto r = run_script(c.script, c.input, c.extra);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_EQ(r.text, c.shown) << c.what;
  }
}

// Status 1 keeps a bad command line apart from a script error, which gives 2. The rows cover an
// unknown option, values out of range or not a number, a missing value and an input file that does
// not exist.
TEST(RunOutputs, BadOptionsExitOne) {
  testkit::TempDir game;
  game.script(kHead + "end\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"--scale", "9"}, {"--max-ms", "ten"}, {"--max-wall-ms", "-1"},
      {"--frame-every"}, {"--input", game.file("missing")}};
  for (const auto& extra : cases) {
    auto r = run_zephel(game, "", extra);
    EXPECT_EQ(r.status, 1) << extra[0];
  }
  // The command is put together by hand because run_zephel takes an existing game directory, and
  // here the directory itself must be missing.
  std::string cmd = std::string(ZEPHEL_BINARY) + " --headless " + game.file("nowhere") + " 2>/dev/null";
  int raw = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
  EXPECT_EQ(WEXITSTATUS(raw), 1);
}

TEST(RunOutputs, DumpVarsListsNonZeroVariablesInNumberOrder) {
  // chkdbg is the one built command that writes a variable; globals (from
  // 200 up) survive the reset before *start.
  testkit::TempDir game;
  // %4095 is written first but must be listed last, so the dump cannot simply follow the order of
  // writing.
  game.script("*define\nchkdbg %4095\nchkdbg %300\nchkdbg %301\ngame\n*start\nend\n");
  game.write("27182818", "");
  std::string vars = game.file("vars.txt");
  auto r = run_zephel(game, "", {"--dump-vars", vars});
  EXPECT_EQ(r.status, 0) << r.err;
  // Comparing the whole file also proves that variables still at zero are left out.
  EXPECT_EQ(game.read("vars.txt"), "%300=1\n%301=1\n%4095=1\n");
}

TEST(RunOutputs, ScreenshotIsThePictureSize) {
  const std::tuple<const char*, unsigned, unsigned> cases[] = {
      {"", 640, 480}, {";mode800\n", 800, 600}, {";mode320\n", 320, 240}};
  for (const auto& [header, w, h] : cases) {
    testkit::TempDir game;
    // The header line decides the picture size, so it is placed ahead of *define; the empty header
    // checks the default of 640 by 480.
    game.script(std::string(header) + kHead + "end\n");
    auto r = run_zephel(game, "", {"--screenshot", game.file("shot.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    PngSize s = png_size(game.file("shot.png"));
    EXPECT_TRUE(s.ok) << header;
    EXPECT_EQ(s.width, w) << header;
    EXPECT_EQ(s.height, h) << header;
  }
  // Also after a script error.
  testkit::TempDir game;
  // The size 400 comes from the header, so the picture must be of this game's screen although the
  // script failed on its first command.
  game.script(";mode400\n" + kHead + "xyz\n");
  auto r = run_zephel(game, "", {"--screenshot", game.file("shot.png")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(png_size(game.file("shot.png")).width, 400u);
}

TEST(RunOutputs, DumpFramesWritesNumberedPictures) {
  testkit::TempDir game;
  game.script(";mode400\n" + kHead + "あ@\nend\n");
  std::string frames = game.file("frames");
  // Frames are presented while the engine waits.
  auto r = run_zephel(game, "wait 100\nwait 1000\nclick 1 1\n", {"--dump-frames", frames});
  EXPECT_EQ(r.status, 0) << r.err;
  // Numbering starts at 0 and is padded to six digits; frame_colours relies on the same pattern.
  PngSize s = png_size(frames + "/frame_000000.png");
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.width, 400u);
  EXPECT_EQ(s.height, 300u);
}

// The frames written, in order, by the colour of their middle pixel.
std::vector<std::string> frame_colours(const std::string& dir) {
  std::vector<std::string> colours;
  // Counts up until a file cannot be opened, so a gap in the numbering would hide the frames
  // behind it and shorten the result.
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", n);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, (dir + name).c_str())) break;
    // The format has to be set before PNG_IMAGE_SIZE, which uses it to work out three bytes a
    // pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    png_image_free(&image);
    if (!ok) break;
    // Rows are packed without padding, so the middle of a 320 by 240 picture is byte (120 * 320 +
    // 160) * 3 = 115680.
    std::size_t mid = (std::size_t{image.height / 2} * image.width + image.width / 2) * 3;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", rgb[mid], rgb[mid + 1], rgb[mid + 2]);
    colours.emplace_back(hex);
  }
  return colours;
}

TEST(RunOutputs, DumpFramesWritesEveryPresentedFrame) {
  // Three pictures shown at the same virtual moment are three frames.
  testkit::TempDir game;
  game.script(";mode320\n" + kHead + "bg \"#ff0000\",1\nbg \"#00ff00\",1\nbg \"#0000ff\",1\nend\n");
  std::string frames = game.file("frames");
  auto r = run_zephel(game, "", {"--dump-frames", frames});
  EXPECT_EQ(r.status, 0) << r.err;
  auto colours = frame_colours(frames);
  // Must stop the test if it fails: with fewer than three frames, end() - 3 would lie before the
  // beginning. Only the last three are compared, so frames presented before the first bg do not
  // matter.
  ASSERT_GE(colours.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(colours.end() - 3, colours.end()),
            (std::vector<std::string>{"ff0000", "00ff00", "0000ff"}));
}

TEST(RunOutputs, FrameEverySamplesTheLastFrameOfEachInterval) {
  // Red and green at once, then blue 300 ms later, then white 50 ms after
  // that: with one frame a 100 ms, the first interval keeps green (its
  // last), blue's keeps white, and nothing in between is written.
  testkit::TempDir game;
  game.script(";mode320\n" + kHead +
              "wait 1000\nbg \"#ff0000\",1\nbg \"#00ff00\",1\nwait 300\nbg \"#0000ff\",1\n"
              "wait 50\nbg \"#ffffff\",1\nwait 500\nend\n");
  std::string all = game.file("all"), sampled = game.file("sampled");
  // The same script runs twice. The full dump first proves that all four colours were presented,
  // so a colour absent from the sampled dump was dropped by the sampling.
  auto r = run_zephel(game, "", {"--dump-frames", all});
  EXPECT_EQ(r.status, 0) << r.err;
  auto s = run_zephel(game, "", {"--dump-frames", sampled, "--frame-every", "100"});
  EXPECT_EQ(s.status, 0) << s.err;
  auto every = frame_colours(all), some = frame_colours(sampled);
  ASSERT_GE(every.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(every.end() - 4, every.end()),
            (std::vector<std::string>{"ff0000", "00ff00", "0000ff", "ffffff"}));
  ASSERT_GE(some.size(), 2u);
  EXPECT_LT(some.size(), every.size());
  // Red and green come at about 1000 ms, blue at 1300 and white at 1350. Green replaces red within
  // one interval and white replaces blue within another.
  EXPECT_EQ(std::vector<std::string>(some.end() - 2, some.end()),
            (std::vector<std::string>{"00ff00", "ffffff"}));
}

TEST(RunOutputs, AuditListsCommandsNotBuilt) {
  // Two commands not built yet and one partly built, whichever they are now.
  std::vector<std::string> todo;
  std::string partial;
  // The names are taken from the command table at run time, so the test keeps working as commands
  // get built; once too few are left it is skipped.
  for (const CommandInfo& c : core::all_commands()) {
    if (c.status == Status::NotBuilt && c.phase == Phase::Any && todo.size() < 2)
      todo.emplace_back(c.name);
    if (c.status == Status::Partial && partial.empty()) partial = c.name;
  }
  if (todo.size() < 2 || partial.empty()) GTEST_SKIP() << "too few unbuilt commands left";
  std::string upper = todo[0];
  // The cast to unsigned char is required, since toupper is undefined for negative char values.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  testkit::TempDir game;
  // The first name counts four times: twice on the first line, where the colon inside "b:c" must
  // not split a command, once in capitals and once after an underscore. The second counts once,
  // after the label; its mentions in the comment and behind the text あいう must not count.
  game.script(
      "*define\n" + partial + "\n*start\n" +
      todo[0] + " \"a.bmp\",1:" + todo[0] + " \"b:c\",1 ; " + todo[1] + " in a comment\n" +
      "*lab " + todo[1] + " 1,\"x\"\n" +
      upper + " \"c\"\n" +
      "_" + todo[0] + "\n" +
      "あいう " + todo[1] + "\n"
      "end\n");
  std::string cmd = std::string(ZEPHEL_BINARY) + " --audit " + game.path() + " > " +
                    game.file("audit.txt") + " 2>&1";
  int raw = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  std::string out = game.read("audit.txt");
  std::map<std::string, std::vector<std::string>> rows;
  std::string summary;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::vector<std::string> v;
    for (std::string word; w >> word;) v.push_back(word);
    // A table row has at least three words and does not begin with a digit. The summary begins
    // with its count, so it falls through to the else branch; the size check also guards v[0] on
    // empty lines.
    if (v.size() >= 3 && !std::isdigit(static_cast<unsigned char>(v[0][0]))) rows[v[0]] = v;
    else if (summary.empty()) summary = line;
  }
  // The script uses end as well, which must not get a row because it is built.
  ASSERT_EQ(rows.size(), 3u) << out;
  EXPECT_EQ(rows[todo[0]], (std::vector<std::string>{todo[0], "4", "not", "built", "yet"})) << out;
  EXPECT_EQ(rows[todo[1]], (std::vector<std::string>{todo[1], "1", "not", "built", "yet"})) << out;
  EXPECT_EQ(rows[partial][1], "1") << out;
  EXPECT_EQ(rows[partial][2], "partial:") << out;
  // The summary counts different commands, not uses: two, although they appear five times.
  EXPECT_EQ(summary, "2 commands not built yet, 1 partly built");
}

}  // namespace
}  // namespace zephel
