// Speaking text for a player who cannot read the screen: the desktop's
// speech service, or a log of what would be said (headless runs, tests).
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zephel::platform {

class Speech {
 public:
  virtual ~Speech() = default;
  // Says one piece of UTF-8 text. `interrupt` drops what is still being
  // said (moving through a menu); otherwise the text queues behind it (the
  // story's lines).
  virtual void say(std::string_view utf8, bool interrupt) = 0;
};

// The desktop's speech service; nullptr and `error` when there is none (or
// the engine was built without its client library).
std::unique_ptr<Speech> open_speech_service(std::string& error);
// Appends each text to `path` as one line (line breaks inside a text become
// blanks); nullptr and `error` when the file cannot be opened.
std::unique_ptr<Speech> open_speech_log(const std::string& path, std::string& error);

}  // namespace zephel::platform
