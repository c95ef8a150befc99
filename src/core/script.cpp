#include "core/script.h"

#include <algorithm>
#include <cstdint>

#include "archive/lookup.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "platform/files.h"

namespace zephel::core {

namespace {

std::optional<std::string> read_game_file(Engine& e, const std::string& name) {
  auto path = e.files.resolve(name);
  if (!path) return std::nullopt;
  return platform::read_file(*path);
}

std::uint64_t game_file_size(Engine& e, const std::string& name) {
  auto path = e.files.resolve(name);
  if (!path) return 0;
  return platform::file_size(*path).value_or(0);
}

void reset_file_end_table(ScriptState& s) {
  for (std::int32_t& end : s.file_end) end = 0;
  s.file_end[99] = kNoFileEnd;
  s.text_files = false;
}

// Puts `text` into a fresh buffer with its NUL and the spare room.
void install_script(ScriptState& s, const std::string& text, std::size_t reserve) {
  std::size_t size = std::max(reserve, text.size()) + kScriptSpare;
  s.buffer.assign(size, '\0');
  std::copy(text.begin(), text.end(), s.buffer.begin());
  s.length = static_cast<std::int32_t>(text.size());
  s.exec_area = s.length + kExecAreaGap;
  s.cursor = 0;
}

void load_scrambled(Engine& e, const std::string& name, std::uint8_t key) {
  // A scrambled file that cannot be opened gives an empty script, without
  // the newline that a readable one gets.
  std::string text;
  if (auto raw = read_game_file(e, name)) {
    text = std::move(*raw);
    scramble(text, key);
    text.push_back('\n');
  }
  install_script(e.script, text, text.size());
}

constexpr const char kBuiltinLuaScript[] =
    "*define\ndeletemenu\nluasub main\ngame\n*start\nmain\n";

bool load_text_files(Engine& e) {
  std::uint64_t total = 0;
  for (int n = 0; n < 100; ++n) {
    total += game_file_size(e, std::to_string(n) + ".txt");
    if (n < 10) total += game_file_size(e, "0" + std::to_string(n) + ".txt");
  }
  if (total == 0) return false;
  if (total > 0x7FFF0000u - 100 - kScriptSpare)
    report_error(e, "エラー", "スクリプトファイルが大きすぎます。");
  std::string text;
  text.reserve(static_cast<std::size_t>(total) + 100);
  for (int n = 0; n < 100; ++n) {
    auto raw = read_game_file(e, std::to_string(n) + ".txt");
    if (!raw && n < 10) raw = read_game_file(e, "0" + std::to_string(n) + ".txt");
    if (raw) text += text_mode(*raw);
    e.script.file_end[n] = static_cast<std::int32_t>(text.size());
    text.push_back('\n');
  }
  install_script(e.script, text, static_cast<std::size_t>(total));
  e.script.text_files = true;
  return true;
}

// The C library's atoi (leading white space, a sign, digits), but saturating:
// a long run of digits must not wrap round to a small boundary.
int read_decimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = std::min<std::int64_t>(v * 10 + (s[i] - '0'), std::int64_t{1} << 32);
  return static_cast<int>(std::clamp<std::int64_t>(negative ? -v : v, INT32_MIN, INT32_MAX));
}

void skip_header_blanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
}

}  // namespace

void scramble(std::string& bytes, std::uint8_t key) {
  for (char& c : bytes) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ key);
}

std::string text_mode(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out.push_back(c);
  }
  return out;
}

void read_config_file(Engine& e) {
  auto text = read_game_file(e, "config.txt");
  if (!text) return;
  std::string content = text_mode(*text);
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string_view line(content.data() + start, std::min<std::size_t>(end - start, 255));
    if (line.substr(0, 9) == "cdfadeoff") e.script.cd_fade_off = true;
    start = end + 1;
  }
}

void load_script(Engine& e) {
  ScriptState& s = e.script;
  reset_file_end_table(s);
  s.builtin_lua = false;
  bool numbered = e.files.exists("0.txt") || e.files.exists("00.txt");
  std::string header;
  if (!numbered && e.files.exists("tarvek.zat")) {
    load_scrambled(e, "tarvek.zat", s.zat_key);
  } else if (!numbered && e.files.exists("tarvek.dat")) {
    load_scrambled(e, "tarvek.dat", s.dat_key);
  } else if (!load_text_files(e)) {
    if (!lua::library_present(e)) report_error(e, "エラー", "スクリプトファイルが見つかりません。");
    std::string text(kBuiltinLuaScript);
    // The built-in script's length counts its NUL: its last newline is real text.
    install_script(s, text, text.size() + 1);
    s.length = static_cast<std::int32_t>(text.size() + 1);
    s.exec_area = s.length + kExecAreaGap;
    s.builtin_lua = true;
    // A Lua game carries its header as the first line of system.lua.
    auto lua = archive::read_resource(e, "system.lua");
    if (!lua) return;
    std::string first = lua->substr(0, std::min<std::size_t>(lua->find('\n'), 99));
    read_header_line(e, first);
    return;
  }
  read_header_line(e, std::string_view(s.buffer.data(), static_cast<std::size_t>(s.length)));
}

void read_header_line(Engine& e, std::string_view text) {
  std::size_t i = 0;
  skip_header_blanks(text, i);
  if (e.script.builtin_lua) {
    if (text.substr(i, 2) != "--") return;
    i += 2;
  } else {
    if (text.substr(i, 1) != ";") return;
    i += 1;
  }
  skip_header_blanks(text, i);
  struct Mode { const char* word; int width, height; };
  static const Mode kModes[] = {{"mode800", 800, 600}, {"mode400", 400, 300}, {"mode320", 320, 240}};
  std::string_view at = text.substr(i);
  std::optional<int> boundary;
  for (const Mode& m : kModes) {
    if (at.substr(0, 7) != m.word) continue;
    shell::set_screen_size(e, m.width, m.height);
    if (at.substr(7, 6) == ",value") boundary = read_decimal(at.substr(13));
    break;
  }
  if (at.substr(0, 5) == "value") boundary = read_decimal(at.substr(5));
  if (!boundary) return;
  // Variables from the boundary up are global; it must leave room for them
  // in the 4096 variables, and a negative one has no meaning.
  if (*boundary > 4094 || *boundary < 0)
    fatal_message(e, "エラー", "グローバル変数設定に与える数字が大きすぎます。");
  e.vars.global_boundary = *boundary;
}

void build_label_table(Engine& e) {
  ScriptState& s = e.script;
  s.labels.clear();
  s.cursor = 0;
  for (;;) {
    char c = s.here();
    if (c == '\0') break;
    if (c == '\t' || c == '\n' || c == ' ') {
      ++s.cursor;
      continue;
    }
    if (c != '*') {
      while (s.here() != '\n' && s.here() != '\0') ++s.cursor;
      continue;
    }
    std::string name = read_label_name(e);
    if (s.labels.find(name) >= 0) report_error(e, "エラー", "ラベル*" + name + "の多重定義です。");
    if (static_cast<int>(s.labels.entries.size()) >= kMaxLabels)
      report_error(e, "エラー", "ラベルが5000を超えました。");
    skip_blanks(e);
    if (s.here() == '\n') ++s.cursor;
    s.labels.index.emplace(name, static_cast<std::int32_t>(s.labels.entries.size()));
    s.labels.entries.push_back(Label{std::move(name), s.cursor});
  }
  s.cursor = 0;
}

}  // namespace zephel::core
