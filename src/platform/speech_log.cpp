// The speech log: what would be spoken, one line each, flushed at once so a
// run that is killed keeps it.
#include <cstdio>

#include "platform/speech.h"

namespace zephel::platform {

namespace {

class SpeechLog final : public Speech {
 public:
  explicit SpeechLog(std::FILE* f) : file_(f) {}
  ~SpeechLog() override { std::fclose(file_); }

  void say(std::string_view utf8, bool) override {
    std::string line(utf8);
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

}  // namespace

std::unique_ptr<Speech> open_speech_log(const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    error = "cannot open " + path;
    return nullptr;
  }
  return std::make_unique<SpeechLog>(f);
}

}  // namespace zephel::platform
