// The slot menu's entry texts and labels, and a save that a kill -9
// interrupts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include "persistence/save_format.h"
#include "persistence/slot_menu.h"
#include "save_rig.h"

namespace zephel {
namespace {

using persistence_tests::Game;
using testkit::sjis;

// Checks what the slot menu shows for saved and empty slots, and that save files stay readable
// when the game is killed. Entry texts carry the save file's time, so it is set by hand to make
// them predictable. The kill test runs the program in a process of its own and reads the file back
// with an engine in this one.
void set_time(const std::string& path, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // -1 lets mktime decide about summer time, so the given hour stays the local hour.
  tm.tm_isdst = -1;
  utimbuf times{std::mktime(&tm), std::mktime(&tm)};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST(SlotEntries, TextsAndLabels) {
  Game g;
  ASSERT_EQ(g.run("*define\ngame\n*start\nsavegame 3\nsavegame 11\nend\n"), 0) << g.err;
  set_time(g.dir.file("save3.dat"), 12, 5, 13, 7);
  auto nine = persistence::slot_entries(g.e(), 9);
  ASSERT_EQ(nine.size(), 9u);
  // Full-width characters take 2 bytes each. An entry is 4 + 1 + 12 of them, 34 bytes; an empty
  // slot puts 12 dashes in the date's place.
  EXPECT_EQ(nine[2].text, sjis("しおり３　１２月　５日１３時０７分"));
  EXPECT_TRUE(nine[2].exists);
  EXPECT_EQ(nine[3].text, sjis("しおり４　－－－－－－－－－－－－"));
  EXPECT_FALSE(nine[3].exists);
  EXPECT_EQ(nine[2].label, sjis("しおり３"));
  auto twelve = persistence::slot_entries(g.e(), 12);
  // Past nine slots the number takes two columns, so slot 2 is padded. 12 bytes are 6 characters
  // and end before the date.
  EXPECT_EQ(twelve[1].text.substr(0, 12), sjis("しおり　２　"));
  EXPECT_EQ(twelve[10].text.substr(0, 12), sjis("しおり１１　"));
  EXPECT_EQ(twelve[1].label, sjis("しおり　２"));
  EXPECT_EQ(twelve[10].label, sjis("しおり１１"));
  for (const auto& s : twelve) EXPECT_EQ(s.text.size(), twelve[0].text.size()) << "every entry is as long";
}

TEST(SlotEntries, SavenumberIsHeldTo1Through20) {
  for (auto [given, kept] : {std::pair{0, 1}, std::pair{12, 12}, std::pair{99, 20}, std::pair{-5, 1}}) {
    Game g;
    ASSERT_EQ(g.run("*define\nsavenumber " + std::to_string(given) + "\ngame\n*start\nend\n"), 0) << g.err;
    EXPECT_EQ(g.e().persist.slot_count, kept) << given;
  }
}

// A game that saves over and over, killed at once at several moments:
// the file on disk is always a whole save.
TEST(SaveWrite, AKilledRunLeavesAWholeFile) {
  Game g;
  const std::string script = "*define\ngame\n*start\n*again\ninc %5\nmov $5,\"abcdefgh\"+$5\nsavegame 1\ngoto *again\n";
  ASSERT_EQ(g.run("*define\ngame\n*start\nend\n"), 0);
  g.dir.script(script);
  for (const char* after : {"0.7", "1.1", "1.6"}) {
    // KILL cannot be caught, so the program gets no chance to finish a write.
    std::string cmd = "timeout -s KILL " + std::string(after) + " " ZEPHEL_BINARY " --headless " + g.dir.path() +
                      " >/dev/null 2>&1";
    (void)std::system(cmd.c_str());
    ASSERT_TRUE(g.dir.exists("save1.dat")) << after;
    // Read against the script that wrote it (ending before its loop).
    Game reader;
    ASSERT_EQ(reader.run(script.substr(0, script.find("*again")) + "end\n" + script.substr(script.find("*again"))), 0);
    persistence::SavedGame saved;
    std::string why;
    EXPECT_TRUE(persistence::parse_saved_game(reader.e(), g.dir.read("save1.dat"), saved, why)) << after << ": " << why;
    // inc runs before savegame, so a saved %5 is at least 1.
    EXPECT_GT(saved.num[5], 0);
  }
}

}  // namespace
}  // namespace zephel
