// The interpreter loop: one element a step, recognised from one byte.
#include "core/run_loop.h"

#include "core/commands.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/known_commands.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "core/stop.h"
#include "persistence/step_marks.h"

namespace zephel::core {

namespace {

// The checks at the top of a step can do nothing: no reset asked for, no
// trap armed, no Lua text handling.
inline bool quiet(const Engine& e) {
  return !e.shell.reset_request && !interaction::trap_live(e.input.trap) && !e.lua.text_handling;
}

using persistence::read_before;

// quiet(), and nothing that the dispatcher does before a command would do
// anything either: no reset pending, no trace window, no Lua command bound.
// Then a word read before as a built command may be run at once.
inline bool calm(const Engine& e) {
  return quiet(e) && !e.input.reset_pending && !e.debug.window_open && e.lua.commands.empty();
}

// The marking of a step start at the cursor (Step::mark_step_read).
void mark_read_here(Engine& e) {
  bool had_bit = false;
  bool was_read = persistence::mark_read(e, e.script.cursor, had_bit);
  if (e.persist.kidoku_mode && !e.persist.kidoku.empty() && !was_read) e.input.skip_mode = false;
}

// A run of blanks and separators is one step per byte. When all is quiet
// the rest of the run is taken at once, each offset marked as read as its
// own step would mark it.
struct SeparatorBytes {
  bool is[256] = {};
  constexpr SeparatorBytes() {
    for (unsigned char c : {'\t', '\n', ' ', ':', '~'}) is[c] = true;
  }
};
constexpr SeparatorBytes kSeparators;

inline bool separator(char c) { return kSeparators.is[static_cast<unsigned char>(c)]; }

[[gnu::noinline]] void take_marked_separators(Engine& e) {
  ScriptState& s = e.script;
  const char* b = s.buffer.data();
  std::int32_t p = s.cursor;
  // The bitmap is looked up here; only the marking call may change it.
  const std::uint8_t* bits = e.persist.kidoku.data();
  std::size_t bytes = e.persist.kidoku.size();
  for (;; ++p) {
    if (!separator(b[p])) break;
    std::size_t byte = static_cast<std::size_t>(p) / 8;
    if (byte < bytes && ((bits[byte] >> (p % 8)) & 1) != 0) continue;
    s.cursor = p;
    mark_read_here(e);
    bits = e.persist.kidoku.data();
    bytes = e.persist.kidoku.size();
  }
  s.cursor = p;
}

inline void take_separators(Engine& e) {
  if (!e.persist.kidoku.empty()) return take_marked_separators(e);
  // Nothing to mark: the common run between commands.
  ScriptState& s = e.script;
  const char* b = s.buffer.data();
  std::int32_t p = s.cursor;
  while (separator(b[p])) ++p;
  s.cursor = p;
}

// The run loop's step for a command met before, with calm() true: when the
// word at the cursor, or after the separators there, is known
// (known_word), steps over it, takes the save point as Step::command does
// and runs it. Otherwise NotKnown, the separators (if any) taken as their
// quiet steps would take them, and the word goes the whole way.
inline KnownRun run_known_command(Engine& e) {
  ScriptState& s = e.script;
  bool marking = !e.persist.kidoku.empty();
  std::int32_t at = s.cursor;
  const CachedWord* c = known_word(s, at);
  if (c && marking && !c->over_separators && !read_before(e, at)) return KnownRun::NotKnown;
  if (!c || (marking && c->over_separators)) {
    if (!separator(s.buffer[static_cast<std::size_t>(at)])) return KnownRun::NotKnown;
    take_separators(e);
    c = known_word(s, s.cursor);
    if (!c || (marking && !read_before(e, s.cursor))) return KnownRun::NotKnown;
    if (!marking) remember_word_after_separators(e, at, *c);
  }
  s.cursor = c->end;
  // As Step::command: the snapshot is written when the command first waits or saves.
  if (!e.persist.autosave_off && e.persist.save_point_armed) persistence::defer_save_point(e);
  bool calm = c->keeps_calm;  // read first: the handler may read other words into the cache
  c->builtin->handler(e);
  return calm ? KnownRun::RanCalm : KnownRun::Ran;
}

struct Step {
  Engine& e;
  int phase;
  bool saved = false;        // a save-point snapshot was taken this step
  bool ran_command = false;

  ScriptState& s() { return e.script; }

  bool at_line_start() const {
    std::int32_t p = e.script.cursor;
    return p == 0 || e.script.at(p - 1) == '\n' || e.script.at(p - 1) == '\r';
  }
  bool lua_text() const { return e.lua.text_handling; }
  bool armed_or_manual() const { return e.persist.autosave_off || e.persist.save_point_armed; }
  void snapshot() {
    persistence::save_point_snapshot(e);
    saved = true;
  }

  void top_checks();
  void mark_step_read();
  void skip_run();
  bool quiet() const;
  void take_separators();
  void element();
  void command();
  void tag_line();
  void finish_tag();
  void bracket_rewrite();
  void english_line();
  void text_line();
  void collect(std::string& line, bool& ended_line);
  void show(const std::string& line);
  void flush_deferred_clear();
};

void refuse_long_line(Engine& e) {
  // A shown line has a fixed 756-byte buffer: a longer one is refused, never cut.
  report_error(e, "エラー", "表示する文が長すぎます（" + std::to_string(kMaxLineText) +
                                "バイトまで）。");
}

void append_fullwidth_number(std::string& out, std::int32_t value) {
  std::int64_t v = value;
  if (v < 0) {
    out += "\x81\x7C";  // －
    v = -v;
  }
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>(v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) {
    out.push_back('\x82');
    out.push_back(static_cast<char>(0x4F + digits[--n]));
  }
}

void Step::top_checks() {
  if (e.shell.reset_request) {
    shell::reset(e);
    e.shell.reset_request = false;
  }
  // Nothing armed: the trap check would do nothing (the common step).
  if (interaction::trap_live(e.input.trap)) interaction::check_traps(e);
  if (lua_text() && e.persist.save_point_armed) {
    char c = s().here();
    // Hook A takes only a newline as a line start (a CR does not count here).
    std::int32_t p = s().cursor;
    bool after_newline = p == 0 || s().at(p - 1) == '\n';
    if (after_newline && c != '\0' && c != '\t' && c != ' ' && c != ':' && c != '~' && c != '*' &&
        c != ';')
      snapshot();
  }
  mark_step_read();
}

// The read-text marking of a step start at the cursor. An offset marked
// before changes nothing (its bit stays set, skip mode is left alone), so
// that common case does not go through the marking call.
inline void Step::mark_step_read() {
  if (e.persist.kidoku.empty() || (s().cursor >= 0 && read_before(e, s().cursor))) return;
  mark_read_here(e);
}

// The rest of a run of separators, taken in this step when all is quiet.
void Step::skip_run() {
  if (quiet()) take_separators();
}

bool Step::quiet() const { return core::quiet(e); }

void Step::take_separators() { core::take_separators(e); }

void Step::element() {
  char c = s().here();
  switch (c) {
    case '\0':
      if (s().builtin_lua)
        fatal_message(e, "エラー", "LuaのZPCOM_main関数が終了してしまいました。");
      report_error(e, "スクリプトエラー", "ファイルの終端に達しました。");
    case '\t': case '\n': case ' ': case ':': case '~':
      ++s().cursor;
      skip_run();
      return;
    case '*':
      persistence::log_label(e, read_label_name(e));
      return;
    case ';':
      while (s().here() != '\n' && s().here() != '\0') ++s().cursor;
      return;
    default:
      break;
  }
  if (c == '[' && e.flow.tag_mode) return tag_line();
  if ((c == '[' || c == '>') && e.text.english_mode) return english_line();
  if (e.flow.tag_mode && e.text.zenkakko && static_cast<unsigned char>(c) == 0x81 &&
      static_cast<unsigned char>(s().at(s().cursor + 1)) == 0x79)
    return bracket_rewrite();
  char l = ascii_lower(c);
  if ((l >= 'a' && l <= 'z') || l == '_') return command();
  text_line();
}

void Step::command() {
  ran_command = true;
  CommandWord word = read_command_word(e);
  if (!e.persist.autosave_off && e.persist.save_point_armed) {
    // Taken when the command first waits or saves: a loop of commands
    // does not write a snapshot per command.
    persistence::defer_save_point(e);
    saved = true;
  }
  dispatch_command(e, word, phase);
  if (e.debug.window_open) step_execution_pause(e);
}

void Step::flush_deferred_clear() {
  e.flow.deferred_clear = false;
  e.text.column = 0;
  e.text.row = 0;
  text::flush_log_page(e);
  text::clear_window(e);
}

void Step::tag_line() {
  if (!lua_text() && armed_or_manual()) snapshot();
  if (e.flow.deferred_clear) flush_deferred_clear();
  if (s().at(s().cursor + 1) == '[') ++s().cursor;
  finish_tag();
}

// From the cursor on a '[': records the tag text, then hands it to the Lua
// callback or the tag routine (which reads it with gettag and returns).
void Step::finish_tag() {
  std::int32_t start = s().cursor + 1, end = start;
  while (s().at(end) != ']' && s().at(end) != '\0') ++end;
  std::string tag(s().ptr(start), static_cast<std::size_t>(end - start));
  text::record_tag_text(e, tag);
  if (lua::has_callback(e, ":tag")) {
    if (!lua::call_callback(e, ":tag", tag))
      report_error(e, "エラー", "タグ処理コールバックでエラーになりました。");
    s().cursor = s().at(end) == ']' ? end + 1 : end;
    e.script.line_tag_done = true;
    return;
  }
  flow::call_tag_routine(e);
  e.script.line_tag_done = true;
  e.persist.save_point_armed = false;
}

// 【...】 at a line start becomes [[...]] in the buffer, for good.
void Step::bracket_rewrite() {
  char* b = s().buffer.data();
  std::int32_t p = s().cursor;
  forget_sites(s().sites);  // the bytes change under what was read here
  b[p] = '[';
  b[p + 1] = '[';
  s().cursor = p + 1;
  for (std::int32_t q = p + 2; q + 1 < s().length && b[q] != '\0'; ++q) {
    if (static_cast<unsigned char>(b[q]) == 0x81 && static_cast<unsigned char>(b[q + 1]) == 0x7A) {
      b[q] = ']';
      b[q + 1] = ']';
      break;
    }
    if (is_sjis_lead(static_cast<unsigned char>(b[q]))) ++q;
  }
  finish_tag();
}

void Step::english_line() {
  ++s().cursor;
  std::string line;
  for (;;) {
    char c = s().here();
    if (c == '\n' || c == '\r' || c == '\0' || c == '@' || c == '\\') break;
    line.push_back(c);
    ++s().cursor;
    if (line.size() > kMaxLineText) refuse_long_line(e);  // an odd line's pad still fits
  }
  if (line.size() % 2 == 1) line.push_back(' ');
  char c = s().here();
  if (c == '@' || c == '\\') {
    line.push_back(c);
    ++s().cursor;
  }
  show(line);
}

void Step::collect(std::string& line, bool& ended_line) {
  bool in_braces = false;
  auto check = [&] {
    if (line.size() > kMaxLineText) refuse_long_line(e);
  };
  for (;;) {
    check();
    std::int32_t p = s().cursor;
    auto c = static_cast<unsigned char>(s().at(p));
    if (is_sjis_lead(c)) {
      line.push_back(static_cast<char>(c));
      if (s().at(p + 1) != '\0') line.push_back(s().at(p + 1));
      s().cursor += s().at(p + 1) != '\0' ? 2 : 1;
      continue;
    }
    if (c == '\0') { ended_line = true; return; }
    if (c == '\n') {
      if (!e.text.page_tag_mode) { ended_line = true; return; }
      int n = static_cast<int>(line.size()) / 2, w = e.text.chars_per_line;
      if (w > 0) {
        int r = w - (n % w);
        if (r != w && r >= 0)
          for (int i = 0; i < r; ++i) { line += "\x81\x40"; check(); }
      }
      ++s().cursor;
      continue;
    }
    if (c == '{') in_braces = true;
    if (c == '}') in_braces = false;
    if (in_braces || c == '{' || c == '}') {
      line.push_back(static_cast<char>(c));
      ++s().cursor;
      continue;
    }
    if ((c == '@' || c == '\\') && (e.flow.textgosub_active || e.text.page_tag_mode)) {
      line.push_back(static_cast<char>(c));
      ++s().cursor;
      ended_line = false;
      return;
    }
    if (c == '$') {
      line += read_string_arg(e);
      continue;
    }
    if ((c == '%' || c == '?') && !(p >= 2 && s().at(p - 2) == '!')) {
      append_fullwidth_number(line, read_int_term(e));
      continue;
    }
    line.push_back(static_cast<char>(c));
    ++s().cursor;
  }
}

void Step::text_line() {
  if (e.flow.deferred_clear) {
    flush_deferred_clear();
    if (!lua_text() && armed_or_manual()) snapshot();
  }
  if (!e.script.line_tag_done && e.flow.tag_mode && at_line_start()) {
    if (!lua_text() && !saved && phase == 0 && e.text.column == 0 && e.text.row == 0 &&
        armed_or_manual())
      snapshot();
    text::record_tag_text(e, "");
    if (lua::has_callback(e, ":tag")) {
      if (!lua::call_callback(e, ":tag", ""))
        report_error(e, "エラー", "タグ処理コールバックでエラーになりました。");
    } else {
      flow::call_tag_routine(e);
      e.script.line_tag_done = true;
      e.persist.save_point_armed = false;
      return;
    }
  }
  if (phase == 1)
    report_error(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
  e.script.line_tag_done = false;
  if (!lua_text() && !e.flow.tag_mode && !saved && e.text.column == 0 && e.text.row == 0)
    snapshot();
  if (lua::has_callback(e, ":text0")) {
    std::int32_t start = s().cursor;
    while (s().here() != '\n' && s().here() != '\0') ++s().cursor;
    std::string raw(s().ptr(start), static_cast<std::size_t>(s().cursor - start));
    if (s().here() == '\n') ++s().cursor;
    if (!lua::call_callback(e, ":text0", raw))
      report_error(e, "エラー", "text0のコールバックでエラーが発生しました。");
    if (e.input.reset_pending) shell::reset(e);
    return;
  }
  std::string line;
  bool ended_line = false;
  collect(line, ended_line);
  if (ended_line) {
    if (e.text.linepage) line.push_back('\\');
    if (e.text.linepage2)
      line.push_back(e.text.row >= e.text.rows - e.text.clickstr_lines ? '\\' : '@');
  }
  show(line);
}

void Step::show(const std::string& line) {
  if (lua::has_callback(e, ":text")) {
    if (!lua::call_callback(e, ":text", line))
      report_error(e, "エラー", "textのコールバックでエラーが発生しました。");
  } else {
    text::display_text(e, line);
  }
  if (e.input.reset_pending) shell::reset(e);
}

}  // namespace

void run_interpreter(Engine& e, int define_phase) {
  e.shell.define_phase = define_phase;
  if (define_phase == 1) {
    jump_to_label(e, "define");
    e.input.trap.label.clear();
    e.shell.game_seen = false;
  }
  skip_blanks(e);
  if (e.shell.stop_request) return;
  // calm() as found after the last command: only commands change what it
  // asks, and the separators taken after it do not.
  bool was_calm = calm(e);
  for (;;) {
    // Work moves the virtual clock, so a loop that never waits still ends.
    if (e.platform.charge_work(interaction::kStepWorkUs)) interaction::end_run_out_of_time(e);
    KnownRun known = was_calm ? run_known_command(e) : KnownRun::NotKnown;
    // Nothing the checks below ask can have changed; the separators after
    // it are taken by the next lookup.
    if (known == KnownRun::RanCalm) continue;
    if (known == KnownRun::Ran) {
      // As Step::command and the checks after it below.
      if (e.debug.window_open) step_execution_pause(e);
      if (e.shell.stop_request) return;
      if (define_phase == 1 && e.shell.game_seen) return;
      if (e.shell.quit) return;
      was_calm = calm(e);
      if (was_calm) take_separators(e);
      continue;
    }
    Step step{e, define_phase};
    step.top_checks();
    step.element();
    if (e.shell.stop_request) return;
    if (step.ran_command) {
      if (define_phase == 1 && e.shell.game_seen) return;
      if (e.shell.quit) return;
      // The separators after a command are steps whose checks would do
      // nothing when all is quiet: taken here, as skip_run does.
      if (quiet(e)) take_separators(e);
    }
    was_calm = calm(e);
  }
}

}  // namespace zephel::core
