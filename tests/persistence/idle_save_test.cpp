// A wait that idles past a second writes the state files then, not only at
// the end of the run, so a crash or a power cut later loses nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "text/text_rig.h"

namespace zephel {
namespace {

using testrig::TextRig;

struct Case {
  const char* what;
  std::string input;
  bool written;
};

TEST(IdleSave, WaitsIdlingPastASecondWriteTheGlobals) {
  const Case cases[] = {
      {"a click after 1.5 s", "wait 1500\nclick 300 300\n", true},
      {"a click after 0.5 s", "wait 500\nclick 300 300\n", false},
  };
  for (bool button_wait : {false, true}) {
    for (const Case& c : cases) {
      TextRig rig(c.input);
      Engine& e = rig.e();
      e.input.skip_mode = false;
      e.text.text_speed = 0;
      e.vars.global_save = true;
      e.vars.num[300] = 77;
      if (button_wait) interaction::button_wait(e, interaction::ButtonMode::Plain);
      else rig.show("あ@");
      EXPECT_EQ(rig.dir.exists("gloval.sav"), c.written) << c.what << (button_wait ? " (btnwait)" : "");
      if (c.written) EXPECT_EQ(rig.dir.read("gloval.sav").substr(500, 4), std::string("\x4d\0\0\0", 4));
    }
  }
}

}  // namespace
}  // namespace zephel

namespace zephel {
namespace {

ino_t inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A file whose bytes did not change is left alone; a change writes it anew.
TEST(IdleSave, UnchangedFilesAreNotWrittenAgain) {
  TextRig rig;
  Engine& e = rig.e();
  e.vars.global_save = true;
  persistence::save_persistent_state(e);
  const std::string globals = rig.dir.file("gloval.sav"), env = rig.dir.file("envdata");
  ino_t g0 = inode(globals), e0 = inode(env);
  ASSERT_NE(g0, 0u);
  persistence::save_persistent_state(e);
  EXPECT_EQ(inode(globals), g0);
  EXPECT_EQ(inode(env), e0);
  e.vars.num[4000] = 1;
  persistence::save_persistent_state(e);
  EXPECT_NE(inode(globals), g0);
  EXPECT_EQ(inode(env), e0);
  std::filesystem::remove(env);  // gone from the disk: written again
  persistence::save_persistent_state(e);
  EXPECT_NE(inode(env), 0u);
}

}  // namespace
}  // namespace zephel
