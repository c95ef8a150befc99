// Broken scripts get the engine's report or a clear error: never a crash,
// never a hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::run_zephel;

struct BadCase {
  const char* what;
  std::string bytes;   // 0.txt, raw bytes
  int status;
  std::string report;  // expected in standard error
};

const std::string kHead = "*define\ngame\n*start\n";

TEST(BadInput, BrokenScripts) {
  const std::string w300(300, 'w');
  const BadCase cases[] = {
      {"a NUL byte is the end of the script", kHead + std::string("debuglog 0\n\0end\n", 16), 2,
       "スクリプトエラー\nファイルの終端に達しました。"},
      {"a NUL inside a comment", kHead + std::string(";ab\0cd\nend\n", 11), 2,
       "スクリプトエラー\nファイルの終端に達しました。"},
      {"labels after a NUL are never seen", std::string("*define\ngame\n\0*start\nend\n", 25), 2,
       "ラベルエラー\nラベル*startは存在しません"},
      // A lead byte takes the byte after it, even the newline that the loader
      // puts after each file; the run then goes on to the script's end.
      {"a lead byte at the very end", kHead + "\x82", 2, "ファイルの終端に達しました。"},
      {"a lead byte before a newline", kHead + "\x82\nend\n", 2, "ファイルの終端に達しました。"},
      {"bytes that are no Shift-JIS", kHead + "\xFF\xFE\x80\xA0@\nend\n", 0, ""},
      {"a 300-byte word", kHead + w300 + "\n", 2,
       "命令エラー\n長すぎるトークンです:" + std::string(255, 'w') + "\n"},
      {"a 300-byte label", "*define\n*" + w300 + "\n", 2,
       "命令エラー\n長すぎるトークンです:" + std::string(255, 'w') + "\n"},
  };
  for (const BadCase& c : cases) {
    testkit::TempDir game;
    game.write("0.txt", c.bytes);
    auto r = run_zephel(game, "wait 1000\nclick 1 1\n");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    if (!c.report.empty()) {
      EXPECT_NE(r.err.find(c.report), std::string::npos) << c.what << "\n" << r.err;
    }
  }
}

TEST(BadInput, HundredMegabyteLines) {
  const std::size_t kSize = 100u << 20;
  struct Case {
    const char* what;
    std::string line;
    int status;
    const char* report;
  };
  const Case cases[] = {
      {"a comment", ";" + std::string(kSize, 'c'), 0, nullptr},
      {"a text line", std::string(kSize, '1'), 2, "表示する文が長すぎます（754バイトまで）。"},
      {"blanks before an unknown word", std::string(kSize, ' ') + "xyz", 2, "不正な命令\"xyz\"です。"},
  };
  for (const Case& c : cases) {
    testkit::TempDir game;
    game.write("0.txt", kHead + c.line + "\nend\n");
    auto r = run_zephel(game);
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.report) {
      EXPECT_NE(r.err.find(c.report), std::string::npos) << c.what;
    }
    // The report's context keeps the end of the line, not 100 MB of it.
    EXPECT_LT(r.err.size(), 200u * 1024) << c.what;
  }
}

TEST(BadInput, UnreadableScriptFiles) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  for (const char* name : {"0.txt", "tarvek.dat"}) {
    testkit::TempDir game;
    game.write(name, "*define\ngame\n*start\nend\n");
    std::filesystem::permissions(game.file(name), std::filesystem::perms::none);
    auto r = run_zephel(game);
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_NE(r.err.find("ラベル*defineは存在しません"), std::string::npos) << name << r.err;
    std::filesystem::permissions(game.file(name), std::filesystem::perms::owner_all);
  }
}

TEST(BadInput, NoScriptFile) {
  testkit::TempDir game;
  auto r = run_zephel(game);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("エラー\nスクリプトファイルが見つかりません。"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zephel
