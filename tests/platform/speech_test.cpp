// The speech log: one line for each text said, whatever the text holds.
#include <gtest/gtest.h>

#include "platform/speech.h"
#include "testkit/testkit.h"

namespace zephel {
namespace {

TEST(SpeechLog, OneLineEachAndAppendsToWhatIsThere) {
  testkit::TempDir dir;
  dir.write("voice.txt", "before\n");
  std::string error;
  {
    auto log = platform::open_speech_log(dir.file("voice.txt"), error);
    ASSERT_TRUE(log) << error;
    log->say("二行の\nテキスト\r\n", true);
    log->say("次", false);
    // Read while it is still open: each line is on disk at once.
    EXPECT_EQ(dir.read("voice.txt"), "before\n二行の テキスト  \n次\n");
  }
}

TEST(SpeechLog, AFileThatCannotBeMadeIsAnError) {
  testkit::TempDir dir;
  std::string error;
  EXPECT_FALSE(platform::open_speech_log(dir.file("no/such/dir/voice.txt"), error));
  EXPECT_NE(error.find("no/such/dir"), std::string::npos);
}

}  // namespace
}  // namespace zephel
