// The sound commands as scripts use them, through the real binary.
#include <gtest/gtest.h>

#include "sound_rig.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_zephel;
using testkit::TempDir;

// Runs a script (UTF-8) in a folder that also holds se.wav and m.wav, with
// the sound log; returns the result and the log's lines.
struct Run {
  // Exit status, error text and the script's number variables, read with num().
  testkit::RunResult r;
  // One entry for each log line, without its line end; the text begins with the time in
  // milliseconds.
  std::vector<std::string> log;
};

// The log is written to a second folder, so the game folder holds only the script and the files
// meant for it. Each name in dlls becomes a file there before the engine starts. Everything is
// copied into the result, so callers do not depend on the folders, which are gone by then.
Run run(const std::string& script, const std::vector<std::string>& dlls = {}) {
  TempDir game, work;
  game.script(script);
  game.write("se.wav", soundtest::wav_of(soundtest::square(4410)));
  game.write("m.wav", soundtest::wav_of(soundtest::square(44100)));
  for (const auto& d : dlls) game.write(d, "");
  Run out;
  out.r = run_zephel(game, {}, {"--audio-log", work.file("audio.txt")});
  std::string text = work.read("audio.txt");
  // Each pass cuts the text up to the next line end and goes on just after it. An empty log yields
  // no entries, which lets a test check for silence with log.empty().
  for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.log.push_back(text.substr(at, nl - at));
  return out;
}

// Part of a line is enough for a match, so callers can leave off the time or the tail.
bool has(const Run& r, std::string_view line) {
  for (const auto& l : r.log)
    if (l.find(line) != std::string::npos) return true;
  return false;
}

// Scripts set and read volumes from 0 to 100, while the log holds the attenuation: defsevol 80
// logs 20 and bgmvol 70 logs 30, yet getsevol and getbgmvol return 80 and 70. chvol 150 is clamped
// to 100 and logs 0.
TEST(SoundCommands, PlayStopAndVolumesAreLogged) {
  auto x = run("*define\ndefsevol 80\ngame\n*start\n"
               "dwave 1,\"se.wav\"\ndwaveloop 2,\"se.wav\"\nchvol 2,150\ndwavestop 2\n"
               "bgmvol 70\ngetbgmvol %1\ngetsevol %2\nvoicevol 40\ngetvoicevol %3\n"
               "bgm \"m.wav\"\nmp3stop\nend\n");
  ASSERT_EQ(x.r.status, 0) << x.r.err;
  EXPECT_EQ(x.r.num(1), 70);
  EXPECT_EQ(x.r.num(2), 80);
  EXPECT_EQ(x.r.num(3), 40);
  for (const char* line : {"0 volume se 20", "0 play ch1 se.wav once", "0 play ch2 se.wav loop",
                           "0 volume ch2 0", "0 stop ch2", "0 volume music 30", "0 play music m.wav loop",
                           "0 stop music"})
    EXPECT_TRUE(has(x, line)) << line;
}

// A fade-out of 800 ms with Control held takes 100 ms.
TEST(SoundCommands, ControlHeldShortensTheFade) {
  TempDir game, work;
  game.script("*define\ngame\n*start\nbgm \"m.wav\"\nbgmfadeout 800\nwait 10\nbgmstop\nend\n");
  game.write("m.wav", soundtest::wav_of(soundtest::square(44100)));
  // The second argument is the input fed to the engine, here Control held down during the fade.
  auto r = run_zephel(game, "hold CTRL\n", {"--audio-log", work.file("audio.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = work.read("audio.txt");
  // The leading space and the line end are part of the search, so looking for step 1 cannot stop
  // at step 10 or 100.
  std::size_t first = log.find(" fade music 1\n"), last = log.find(" fade music 100\n");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(last, std::string::npos) << log;
  // Goes back from the match to the start of its line and reads the number there; stoi stops at
  // the space. On the first line rfind finds nothing, and npos + 1 wraps to 0, the start of the
  // text.
  auto time_at = [&](std::size_t pos) { return std::stoi(log.substr(log.rfind('\n', pos) + 1)); };
  // 100 steps in 100 ms are 1 ms apart, and from the first step to the last there are 99 gaps.
  EXPECT_EQ(time_at(last) - time_at(first), 99) << log;
}

// Five commands name channels outside the table. Status 0 shows that they are not reported as
// errors, and the empty log that none of them touched a channel.
TEST(SoundCommands, ChannelsOutsideTheTableAreIgnored) {
  auto x = run("*define\ngame\n*start\ndwave 250,\"se.wav\"\ndwave -1,\"se.wav\"\nchvol 300,5\n"
               "dwavestop 999\ndwaveplay 200\nend\n");
  EXPECT_EQ(x.r.status, 0) << x.r.err;
  EXPECT_TRUE(x.log.empty());
}

TEST(SoundCommands, VoiceWords) {
  TempDir game, work;
  game.script("*define\ngame\n*start\nva01\ndva01\nmva01\nend\n");
  // Both names get the same WAV bytes. What is checked is the file name each word leads to: va01
  // and dva01 take the .wav, mva01 the .mp3.
  for (const char* f : {"voice/a01.wav", "voice/a01.mp3"}) game.write(f, soundtest::wav_of(soundtest::square(441)));
  auto r = run_zephel(game, {}, {"--audio-log", work.file("audio.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = work.read("audio.txt");
  EXPECT_NE(log.find("play wave voice\\a01.wav once"), std::string::npos) << log;
  EXPECT_NE(log.find("play ch0 voice\\a01.wav once"), std::string::npos) << log;
  EXPECT_NE(log.find("play music voice\\a01.mp3 once"), std::string::npos) << log;
}

// An error ends the script with status 2, so each case needs a run of its own. The report is
// searched for within the error output, which may hold other text around it.
TEST(SoundCommands, Reports) {
  struct Case {
    const char* script;
    const char* report;
  } cases[] = {
      {"sevol 150", "エラー\nボリュームは０～１００です。"},
      {"bgmvol -1", "エラー\nボリュームは０～１００です。"},
      {"getsevol 5", "構文エラー\ngetsevolの第一引数は数字変数です。"},
      {"getvoicevol $1", "構文エラー\ngetvoicevolの第一引数は数字変数です。"},
      {"getbgmvol 1", "構文エラー\ngetbgmvolの第一引数は数字変数です。"},
      {"getcdvol 1", "構文エラー\ngetcdvolの第一引数は数字変数です。"},
      {"getsevol %5000", "エラー\n変数番号が範囲外をさしています。"},
      {"dwave 1,\"none.wav\"", "ロードエラー\nファイルnone.wavを開けません。"},
      {"dwave 1,\"se.mp3\"", "ロードエラー\nファイルse.mp3を開けません。"},
      {"wave \"none.wav\"", "ロードエラー\nファイルnone.wavを開けません。"},
      {"play \"song.rmi\"", "ロードエラー\nファイルsong.rmiを開けません。"},
  };
  for (const Case& c : cases) {
    TempDir game;
    game.script(std::string("*define\ngame\n*start\n") + c.script + "\nend\n");
    // These two files exist but hold no sound, while none.wav is really absent. Both situations
    // must give the same load error, so the report does not depend on whether the file was found.
    game.write("se.mp3", "x");
    game.write("song.rmi", "x");
    auto r = run_zephel(game);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << c.script << "\n" << r.err;
  }
}

// Ogg plays into the channels whether or not the game ships the decoder file.
TEST(SoundCommands, OggPlaysWithOrWithoutTheDecoderFile) {
  // The sound is encoded by sox, outside the engine. The check that follows keeps a failed
  // encoding from looking like a decoder fault in the engine.
  const std::string ogg = soundtest::sox("ogg", "-r 22050 -c 1", "synth 0.1 sine 300");
  ASSERT_FALSE(ogg.empty());
  // The same script runs first without the file and then with oggdec.dll in the game folder, and
  // has to log the same lines both times.
  for (const std::vector<std::string>& dlls : {std::vector<std::string>{}, std::vector<std::string>{"oggdec.dll"}}) {
    TempDir game, work;
    game.script("*define\ngame\n*start\ndwave 1,\"s.ogg\"\ndwaveloop 2,\"s.ogg\"\nend\n");
    game.write("s.ogg", ogg);
    for (const auto& d : dlls) game.write(d, "");
    auto r = run_zephel(game, {}, {"--audio-log", work.file("audio.txt")});
    // A label for the failure messages, to tell the two runs apart.
    const std::string what = dlls.empty() ? "no file" : dlls[0];
    ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
    const std::string log = work.read("audio.txt");
    for (const char* line : {"load ch1 s.ogg", "play ch1 s.ogg once", "play ch2 s.ogg loop"})
      EXPECT_NE(log.find(line), std::string::npos) << what << ": " << line << "\n" << log;
  }
}

// A missing file for dwave normally ends the run with status 2, as in Reports. Here a voice is
// missing under nodv and an Ogg file is missing while oggdec.dll is present; a report from either
// would change the status.
TEST(SoundCommands, QuietMissingVoicesAndTheDecoderFile) {
  auto x = run("*define\nnodv\ngame\n*start\ndwave 0,\"voice\\none.wav\"\ndwave 1,\"s.ogg\"\nend\n",
               {"oggdec.dll"});
  EXPECT_EQ(x.r.status, 0) << x.r.err;  // s.ogg is missing too: quiet
}

// The order of the commands matters. -5 is clamped to 0 for %1 and 70000 to 65535 for %2; then the
// remembered 1000 comes back for %3. After resetcdrestorevol nothing is remembered, so
// restorecdvol leaves the 5 in place for %4.
TEST(SoundCommands, CdCommands) {
  TempDir game, work;
  game.script("*define\ngame\n*start\nsetcdvol -5\ngetcdvol %1\nsetcdrestorevol 1000\nsetcdvol 70000\n"
              "getcdvol %2\nrestorecdvol\ngetcdvol %3\nresetcdrestorevol\nsetcdvol 5\nrestorecdvol\n"
              "getcdvol %4\nplay *3\nplayonce \"*3\"\nplaystop\nend\n");
  // Track 3 has to exist, since a number above the highest track would play another one. The
  // script names it both bare and in quotes, and both forms must be accepted.
  for (int n : {2, 3}) game.write("cd/track0" + std::to_string(n) + ".wav", soundtest::wav_of(soundtest::square(441)));
  auto r = run_zephel(game, {}, {"--audio-log", work.file("audio.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), 0);
  EXPECT_EQ(r.num(2), 65535);
  EXPECT_EQ(r.num(3), 1000);
  EXPECT_EQ(r.num(4), 5);
  std::string log = work.read("audio.txt");
  EXPECT_NE(log.find("play cd cd\\track03.wav loop"), std::string::npos) << log;
  EXPECT_NE(log.find("stop cd"), std::string::npos) << log;
}

}  // namespace
}  // namespace zephel
