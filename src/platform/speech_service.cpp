// The desktop's speech service through its client library, when the engine
// was built with it (ZEPHEL_HAVE_SPEECHD); without it there is no service.
#include "platform/speech.h"

#ifdef ZEPHEL_HAVE_SPEECHD
#include <libspeechd.h>

#include <cstdlib>
#endif

namespace zephel::platform {

#ifdef ZEPHEL_HAVE_SPEECHD

namespace {

class SpeechService final : public Speech {
 public:
  explicit SpeechService(SPDConnection* c) : connection_(c) {}
  ~SpeechService() override { spd_close(connection_); }

  void say(std::string_view utf8, bool interrupt) override {
    if (interrupt) spd_cancel(connection_);
    spd_say(connection_, interrupt ? SPD_MESSAGE : SPD_TEXT, std::string(utf8).c_str());
  }

 private:
  SPDConnection* connection_;
};

}  // namespace

std::unique_ptr<Speech> open_speech_service(std::string& error) {
  char* why = nullptr;
  // Started on demand when the desktop has the service installed but idle.
  SPDConnection* c = spd_open2("zephel", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &why);
  if (!c) {
    error = why ? why : "no speech service";
    std::free(why);
    return nullptr;
  }
  return std::make_unique<SpeechService>(c);
}

#else

std::unique_ptr<Speech> open_speech_service(std::string& error) {
  error = "this build has no speech support";
  return nullptr;
}

#endif

}  // namespace zephel::platform
