// The game-file resolver: Windows names (backslashes, any case) mapped onto
// the game directory, and nothing outside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

struct ResolveCase {
  const char* name;
  const char* found;  // relative real path, or null for "not found / refused"
};

TEST(FileResolver, ResolvesWindowsNamesInsideTheGame) {
  testkit::TempDir game;
  game.write("Data/Pic.BMP", "p");
  game.write("0.txt", "s");
  game.write("sub/Deep/x.TXT", "x");
  game.write("exact.txt", "lower");
  game.write("EXACT.txt", "upper");
  platform::FileResolver files(game.path());
  const ResolveCase cases[] = {
      {"data\\pic.bmp", "Data/Pic.BMP"},
      {"DATA/PIC.bmp", "Data/Pic.BMP"},
      {"0.TXT", "0.txt"},
      {"sub\\deep\\X.txt", "sub/Deep/x.TXT"},
      {".\\0.txt", "0.txt"},
      {"data\\\\pic.bmp", "Data/Pic.BMP"},
      {"EXACT.txt", "EXACT.txt"},  // an exact match wins over another case
      {"exact.txt", "exact.txt"},
      {"missing.txt", nullptr},
      {"data\\missing.bmp", nullptr},
      {"0.txt\\x", nullptr},
      {"", nullptr},
      {"..\\x", nullptr},
      {"data\\..\\0.txt", nullptr},
      {"data/../../etc/passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"\\0.txt", nullptr},
      {"C:\\0.txt", nullptr},
      {"c:0.txt", nullptr},
  };
  for (const ResolveCase& c : cases) {
    std::optional<std::string> path = files.resolve(c.name);
    if (!c.found) {
      EXPECT_FALSE(path) << c.name << " -> " << path.value_or("");
      EXPECT_FALSE(files.exists(c.name)) << c.name;
      continue;
    }
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, game.path() + "/" + c.found) << c.name;
  }
}

TEST(FileResolver, PathForWriting) {
  testkit::TempDir game;
  game.write("Save/Old.DAT", "o");
  platform::FileResolver files(game.path());
  const ResolveCase cases[] = {
      {"save\\new.dat", "Save/new.dat"},    // the directory as on disk
      {"SAVE\\old.dat", "Save/Old.DAT"},    // an existing file is overwritten
      {"newdir\\f.txt", "newdir/f.txt"},
      {"debuglog.txt", "debuglog.txt"},
      {"..\\evil.txt", nullptr},
      {"/tmp/evil.txt", nullptr},
      {"D:\\evil.txt", nullptr},
      {"", nullptr},
  };
  for (const ResolveCase& c : cases) {
    std::optional<std::string> path = files.path_for_writing(c.name);
    if (!c.found) {
      EXPECT_FALSE(path) << c.name;
      continue;
    }
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, game.path() + "/" + c.found) << c.name;
  }
}

TEST(Files, AtomicWriteReplacesWholeFilesAndLeavesNoTemporary) {
  testkit::TempDir dir;
  std::string path = dir.file("state.dat");
  ASSERT_TRUE(platform::write_file_atomic(path, "first"));
  ASSERT_TRUE(platform::write_file_atomic(path, std::string("se\0cond", 7)));
  EXPECT_EQ(platform::read_file(path), std::string("se\0cond", 7));
  EXPECT_EQ(platform::file_size(path), 7u);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(platform::write_file_atomic(dir.file("no/such/dir/x"), "x"));
  EXPECT_FALSE(platform::read_file(dir.file("missing")));
  EXPECT_FALSE(platform::file_size(dir.path()));  // a directory has no file size

  ASSERT_TRUE(platform::append_file(dir.file("log.txt"), "a\r\n"));
  ASSERT_TRUE(platform::append_file(dir.file("log.txt"), "b\r\n"));
  EXPECT_EQ(dir.read("log.txt"), "a\r\nb\r\n");
}

namespace fs = std::filesystem;

// Regression: a FIFO named like a game file blocked the loader in open(), and
// a link inside the game folder let a game read any file of the user.
TEST(FileResolver, FindsOnlyRegularFilesThatStayInsideTheGame) {
  testkit::TempDir game, outside;
  game.write("pics/real.bmp", "in");
  outside.write("secret.bmp", "out");
  ASSERT_EQ(::mkfifo(game.file("fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("pics/real.bmp", game.file("in.bmp"));
  fs::create_symlink("pics", game.file("pics2"));
  fs::create_symlink(outside.file("secret.bmp"), game.file("out.bmp"));
  fs::create_symlink(outside.path(), game.file("ext"));
  fs::create_symlink("../" + fs::path(outside.path()).filename().string(), game.file("up"));
  fs::create_symlink("nowhere.bmp", game.file("gone.bmp"));
  platform::FileResolver files(game.path());
  const ResolveCase cases[] = {
      {"pics\\real.bmp", "pics/real.bmp"},
      {"IN.bmp", "in.bmp"},                 // a link that stays inside is fine
      {"pics2\\Real.bmp", "pics2/real.bmp"},
      {"fifo.txt", nullptr},                // not a regular file: absent
      {"pics", nullptr},                    // a directory is no game file
      {"out.bmp", nullptr},
      {"ext\\secret.bmp", nullptr},
      {"up\\secret.bmp", nullptr},        // a relative link that climbs out
      {"gone.bmp", nullptr},
  };
  testing::internal::CaptureStderr();
  for (const ResolveCase& c : cases) {
    std::optional<std::string> path = files.resolve(c.name);
    if (!c.found) {
      EXPECT_FALSE(path) << c.name << " -> " << path.value_or("");
      continue;
    }
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, game.path() + "/" + c.found) << c.name;
  }
  EXPECT_FALSE(files.exists("out.bmp"));  // asked again: told once
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("zephel: refused " + game.file("out.bmp") + ": a link leads outside"), std::string::npos) << err;
  EXPECT_NE(err.find("refused " + game.file("ext/secret.bmp")), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  // The readers never block on a FIFO, whoever resolved the path.
  EXPECT_FALSE(platform::read_file(game.file("fifo.txt")));
  EXPECT_EQ(platform::open_regular_file(game.file("fifo.txt")), nullptr);
  std::vector<char> out{'x'};
  EXPECT_FALSE(platform::read_file_append(game.file("fifo.txt"), out));
  EXPECT_EQ(out.size(), 1u);
}

TEST(FileResolver, WritesDoNotFollowLinksOutOfTheGame) {
  testkit::TempDir game, outside;
  game.write("pics/real.bmp", "in");
  fs::create_symlink(outside.path(), game.file("ext"));
  fs::create_symlink(outside.file("log.txt"), game.file("debuglog.txt"));  // dangling, outside
  fs::create_symlink("pics", game.file("shots"));
  platform::FileResolver files(game.path());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(files.path_for_writing("ext\\a.bmp"));
  EXPECT_FALSE(files.path_for_writing("ext\\new\\a.bmp"));
  EXPECT_FALSE(files.path_for_writing("debuglog.txt"));
  EXPECT_EQ(files.path_for_writing("shots\\a.bmp"), game.file("shots/a.bmp"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("refused " + game.file("debuglog.txt")), std::string::npos) << err;
}

// A script names files in CP932; a game unpacked on Linux has them in UTF-8.
TEST(FileResolver, Cp932AndUtf8NamesFindEachOther) {
  testkit::TempDir game;
  game.write("背景A.bmp", "utf8");                      // the name in UTF-8
  game.write(testkit::sjis("立ち絵.BMP"), "cp932");     // the name in CP932
  game.write("画像/顔.bmp", "deep");
  game.write(testkit::sjis("ア.bmp"), "trail byte 0x41");  // lowering it must not matter
  platform::FileResolver files(game.path());
  const ResolveCase cases[] = {
      {"背景a.BMP", "背景A.bmp"},
      {"立ち絵.bmp", nullptr},  // filled in below: the CP932 file
      {"画像\\顔.BMP", "画像/顔.bmp"},
      {"ア.BMP", nullptr},
  };
  const std::string cp932_names[] = {testkit::sjis("背景a.BMP"), testkit::sjis("立ち絵.bmp"),
                                     testkit::sjis("画像\\顔.BMP"), testkit::sjis("ア.BMP")};
  const std::string found[] = {"背景A.bmp", testkit::sjis("立ち絵.BMP"), "画像/顔.bmp", testkit::sjis("ア.bmp")};
  for (int i = 0; i < 4; ++i) {
    // The CP932 name and the UTF-8 name both find the file.
    for (const std::string& name : {cp932_names[i], std::string(cases[i].name)}) {
      std::optional<std::string> path = files.resolve(name);
      ASSERT_TRUE(path) << cases[i].name;
      EXPECT_EQ(*path, game.path() + "/" + found[i]) << cases[i].name;
    }
  }
  EXPECT_FALSE(files.resolve(testkit::sjis("画像\\..\\..\\背景A.bmp")));
  EXPECT_FALSE(files.resolve(testkit::sjis("背景B.bmp")));
}

// The temporary files of atomic writes carry a mark no game file has; those
// a killed run left behind go at the next start.
TEST(Files, StalePartialWritesAreRemovedAndNothingElse) {
  const struct {
    const char* name;
    bool ours;
  } names[] = {
      {"save1.dat.zephel-partial-Ab12Cd", true},
      {"gloval.sav.zephel-partial-000000", true},
      {".zephel-partial-Ab12Cd", false},           // no name before the mark
      {"save1.dat.zephel-partial-Ab12C", false},   // five, not six
      {"save1.dat.zephel-partial-Ab12Cde", false},
      {"save1.dat.zephel-partial-Ab_2Cd", false},
      {"save1.dat.tmpAb12Cd", false},
      {"save1.dat", false},
  };
  for (const auto& n : names) EXPECT_EQ(platform::is_partial_write_name(n.name), n.ours) << n.name;

  testkit::TempDir dir;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& n : names) {
    dir.write(n.name, "x");
    fs::last_write_time(dir.file(n.name), old);
  }
  dir.write("fresh.dat.zephel-partial-Ab12Cd", "being written");  // another engine's write in progress
  fs::create_directory(dir.file("d.zephel-partial-Ab12Cd"));
  fs::last_write_time(dir.file("d.zephel-partial-Ab12Cd"), old);
  EXPECT_EQ(platform::remove_stale_partial_writes(dir.path()), 2);
  for (const auto& n : names) EXPECT_EQ(dir.exists(n.name), !n.ours) << n.name;
  EXPECT_TRUE(dir.exists("fresh.dat.zephel-partial-Ab12Cd"));
  EXPECT_TRUE(dir.exists("d.zephel-partial-Ab12Cd"));
}

}  // namespace
}  // namespace zephel
