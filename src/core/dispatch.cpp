#include "core/dispatch.h"
#include "core/known_commands.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "core/stop.h"

namespace zephel::core {

namespace {

void warn_partial(const CommandInfo& c) {
  // Once per command and process: enough to tell an author what is missing.
  static std::unordered_set<std::string_view> warned;
  if (!warned.insert(c.name).second) return;
  std::fprintf(stderr, "zephel: warning: command \"%.*s\" is only partly built: %.*s\n",
               static_cast<int>(c.name.size()), c.name.data(),
               static_cast<int>(c.missing.size()), c.missing.data());
}

bool run_builtin(Engine& e, std::string_view word, const CommandInfo* c, int define_phase) {
  if (!c || (c->phase == Phase::Define && define_phase == 0)) return false;
  if (c->status == Status::NotBuilt)
    report_error(e, "エラー", "command \"" + std::string(word) + "\" is not built yet");
  if (c->status == Status::Partial) warn_partial(*c);
  c->handler(e);
  return true;
}

bool run_lua_command(Engine& e, std::string_view word) {
  const std::string* function = lua::find_command(e, word);
  if (!function) return false;
  // A failed Lua command ends the process without a report of its own.
  if (!lua::call_function(e, *function)) {
    shell::shutdown(e);
    throw EngineStop{kExitScriptError};
  }
  return true;
}

void run_user_command(Engine& e, std::string_view word) {
  if (e.flow.stack.size() > 999)
    report_error(e, "スタックエラー", "defsub文のせいでスタックが溢れました。");
  flow::push_return(e, e.script.cursor);
  jump_to_label(e, word);
}

bool run_voice_word(Engine& e, std::string_view word) {
  if (word.substr(0, 2) == "dv") {
    sound::play_voice_word(e, sound::VoiceWord::Channel0, word.substr(2));
  } else if (word.substr(0, 2) == "mv") {
    sound::play_voice_word(e, sound::VoiceWord::Music, word.substr(2));
  } else if (word.substr(0, 1) == "v") {
    sound::play_voice_word(e, sound::VoiceWord::Wave, word.substr(1));
  } else {
    return false;
  }
  return true;
}

std::string_view builtin_name(std::string_view word) {
  if (!word.empty() && word[0] == '_') word.remove_prefix(1);  // `_goto` is always the built-in goto
  return word;
}

void dispatch(Engine& e, std::string_view word, const CommandInfo* builtin, int define_phase) {
  if (e.input.reset_pending) {
    shell::reset(e);
    return;
  }
  if (e.debug.window_open) trace_command(e, word);
  bool underscore = !word.empty() && word[0] == '_';
  word = builtin_name(word);
  if (!underscore) {
    if (!e.lua.commands.empty() && run_lua_command(e, word)) return;
    if (!e.flow.user_commands.empty() && flow::is_user_command(e, word))
      return run_user_command(e, word);
  }
  if (run_builtin(e, word, builtin, define_phase)) return;
  if (run_voice_word(e, word)) return;
  report_error(e, "構文エラー", "不正な命令\"" + std::string(word) + "\"です。");
}

// ---- the command word cache

constexpr std::size_t kCachedWordBytes = sizeof(CachedWord::lower);

// The commands of scripts' loops that touch only variables, the cursor,
// the gosub stack and the logs, and never wait, draw, call Lua or look at
// input (a report ends the run): after them the run loop's checks stand.
bool keeps_calm(std::string_view name) {
  static const std::unordered_set<std::string_view> kCalm = {
      "add",  "sub",  "mul",  "div",  "mod",   "inc",   "dec",   "rnd",      "rnd2",
      "mov",  "mov3", "mov4", "mov5", "mov6",  "mov7",  "mov8",  "mov9",     "mov10",
      "movl", "cmp",  "len",  "mid",  "itoa",  "itoa2", "atoi",  "for",      "next",
      "break", "goto", "gosub", "if", "notif", "skip",  "jumpf", "jumpb",    "tablegoto"};
  return kCalm.count(name) > 0;
}

}  // namespace

CommandWord read_command_word(Engine& e) {
  ScriptState& s = e.script;
  const char* b = s.buffer.data();
  std::int32_t start = s.cursor;
  while (b[start] == ' ' || b[start] == '\t') ++start;
  s.cursor = start;
  CachedWord& c = s.word_cache[static_cast<std::size_t>(start) % kWordCacheSlots];
  CommandWord w;
  if (c.offset == start && c.epoch == s.sites.epoch && !c.over_separators) {
    // The entry's word is used before anything can overwrite it: a command
    // reading other words runs only after the dispatcher has looked.
    w.remembered = c.lower;
    w.length = c.length;
    w.builtin = c.builtin;
    s.cursor = c.end;
    return w;
  }
  w.read = read_token(e);
  w.builtin = find_command(builtin_name(w.read));
  std::size_t length = w.read.size();
  // The execution area past the script's end is written over by every
  // command given from outside: its words are read afresh.
  if (length > 0 && length <= kCachedWordBytes && start < s.length) {
    c.epoch = s.sites.epoch;
    c.offset = start;
    c.end = s.cursor;
    c.length = static_cast<std::uint8_t>(length);
    std::memcpy(c.lower, w.read.data(), length);
    c.builtin = w.builtin;
    bool underscore = w.read[0] == '_';
    c.plain = w.builtin && w.builtin->status == Status::Built && w.builtin->handler &&
              w.builtin->phase != Phase::Define && (underscore || !flow::is_user_command(e, w.read));
    c.keeps_calm = c.plain && keeps_calm(w.builtin->name);
    c.over_separators = false;
  }
  return w;
}

void remember_word_after_separators(Engine& e, std::int32_t from, const CachedWord& word) {
  ScriptState& s = e.script;
  if (from < 0 || from >= s.length) return;  // the execution area is read afresh
  CachedWord& slot = s.word_cache[static_cast<std::size_t>(from) % kWordCacheSlots];
  if (&slot == &word) return;  // a run as long as the cache: the word stays
  slot = word;
  slot.offset = from;
  slot.over_separators = true;
}

void dispatch_command(Engine& e, std::string_view word, int define_phase) {
  dispatch(e, word, find_command(builtin_name(word)), define_phase);
}

void dispatch_command(Engine& e, const CommandWord& word, int define_phase) {
  dispatch(e, word.text(), word.builtin, define_phase);
}

void exec_word(Engine& e, std::string_view text) {
  ScriptState& s = e.script;
  // The area holds 1535 bytes and the NUL; a longer text is cut there.
  std::size_t n = std::min<std::size_t>(text.size(), kExecAreaSize - 1);
  if (const void* nul = std::memchr(text.data(), 0, n))
    n = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
  char* area = s.buffer.data() + s.exec_area;
  bool was_active = s.exec_active;
  // A nested call (a plug-in's or Lua's command run from inside one given
  // as text) reuses the area: the outer text is put back afterwards, so the
  // outer command goes on reading its own arguments.
  std::string outer_area, outer_text;
  if (was_active) {
    outer_area.assign(area, kExecAreaSize);
    outer_text = s.exec_text;
  }
  std::memcpy(area, text.data(), n);
  area[n] = '\0';
  std::int32_t saved = s.cursor;
  s.exec_active = true;
  s.exec_text.assign(text.data(), n);
  s.cursor = s.exec_area;
  std::string word = read_token(e);
  dispatch_command(e, word, e.shell.define_phase);
  if (s.cursor >= s.exec_area) s.cursor = saved;  // the command did not jump
  s.exec_active = was_active;
  if (was_active) {
    std::memcpy(area, outer_area.data(), kExecAreaSize);
    s.exec_text = std::move(outer_text);
  }
}

}  // namespace zephel::core
