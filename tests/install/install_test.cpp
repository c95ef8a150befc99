// `make install`: the build installed into a temporary prefix has the
// engine, the tools, the manual page and a valid desktop entry with its icon.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/testkit.h"

namespace zephel {
namespace {

using testkit::TempDir;

// Single quotes keep spaces and $ in a path from the shell. The string itself must not contain a
// single quote.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// Returns the command's exit code, or -1 if it could not be started or was ended by a signal.
// std::system gives a wait status, which has to be decoded first.
int shell(const std::string& cmd) {
  int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool have(const char* tool) { return shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// Installs once for the whole suite, since the tests only inspect the result. The prefix and
// status are static because each test gets a fixture object of its own.
struct Installed : ::testing::Test {
  static void SetUpTestSuite() {
    prefix = new TempDir;
    // The output goes into the prefix, so a failed install can print its own log.
    status = shell("cmake --install " + quote(ZEPHEL_BUILD_DIR) + " --prefix " + quote(prefix->path()) +
                   " >" + quote(prefix->file("install.log")) + " 2>&1");
  }
  static void TearDownTestSuite() { delete prefix; }
  static TempDir* prefix;
  static int status;
};
TempDir* Installed::prefix = nullptr;
// Starts as a failure, so the tests cannot pass unless the install has run.
int Installed::status = -1;

TEST_F(Installed, HasEveryFileInItsPlace) {
  ASSERT_EQ(status, 0) << prefix->read("install.log");
  const char* files[] = {
      "bin/zephel", "bin/zephel-zpa", "bin/zephel-zp2", "bin/zephel-spb", "bin/zephel-zscript",
      "share/man/man1/zephel.1", "share/applications/zephel.desktop",
      "share/icons/hicolor/scalable/apps/zephel.svg",
  };
  for (const char* f : files) EXPECT_TRUE(prefix->exists(f)) << f;
  EXPECT_FALSE(prefix->exists("bin/zephel-demo_assets"));
  // The plug-in headers go along whenever the tree has them.
  std::string headers = std::string(ZEPHEL_SOURCE_DIR) + "/include/zephel";
  // The check is needed because directory_iterator throws on a missing directory.
  if (std::filesystem::is_directory(headers)) {
    for (const auto& h : std::filesystem::directory_iterator(headers))
      EXPECT_TRUE(prefix->exists("include/zephel/" + h.path().filename().string())) << h.path();
  }
}

TEST_F(Installed, TheEngineAndAToolRunFromThePrefix) {
  ASSERT_EQ(status, 0);
  EXPECT_EQ(shell(quote(prefix->file("bin/zephel")) + " --version >/dev/null"), 0);
  // Without arguments the tool exits with 1. A binary that is missing would give 127.
  EXPECT_EQ(shell(quote(prefix->file("bin/zephel-zscript")) + " >/dev/null 2>&1"), 1);  // its usage
}

TEST_F(Installed, TheDesktopEntryIsValidAndNamesTheEngineAndItsIcon) {
  ASSERT_EQ(status, 0);
  std::string entry = prefix->read("share/applications/zephel.desktop");
  // The newlines on both sides make this a whole-line match: Exec=zephel with an argument would
  // fail.
  EXPECT_NE(entry.find("\nExec=zephel\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=zephel\n"), std::string::npos) << entry;
  // rfind with position 0 can match only at the start of the text.
  EXPECT_EQ(prefix->read("share/icons/hicolor/scalable/apps/zephel.svg").rfind("<?xml", 0), 0u);
  // Skipping comes last, so the checks above count even without the tool.
  if (!have("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  EXPECT_EQ(shell("desktop-file-validate " + quote(prefix->file("share/applications/zephel.desktop"))), 0);
}

TEST_F(Installed, TheManualPageIsCleanRoff) {
  ASSERT_EQ(status, 0);
  std::string page = prefix->read("share/man/man1/zephel.1");
  for (const char* section : {".SH OPTIONS", ".SH EXIT STATUS", ".SH INPUT FILE", ".SH ENVIRONMENT"})
    EXPECT_NE(page.find(section), std::string::npos) << section;
  if (!have("groff")) GTEST_SKIP() << "groff is not installed";
  std::string warnings = prefix->file("groff.txt");
  // -ww turns on all warnings and -z drops the formatted page. Warnings need not change the exit
  // code, so the captured text must be empty too.
  EXPECT_EQ(shell("groff -man -ww -z " + quote(prefix->file("share/man/man1/zephel.1")) + " 2>" + quote(warnings)), 0);
  EXPECT_EQ(prefix->read("groff.txt"), "");
}

}  // namespace
}  // namespace zephel
