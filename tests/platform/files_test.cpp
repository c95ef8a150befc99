// The game-file resolver: Windows names (backslashes, any case) mapped onto
// the game directory, and nothing outside it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zephel
