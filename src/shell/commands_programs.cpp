// Outside programs. `shell` opens only web and mail addresses, through
// xdg-open; `winexec` starts a program of the game folder, and only when
// the player allowed it (--allow-plugins). Neither goes through a shell.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "platform/process.h"
#include "shell/shell_internal.h"

namespace zephel {

namespace {

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Collects the programs that have ended, so none stays a zombie.
void collect_ended(Engine& e) {
  std::erase_if(e.shell.programs, [](int pid) { return platform::collect_program(pid); });
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (core::ascii_lower(s[i]) != prefix[i]) return false;
  return true;
}

// A web or mail address, with nothing in it that a terminal or a command
// line would read as something else.
bool openable_address(std::string_view a) {
  if (!starts_with_nocase(a, "http:") && !starts_with_nocase(a, "https:") && !starts_with_nocase(a, "mailto:"))
    return false;
  for (char c : a)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// Words of a command line: blanks separate them, double quotes group
// blanks into a word and are dropped. Shift-JIS pairs are kept whole.
std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (core::is_sjis_lead(static_cast<unsigned char>(c)) && i + 1 < line.size()) {
      word.append(line.substr(i, 2));
      in_word = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

// The wait of `winexec`: messages are handled meanwhile; it ends when the
// program sends the resume signal, and the end signal ends the game.
void wait_for_program(Engine& e) {
  for (;;) {
    interaction::pump_one_message(e);
    switch (platform::take_program_signal()) {
      case platform::ProgramSignal::Resume: return;
      case platform::ProgramSignal::End: shell::close_window(e);  // ends the run
      case platform::ProgramSignal::None: break;
    }
    if (e.shell.quit) return;
    collect_ended(e);
    // The outside program runs in real time, also under the virtual clock.
    if (e.platform.headless() &&
        e.platform.sleep_ms(10, platform::WaitFor::Time) == platform::SleepResult::TimeLimit)
      interaction::end_run_out_of_time(e);
    platform::sleep_until_signal(10);
  }
}

}  // namespace

// shell address
void cmd_shell(Engine& e) {
  std::string address = core::read_string_arg(e);
  std::string shown = e.platform.to_utf8(address);
  collect_ended(e);
  if (!openable_address(address)) {
    say("shell: \"" + shown + "\" not opened: only http:, https: and mailto: addresses are");
    return;
  }
  if (e.platform.headless()) {
    say("shell: would open " + shown + " with xdg-open");
    return;
  }
  std::string why;
  int pid = platform::start_program({"xdg-open", shown}, true, {}, why);
  if (pid < 0) say("shell: xdg-open could not be started: " + why);
  else e.shell.programs.push_back(pid);
}

// winexec command line, wait
void cmd_winexec(Engine& e) {
  std::string line = core::read_string_arg(e);
  core::expect_comma(e);
  bool wait = core::read_int_arg(e) != 0;
  std::string shown = e.platform.to_utf8(line);
  collect_ended(e);
  if (!e.plugin.allowed) {
    std::vector<std::string>& told = e.shell.refused_programs;
    if (std::find(told.begin(), told.end(), line) == told.end()) {
      told.push_back(line);
      say("winexec: the game wanted to start \"" + shown + "\"; programs start only with --allow-plugins");
    }
    return;
  }
  std::vector<std::string> words = split_command_line(line);
  std::optional<std::string> path;
  if (!words.empty()) path = e.files.resolve(words[0]);
  if (!path || !platform::is_executable_file(*path)) {
    say("winexec: \"" + shown + "\" names no program inside the game folder");
    return;
  }
  sound::close_cd(e);
  sound::stop_wave(e);
  std::vector<std::string> argv{*path};
  for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(e.platform.to_utf8(words[i]));
  // Watched before the start, so a program that answers at once is heard.
  platform::watch_program_signals();
  std::string why;
  int pid = platform::start_program(argv, false, e.files.root(), why);
  if (pid < 0) {
    say("winexec: \"" + shown + "\" could not be started: " + why);
    return;
  }
  e.shell.programs.push_back(pid);
  if (wait) wait_for_program(e);
}

}  // namespace zephel
