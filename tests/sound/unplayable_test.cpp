// Sounds that last no time or cannot be read, played and looped through the
// real binary: the run goes on to its next command and ends, and what cannot
// sound is not started again. Each run has a wall-clock limit so that a hang
// fails the test instead of holding up the suite.
#include <gtest/gtest.h>

#include <chrono>

#include "sound_rig.h"
#include "testkit/testkit.h"
#include "testkit/xserver.h"

namespace zephel {
namespace {

using namespace std::chrono_literals;
using testkit::TempDir;

struct Ended {
  bool in_time = false;
  int status = -1;
  std::string vars, log;
};

// Runs the game headless for at most 20 s of wall time.
Ended run_bounded(const TempDir& game) {
  TempDir work;
  pid_t pid = testkit::spawn({ZEPHEL_BINARY, "--headless", "--max-ms", "60000", "--dump-vars",
                              work.file("vars.txt"), "--audio-log", work.file("audio.txt"), game.path()},
                             work.file("out.txt"));
  Ended out;
  if (pid < 0) return out;
  auto status = testkit::wait_exit(pid, 20s);
  if (!status) testkit::stop(pid);
  out.in_time = status.has_value();
  out.status = status.value_or(-1);
  if (work.exists("vars.txt")) out.vars = work.read("vars.txt");
  if (work.exists("audio.txt")) out.log = work.read("audio.txt");
  return out;
}

int count(const std::string& log, std::string_view what) {
  int n = 0;
  for (std::size_t at = 0; (at = log.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The script plays, waits a second so that the mixer and the window timer
// run, and marks that it went on. `shows` is a line the sound log must hold;
// the sound is started (or failed) once only.
void expect_goes_on(const std::string& what, const std::string& commands, const std::string& shows,
                    const std::vector<std::pair<std::string, std::string>>& files) {
  TempDir game;
  game.script("*define\ngame\n*start\n" + commands + "\nwait 1000\nmov %1,1\nend\n");
  game.write("oggdec.dll", "");  // Ogg files load into the channels too
  for (const auto& [name, bytes] : files) game.write(name, bytes);
  Ended r = run_bounded(game);
  ASSERT_TRUE(r.in_time) << what << ": the run did not end";
  EXPECT_EQ(r.status, 0) << what;
  EXPECT_EQ(r.vars, "%1=1\n") << what;
  if (!shows.empty()) {
    EXPECT_NE(r.log.find(shows), std::string::npos) << what << "\n" << r.log;
  }
  EXPECT_LE(count(r.log, " play "), 1) << what << "\n" << r.log;
  EXPECT_LE(count(r.log, " fail "), 1) << what << "\n" << r.log;
}

std::string be32(std::uint32_t v) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
  return s;
}

std::string midi_header(int tracks) {
  return "MThd" + be32(6) + std::string("\x00\x00\x00", 3) + static_cast<char>(tracks) + std::string("\x00\x60", 2);
}

// Program change, a note of 96 ticks, end of track.
const std::string kNote("\x00\xC0\x00\x00\x90\x3C\x64\x60\x80\x3C\x40\x00\xFF\x2F\x00", 15);
const std::string kEndOfTrack("\x00\xFF\x2F\x00", 4);

TEST(UnplayableSounds, BrokenMidiFilesDoNotLoopForEver) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* shows;  // in the sound log of both play and playonce
  } cases[] = {
      {"empty file", "", ""},  // not recognised as MIDI: nothing plays
      {"header only", midi_header(1), "end midi"},
      {"no tracks", midi_header(0), "end midi"},
      {"truncated track", midi_header(1) + "MTrk" + be32(15) + kNote.substr(0, 6), "end midi"},
      {"track length past the end, cut", midi_header(1) + "MTrk" + be32(1000) + kNote.substr(0, 11), "end midi"},
      {"only an end of track", midi_header(1) + "MTrk" + be32(4) + kEndOfTrack, "end midi"},
      {"two tracks of no time", midi_header(2) + "MTrk" + be32(4) + kEndOfTrack + "MTrk" + be32(4) + kEndOfTrack,
       "end midi"},
      // Its events still end properly: it plays, and loops.
      {"track length past the end", midi_header(1) + "MTrk" + be32(1000) + kNote, "play midi a.mid"},
  };
  for (const Case& c : cases) {
    expect_goes_on(std::string("play: ") + c.what, "play \"a.mid\"", c.shows, {{"a.mid", c.bytes}});
    expect_goes_on(std::string("playonce: ") + c.what, "playonce \"a.mid\"", c.shows, {{"a.mid", c.bytes}});
  }
}

TEST(UnplayableSounds, LoopingMusicOfNoLengthOrUnreadable) {
  std::string empty_wav = soundtest::wav_of({});
  std::string good_wav = soundtest::wav_of(soundtest::square(4410));
  std::string garbage(100, '\x01');
  std::string ogg = soundtest::sox("ogg", "-r 44100 -c 2", "synth 0.1 sine 440");
  ASSERT_FALSE(ogg.empty());
  std::string cut_ogg = ogg.substr(0, 200);  // its headers cut short
  // The header pages alone: the third page is the first of the audio.
  std::string no_audio_ogg = ogg.substr(0, ogg.find("OggS", ogg.find("OggS", 1) + 1));
  std::string bad_mp3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + std::string(500, '\x55');
  struct Case {
    const char* what;
    const char* commands;
    std::string file;  // x.wav, x.ogg or x.mp3 as named, and CD track 2 (cd\track02.wav or .ogg)
    const char* shows;
  } cases[] = {
      {"bgm of an empty wav", "bgm \"x.wav\"", empty_wav, "end music"},
      {"bgm of a garbage wav", "bgm \"x.wav\"", garbage, "fail x.wav"},
      {"bgm of a cut ogg", "bgm \"x.ogg\"", cut_ogg, "fail x.ogg"},
      {"bgm of an ogg without audio", "bgm \"x.ogg\"", no_audio_ogg, "end music"},
      {"bgm of an unreadable mp3", "bgm \"x.mp3\"", bad_mp3, "fail x.mp3"},
      {"bgm with a loop point past an empty file", "bgm \"(3)x.wav\"", empty_wav, "end music"},
      {"dwaveloop of an empty wav", "dwaveloop 1,\"x.wav\"", empty_wav, "end ch1"},
      {"dwaveloop of an ogg without audio", "dwaveloop 1,\"x.ogg\"", no_audio_ogg, "end ch1"},
      {"loopbgm of empty files", "loopbgm \"x.wav\",\"x.wav\"", empty_wav, "end ch199"},
      {"loopbgm into an empty loop", "loopbgm \"g.wav\",\"x.wav\"", empty_wav, "end ch199"},
      {"loopbgm into an ogg without audio", "loopbgm \"g.wav\",\"x.ogg\"", no_audio_ogg, "end ch199"},
      {"loopbgm into a cut ogg", "loopbgm \"g.wav\",\"x.ogg\"", cut_ogg, "fail x.ogg"},
      {"cd track of no length", "play \"*2\"", empty_wav, "end cd"},
      {"cd track that is unreadable", "play \"*2\"", garbage, "fail cd\\track02.wav"},
      {"cd ogg track that is cut", "play \"*2\"", cut_ogg, "fail cd\\track02.ogg"},
  };
  for (const Case& c : cases) {
    std::string commands = c.commands;
    std::string ext = commands.find(".ogg") != std::string::npos ? "ogg"
                      : commands.find(".mp3") != std::string::npos ? "mp3"
                                                                 : "wav";
    std::string cd_ext = c.file == cut_ogg ? "ogg" : "wav";
    expect_goes_on(c.what, commands, c.shows,
                   {{"x." + ext, c.file}, {"g.wav", good_wav}, {"cd/track02." + cd_ext, c.file},
                    {"cd/track03.wav", good_wav}});
  }
}

// 53 bytes: five bytes of data, less than one block, whose format says a
// block of 256 bytes holds two samples. The decoder once read past its buffer.
TEST(UnplayableSounds, AdpcmShorterThanABlock) {
  std::string wav = soundtest::ima_adpcm_wav(1, 256, 2, std::string("\x10\x00\x00\x00\x37", 5));
  ASSERT_EQ(wav.size(), 53u);
  expect_goes_on("dwave", "dwave 1,\"x.wav\"", "end ch1", {{"x.wav", wav}});
  expect_goes_on("dwaveloop", "dwaveloop 1,\"x.wav\"", "end ch1", {{"x.wav", wav}});
  expect_goes_on("bgm", "bgm \"x.wav\"", "end music", {{"x.wav", wav}});
}

}  // namespace
}  // namespace zephel
