// Shift+F12 saves what the window shows in the pictures folder; the game
// never sees that F12, while plain F12 stays the game's key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::TempDir;

// Sets an environment variable for the runs of one test, and puts it back.
struct ScopedEnv {
  std::string name;
  std::string old;
  bool had = false;
  ScopedEnv(const char* n, const std::string& value) : name(n) {
    if (const char* v = std::getenv(n)) had = true, old = v;
    setenv(n, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

// A red screen; the button wait reports F12 as -32 with getfunction.
constexpr const char* kGame =
    "*define\ngame\n*start\nlrclick\nbg #ff0000,1\nbtndef \"\"\ngetfunction\nbtnwait %1\nend\n";
constexpr const char* kShot = "wait 1000\nclick 0 0\nwait 100\nhold SHIFT\nkey F12\nwait 100\nrelease SHIFT\n"
                              "wait 100\nrclick 1 1\n";

std::string only_file(const std::string& dir) {
  std::string found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) found += entry.path().string();
  return found;
}

TEST(Screenshot, ShiftF12SavesTheWindowInThePicturesFolderAndTheGameDoesNotSeeIt) {
  TempDir home, bin, game, out;
  game.script(kGame);
  // No xdg-user-dir on the way: the folder is $HOME/Pictures.
  ScopedEnv h("HOME", home.path()), p("PATH", bin.path());
  auto r = testkit::run_zephel(game, kShot, {"--screenshot", out.file("end.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), -1);  // the right click, not F12's -32
  std::string name = std::filesystem::path(game.path()).filename().string();
  std::string shot = home.file("Pictures/" + name + "-20000101-000001.png");
  ASSERT_TRUE(std::filesystem::exists(shot)) << only_file(home.file("Pictures")) << "\n" << r.err;
  EXPECT_NE(r.err.find("screenshot saved to " + shot), std::string::npos) << r.err;
  std::string a, b;
  {
    TempDir probe;
    std::filesystem::copy_file(shot, probe.file("a.png"));
    std::filesystem::copy_file(out.file("end.png"), probe.file("b.png"));
    a = probe.read("a.png");
    b = probe.read("b.png");
  }
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);  // the same picture as the end-of-run screenshot
}

TEST(Screenshot, TheFolderComesFromXdgUserDirAndTwoShotsKeepBoth) {
  TempDir home, bin, pics, game;
  game.script(kGame);
  bin.write("xdg-user-dir", "#!/bin/sh\necho " + pics.path() + "\n");
  chmod(bin.file("xdg-user-dir").c_str(), 0755);
  ScopedEnv h("HOME", home.path()), p("PATH", bin.path() + ":/usr/bin:/bin");
  auto r = testkit::run_zephel(game, "wait 1000\nclick 0 0\nwait 100\nhold SHIFT\nkey F12\nkey F12\n"
                                     "wait 100\nrelease SHIFT\nwait 100\nrclick 1 1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string name = std::filesystem::path(game.path()).filename().string();
  EXPECT_TRUE(pics.exists(name + "-20000101-000001.png")) << only_file(pics.path());
  EXPECT_TRUE(pics.exists(name + "-20000101-000001-2.png")) << only_file(pics.path());
}

TEST(Screenshot, PlainF12IsStillTheGamesKey) {
  TempDir home, bin, game;
  game.script(kGame);
  ScopedEnv h("HOME", home.path()), p("PATH", bin.path());
  auto r = testkit::run_zephel(game, "wait 1000\nclick 0 0\nwait 100\nhold F12\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.num(1), -32);
  EXPECT_FALSE(std::filesystem::exists(home.file("Pictures")));
}

}  // namespace
}  // namespace zephel
