// `zephel check GAME`: a table of broken scripts, each with the one line the
// check must print first; then the exit status, several files, a scrambled
// script and JSON.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace zephel {
namespace {

// Runs `zephel check` on small games and compares its printed findings and its exit status with
// what each script deserves. run_check starts the program and returns both in a Checked; the large
// table looks at the first printed line, while later tests compare the complete output, the
// status, the JSON form and a script kept in tarvek.dat. Scripts are mostly put after kHead, so
// the line numbers expected in the findings depend on its length.
struct Checked {
  int status = -1;
  std::string out;
};

// The output goes to a directory of its own, so the checked game folder holds nothing but the
// game. extra stands before the path and carries options such as --json. As the shell merges
// standard error into the file, a crash message would show up in out as well, and a run ended by a
// signal gives status -1.
Checked run_check(const testkit::TempDir& game, const std::string& extra = "") {
  testkit::TempDir work;
  std::string out = work.file("out.txt");
  std::string cmd = std::string(ZEPHEL_BINARY) + " check " + extra + " '" + game.path() + "' >'" + out + "' 2>&1";
  int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, work.read("out.txt")};
}

// Without a newline, find returns npos and the whole string comes back; empty output therefore
// gives an empty line.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

constexpr const char kHead[] = "*define\ngame\n*start\n";

struct Case {
  const char* script;  // after kHead unless it starts with '*'
  const char* expected;
  // Name and bytes of files written beside the script. They give the search for the nearest name
  // something to find, or make a picture exist so that the check gets as far as the mistake meant.
  std::vector<std::pair<const char*, const char*>> files = {};
};

TEST(Check, EachMistakeGivesItsLine) {
  // Only the first finding is compared, so a script may cause others after it. Neighbouring cases
  // mark the limits of a rule: *ending gets *endings as its nearest name, while *nowhere gets no
  // suggestion although *somewhere exists.
  const Case cases[] = {
      {"bgg #000000,1\nend\n", "0.txt:4: error: unknown command \"bgg\" (nearest: \"bg\")"},
      {"numalias x,1\nend\n",
       "0.txt:4: error: \"numalias\" works only in the define block (before `game`); after it the word is unknown"},
      {"*define\nようこそ\ngame\n*start\nend\n",
       "0.txt:2: error: text in the define block (before `game`) stops the game"},
      {"goto *ending\n*endings\nend\n", "0.txt:4: error: label *ending does not exist (nearest: \"endings\")"},
      {"goto *nowhere\n*somewhere\nend\n", "0.txt:4: error: label *nowhere does not exist"},
      {"if %1 == 0 gosub *sub2\nend\n*sub1\nreturn\n",
       "0.txt:4: error: label *sub2 does not exist (nearest: \"sub1\")"},
      {"select \"北\",*north,\"南\",\"*south\"\n*north\nend\n", "0.txt:4: error: label *south does not exist (nearest: \"north\")"},
      {"trap *gone\nend\n", "0.txt:4: error: label *gone does not exist"},
      // A file found in neither place: the nearest name is another case and
      // spelling of it.
      {"bg \"bg\\room.bmp\",1\nend\n",
       "0.txt:4: error: file \"bg\\room.bmp\" is found neither in the game folder nor in its archives (nearest: "
       "\"bg/Room1.bmp\")",
       {{"bg/Room1.bmp", "BM"}}},
      {"lsp 1,\":a/2,0,0;chara.png\",0,0\nend\n",
       "0.txt:4: error: file \"chara.png\" is found neither in the game folder nor in its archives"},
      {"bg #000000\nend\n",
       "0.txt:4: error: a comma is missing after argument 1 of \"bg\" (it reads #colour or string, number[, "
       "number[, string]])"},
      // A colour takes the window's whole rectangle, a picture only its corner.
      {"setwindow 8,16,20,3,24,24,0,2,20,1,1,\"w.bmp\",0,0\nsetwindow 8,16,20,3,24,24,0,2,20,1,1,#999999,0,0\nend\n",
       "0.txt:5: error: a comma is missing after argument 14 of \"setwindow\" (it reads number, number, number, "
       "number, number, number, number, number, number, number, number, #colour, left, top, right, bottom | "
       "\"picture\", left, top)",
       {{"w.bmp", "BM"}}},
      {"setwindow 8,16,20\nend\n",
       "0.txt:4: error: a comma is missing after argument 3 of \"setwindow\" (it reads number, number, number, "
       "number, number, number, number, number, number, number, number, #colour, left, top, right, bottom | "
       "\"picture\", left, top)"},
      {"mov %1 5\nend\n", "0.txt:4: error: a comma is missing after argument 1 of \"mov\" (it reads variable, value)"},
      {"wait 100,200\nend\n", "0.txt:4: error: \"wait\" reads fewer arguments than are given"},
      {"rnd 5,10\nend\n", "0.txt:4: error: argument 1 of \"rnd\" cannot be read (it reads variable, number)"},
      {"あいう/えお\nend\n", "0.txt:4: error: \"/\" stands inside a text line; it joins lines only at a line's end"},
      {"*define\ngame\n*start\nend\n*Start\n", "0.txt:5: error: label *start is defined twice"},
      {"*define\ngame\n*begin\nend\n", "0.txt:1: error: there is no label *start: the game has nowhere to begin"},
      {"end\n*orphan\nend\n", "0.txt:5: warning: label *orphan is never reached from *start"},
      // A word the dispatcher takes for a voice, and there is no such voice.
      {"vspp 1,1\nend\n",
       "0.txt:4: error: \"vspp\" plays the voice \"voice\\spp.wav\", which is found nowhere; a misspelt command? "
       "(nearest: \"vsp\")"},
      {"*define\nclick\ngame\n*start\nend\n",
       "0.txt:2: warning: \"click\" waits for the player, but the window is shown only after `game`"},
  };
  for (const Case& c : cases) {
    testkit::TempDir game;
    // A script that begins with '*' is complete and brings its own define block, which the cases
    // about that block or a missing *start need. It is written as it stands, and its lines count
    // from 1.
    std::string script = c.script[0] == '*' ? c.script : std::string(kHead) + c.script;
    game.script(script);
    for (const auto& [name, bytes] : c.files) game.write(name, bytes);
    Checked r = run_check(game);
    EXPECT_EQ(first_line(r.out), c.expected) << script << "\n" << r.out;
  }
}

TEST(Check, ACleanGameSaysNothingAndEndsWithZero) {
  testkit::TempDir game;
  // Each part could cause a false finding: the alias n stands where a number is read, *greet is
  // reached through its defsub command alone, *one and *two through select, and the '/' appears
  // both inside parentheses and at a line's end, where it is allowed.
  game.script(
      "*define\ndefsub greet\nnumalias n,3\ngame\n*start\nrnd %1,n\nbg \"room.bmp\",10,500\n"
      "greet 1\nvhello\nあい(愛/あい)う/\nselect \"一\",*one,\"二\",*two\n*one\n*two\nend\n*greet\nreturn\n");
  // The script asks for room.bmp, so a file name that differs in case must still count as found.
  game.write("ROOM.BMP", "BM");
  // Makes the voice word vhello valid: it stands for voice\hello.wav, again found in spite of the
  // case. Without this file the word would be a finding.
  game.write("Voice/Hello.wav", "RIFF");
  Checked r = run_check(game);
  EXPECT_EQ(r.status, 0) << r.out;
  // A clean game prints nothing at all, not even a summary.
  EXPECT_EQ(r.out, "");
}

TEST(Check, EveryMistakeAtOnceWithItsLineAndStatusOne) {
  testkit::TempDir game;
  game.script(std::string(kHead) + "gosub *a\nend\n*a\nbgg 1\nreturn\n", "0.txt");
  game.script("*later\nwiat 100\n", "1.txt");  // lines count in the file they came from
  Checked r = run_check(game);
  EXPECT_EQ(r.status, 1);
  // The whole output is compared, which fixes the order of the findings, by file and then by line,
  // and the source line printed after each one, indented by four spaces.
  EXPECT_EQ(r.out,
            "0.txt:7: error: unknown command \"bgg\" (nearest: \"bg\")\n    bgg 1\n"
            "1.txt:1: warning: label *later is never reached from *start\n    *later\n"
            "1.txt:2: error: unknown command \"wiat\" (nearest: \"wait\")\n    wiat 100\n");
}

TEST(Check, WarningsAloneEndWithZero) {
  testkit::TempDir game;
  game.script(std::string(kHead) + "end\n*spare\nend\n");
  Checked r = run_check(game);
  // The status is 1 when there is an error; a warning is printed but leaves it at 0.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("warning: label *spare"), std::string::npos) << r.out;
}

TEST(Check, AScrambledScriptNamesItsFile) {
  testkit::TempDir game;
  std::string text = testkit::sjis(std::string(kHead) + "メッセージ@\nbgg 1\nend\n");
  // Every byte is changed, the newlines too, so lines can be counted only after the same operation
  // has been undone; applying XOR with the same value again restores the text.
  for (char& c : text) c = static_cast<char>(c ^ 0x84);
  game.write("tarvek.dat", text);
  Checked r = run_check(game);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(first_line(r.out), "tarvek.dat:5: error: unknown command \"bgg\" (nearest: \"bg\")") << r.out;
}

TEST(Check, JsonForEditors) {
  testkit::TempDir game;
  game.script(std::string(kHead) + "bg \"\xE9\x83\xA8\xE5\xB1\x8B.bmp\",1\nend\n");
  Checked r = run_check(game, "--json");
  EXPECT_EQ(r.status, 1);
  // The quotes of the script are escaped inside the JSON strings, and the file name appears as
  // UTF-8 text. The source line has its own field here, without the indentation of the plain form.
  EXPECT_EQ(r.out,
            "[\n  {\"file\": \"0.txt\", \"line\": 4, \"severity\": \"error\", \"message\": \"file \\\"部屋.bmp\\\" is "
            "found neither in the game folder nor in its archives\", \"text\": \"bg \\\"部屋.bmp\\\",1\"}\n]\n");
  testkit::TempDir clean;
  clean.script(std::string(kHead) + "end\n");
  // With no findings the output is an empty array and not empty text, so a program that parses it
  // still gets valid JSON.
  EXPECT_EQ(run_check(clean, "--json").out, "[]\n");
}

}  // namespace
}  // namespace zephel
