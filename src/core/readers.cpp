#include "core/readers.h"

#include "core/engine.h"
#include "core/error.h"
#include "core/known_commands.h"
#include "core/nesting.h"
#include "core/sjis.h"
#include "core/trace.h"

namespace zephel::core {

namespace {

bool is_word_byte(char c, bool first) {
  char l = ascii_lower(c);
  if ((l >= 'a' && l <= 'z') || l == '_') return true;
  return !first && c >= '0' && c <= '9';
}

void require_paren(Engine& e, char close) {
  skip_blanks(e);
  if (e.script.here() != close)
    report_error(e, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
  ++e.script.cursor;
}

// The `(file)A B` and `[*label]A B` tests: both strings are always read.
std::string pick(Engine& e, bool first) {
  std::string a = read_string_term(e);
  std::string b = read_string_term(e);
  return first ? a : b;
}

// `$n` as a term: the variable itself, read and traced.
const std::string& string_variable(Engine& e) {
  ++e.script.cursor;  // '$'
  std::int32_t n = read_int_term(e);
  if (n < 0 || n > 4095) report_error(e, "エラー", "文字列変数番号が範囲外です。");
  skip_blanks(e);
  const std::string& value = e.vars.str[static_cast<std::size_t>(n)];
  if (e.debug.window_open)
    trace_value(e, "文字列変数$" + std::to_string(n) + "へアクセス：値\"" + value + "\"");
  return value;
}

// The terms after the first of a joined string, `+ term ...`, appended to
// `out`; `before` bytes stand in front of `out` in the whole string, for
// the length checks.
void join_rest(Engine& e, std::size_t before, std::string& out) {
  while (e.script.here() == '+') {
    ++e.script.cursor;
    if (before + out.size() > kMaxJoinedString) report_error(e, "エラー", "文字列が長すぎます。");
    out += read_string_term(e);
    if (before + out.size() > kMaxJoinedString) report_error(e, "エラー", "文字列が長すぎます。");
  }
}

std::string read_literal(Engine& e) {
  ScriptState& s = e.script;
  ++s.cursor;  // opening quote
  std::int32_t start = s.cursor;
  for (;;) {
    char c = s.here();
    if (c == '"') break;
    // The script's NUL inside a literal is as much an unclosed line.
    if (c == '\n' || c == '\0') report_error(e, "構文エラー", "文字列中に改行が有ります。");
    ++s.cursor;
    if (static_cast<std::size_t>(s.cursor - start) > kMaxLiteral)
      report_error(e, "構文エラー",
                   "文字列が長すぎます。:" + std::string(s.ptr(start), kMaxLiteral + 1));
  }
  std::string out(s.ptr(start), static_cast<std::size_t>(s.cursor - start));
  ++s.cursor;
  skip_blanks(e);
  return out;
}

}  // namespace

void report_too_deep(Engine& e) {
  report_error(e, "構文エラー",
               "式の入れ子が深すぎます（" + std::to_string(kMaxTermNesting) + "段まで）。");
}

void skip_blanks(Engine& e) {
  ScriptState& s = e.script;
  const char* b = s.buffer.data();
  std::int32_t c = s.cursor;
  while (b[c] == ' ' || b[c] == '\t') ++c;
  s.cursor = c;
}

std::string read_token(Engine& e) {
  skip_blanks(e);
  ScriptState& s = e.script;
  // Measure the word first and build the string once: every command word
  // and alias goes through here.
  const char* p = s.ptr(s.cursor);
  std::size_t n = 0;
  if (is_word_byte(p[0], true)) {
    n = 1;
    while (n <= kMaxToken && is_word_byte(p[n], false)) ++n;
  }
  std::string out(p, n);
  for (char& c : out) c = ascii_lower(c);
  s.cursor += static_cast<std::int32_t>(n);
  if (n > kMaxToken) report_error(e, "命令エラー", "長すぎるトークンです:" + out);
  skip_blanks(e);
  return out;
}

void expect_comma(Engine& e) {
  skip_blanks(e);
  if (e.script.here() != ',')
    report_error(e, "構文エラー", "コンマが必要なところにコンマが有りません。");
  ++e.script.cursor;
  skip_blanks(e);
}

bool comma_follows(Engine& e) {
  skip_blanks(e);
  return e.script.here() == ',';
}

std::string read_string_arg(Engine& e) {
  std::string out = read_string_term(e);
  if (e.script.here() == '+') {
    // Room for what is usually joined, so the first join does not copy again.
    out.reserve(out.size() + 32);
    join_rest(e, 0, out);
  }
  return out;
}

void assign_string_arg(Engine& e, std::string& target) {
  skip_blanks(e);
  if (e.script.here() != '$') {
    target = read_string_arg(e);
    return;
  }
  const std::string& first = string_variable(e);
  bool joined = e.script.here() == '+';
  if (&first != &target || !joined) {
    std::string out;
    out.reserve(first.size() + (joined ? 32 : 0));
    out = first;
    join_rest(e, 0, out);
    target = std::move(out);
    return;
  }
  // `$n + ...` into $n: the rest is read first (it may read $n too) and
  // appended, so a string built up in a loop is not copied at every join.
  std::string rest;
  join_rest(e, target.size(), rest);
  target += rest;
}

std::string read_string_term(Engine& e) {
  skip_blanks(e);
  ScriptState& s = e.script;
  switch (s.here()) {
    // The two tests hold string terms; `$` holds an integer term, which
    // counts its own nesting.
    case '(': {  // (file)A B: A when the file was logged
      TermNesting level(e);
      ++s.cursor;
      std::string file = read_string_term(e);
      require_paren(e, ')');
      return pick(e, persistence::file_logged(e, file));
    }
    case '[': {  // [*label]A B: A when the label was passed
      TermNesting level(e);
      ++s.cursor;
      std::string label = read_label(e);
      require_paren(e, ']');
      return pick(e, persistence::label_logged(e, label));
    }
    case '$':
      return string_variable(e);
    case '"':
      return read_literal(e);
    default: {
      std::string name = read_token(e);
      const std::string* value = values::find_string_alias(e, name);
      if (!value) report_error(e, "構文エラー", "文字列が来るべきところに文字列がありません。");
      return *value;
    }
  }
}

std::string read_label(Engine& e) {
  skip_blanks(e);
  ScriptState& s = e.script;
  if (s.here() == '$' || s.here() == '"') {
    std::string text = read_string_arg(e);
    if (text.empty() || text[0] != '*')
      report_error(e, "実行時エラー",
                   "ラベル名を指定すべきところで文字列が代わりに指定されましたが、"
                   "文字列の先頭が*ではありません。");
    return text.substr(1);
  }
  if (s.here() != '*')
    report_error(e, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
  return read_label_name(e);
}

std::string read_label_name(Engine& e) {
  ++e.script.cursor;  // '*'
  return read_token(e);
}

std::uint32_t read_colour(Engine& e) {
  ScriptState& s = e.script;
  std::string digits;
  if (s.here() == '#') {
    digits.assign(s.ptr(s.cursor + 1), 6);
    for (char c : digits)
      if (c == '\0') digits.resize(0);  // never read past the NUL
    s.cursor += static_cast<std::int32_t>(digits.empty() ? 1 : 7);
  } else {
    std::string text = read_string_arg(e);
    if (text.size() >= 7) digits = text.substr(1, 6);
  }
  std::uint32_t value = 0;
  bool ok = digits.size() == 6;
  for (char c : digits) {
    int d = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) ok = false;
    value = value * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
  }
  if (!ok)
    report_error(e, "構文エラー",
                 "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  return value;
}

void jump_to_label(Engine& e, std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = ascii_lower(c);
  int entry = e.script.labels.find(lower);
  if (entry < 0) report_error(e, "ラベルエラー", "ラベル*" + std::string(name) + "は存在しません");
  const Label& label = e.script.labels.entries[static_cast<std::size_t>(entry)];
  e.script.cursor = label.offset;
  // The log keeps each name once; asking first spares building an entry
  // on every jump of a loop.
  if (!persistence::label_logged(e, label.name)) persistence::log_label(e, label.name);
}

}  // namespace zephel::core

namespace zephel::core {

namespace {

void enter_label(Engine& e, const Label& label) {
  e.script.cursor = label.offset;
  if (!persistence::label_logged(e, label.name)) persistence::log_label(e, label.name);
}

// As enter_label, the log asked through the site: where the log holds the
// name is kept, and the name found there again means it is still logged
// (the log only grows until it is emptied).
void enter_label(Engine& e, const Label& label, LabelSite& site) {
  const std::vector<std::string>& names = e.persist.label_log.names;
  std::size_t at = site.logged_at;
  if (at > 0 && at <= names.size() && persistence::NormalisedEqual{}(names[at - 1], label.name)) {
    e.script.cursor = label.offset;
    return;
  }
  enter_label(e, label);
  site.logged_at = 0;
  if (!persistence::label_logged(e, label.name)) return;  // a full log: not searched each time
  for (std::size_t i = names.size(); i-- > 0;)
    if (persistence::NormalisedEqual{}(names[i], label.name)) {
      site.logged_at = static_cast<std::uint32_t>(i + 1);
      break;
    }
}

}  // namespace

void read_label_and_jump(Engine& e, bool push_return) {
  ScriptState& s = e.script;
  std::int32_t at = s.cursor;
  while (s.buffer[static_cast<std::size_t>(at)] == ' ' || s.buffer[static_cast<std::size_t>(at)] == '\t') ++at;
  s.cursor = at;
  bool learnable = at < s.length && s.here() == '*';  // a string form may change
  if (learnable && !s.sites.labels) s.sites.labels = std::make_unique<LabelSite[]>(kLabelSiteSlots);
  LabelSite* site = learnable ? &s.sites.labels[static_cast<std::size_t>(at) % kLabelSiteSlots] : nullptr;
  if (site && site->offset == at && site->epoch == s.sites.epoch) {
    s.cursor = site->end;
    if (push_return) flow::push_return(e, s.cursor);
    enter_label(e, s.labels.entries[static_cast<std::size_t>(site->entry)], *site);
    return;
  }
  std::string name = read_label(e);
  std::int32_t end = s.cursor;
  if (push_return) flow::push_return(e, end);
  jump_to_label(e, name);  // reports a missing label
  if (!site) return;
  // read_token lower-cased the name already.
  site->entry = s.labels.find(name);
  site->logged_at = 0;
  site->offset = at;
  site->end = end;
  site->epoch = s.sites.epoch;
}

}  // namespace zephel::core
