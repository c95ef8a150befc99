// Self-voicing: what the player is shown (the story's lines, choices, menu
// entries, boxes) is also said, for a player who cannot read the screen.
// The V key, the window menu and --self-voicing turn it on; --voice-log
// sends it to a file instead of the desktop's speech service.
#include <cstdio>

#include "core/engine.h"
#include "platform/speech.h"

namespace zephel::shell {

namespace {

constexpr const char* kOnText = "読み上げ オン";
constexpr const char* kOffText = "読み上げ オフ";

// The service is opened when voicing is first wanted, so a player who never
// asks for it never waits on it. Its absence is told once per run.
bool have_output(Engine& e) {
  VoiceState& v = e.shell.voice;
  if (v.speech) return true;
  if (v.missing_told) return false;
  std::string error;
  if (!e.options.voice_log.empty()) {
    v.speech = platform::open_speech_log(e.options.voice_log, error);
  } else if (e.platform.headless()) {
    error = "a headless run speaks only into --voice-log";
  } else {
    v.speech = platform::open_speech_service(error);
  }
  if (v.speech) return true;
  std::fprintf(stderr, "zephel: self-voicing is silent: %s\n", error.c_str());
  v.missing_told = true;
  return false;
}

bool only_blanks(std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    auto c = static_cast<unsigned char>(cp932[i]);
    bool ideographic_space = c == 0x81 && i + 1 < cp932.size() && cp932[i + 1] == 0x40;
    if (ideographic_space) ++i;
    else if (c != ' ' && c != '\t') return false;
  }
  return true;
}

void show_check_mark(Engine& e) {
  resources::check_command(e.shell.menu.bar, resources::cmd::kSelfVoicing, e.shell.voice.on);
  redraw_menu_bar(e);
}

}  // namespace

void start_self_voicing(Engine& e) {
  if (!e.options.self_voicing || e.shell.voice.on) return;
  e.shell.voice.on = true;
  have_output(e);
  show_check_mark(e);
}

void toggle_self_voicing(Engine& e) {
  VoiceState& v = e.shell.voice;
  if (v.on) {
    speak(e, kOffText, true);
    v.on = false;
  } else {
    v.on = true;
    v.last_entry.clear();
    speak(e, kOnText, true);
  }
  show_check_mark(e);
}

void speak(Engine& e, std::string_view cp932, bool interrupt) {
  VoiceState& v = e.shell.voice;
  if (!v.on || cp932.empty() || only_blanks(cp932) || !have_output(e)) return;
  v.speech->say(e.platform.to_utf8(cp932), interrupt);
}

void speak_entry(Engine& e, std::string_view cp932) {
  VoiceState& v = e.shell.voice;
  // Redrawing the same highlight says nothing new.
  if (!v.on || cp932 == v.last_entry) return;
  v.last_entry.assign(cp932);
  speak(e, cp932, true);
}

}  // namespace zephel::shell
