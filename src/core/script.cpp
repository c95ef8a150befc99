#include "core/script.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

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

// Scripts are indexed by 32-bit offsets: the text, its NUL and the spare
// room must stay below 2 GB.
constexpr std::uint64_t kMaxScript = 0x7FFF0000u - 100 - kScriptSpare;

// The script text is in the buffer: its NUL and the spare room follow, the
// buffer being sized for `reserve` bytes of text at least.
void finish_buffer(ScriptState& s, std::size_t reserve) {
  s.length = static_cast<std::int32_t>(s.buffer.size());
  s.buffer.resize(std::max(reserve, s.buffer.size()) + kScriptSpare, '\0');
  s.exec_area = s.length + kExecAreaGap;
  s.cursor = 0;
}

// The C library's text-mode reading, in place: CR LF becomes LF (a lone CR
// stays) and a 0x1A byte ends the file (`ended` is then set). Returns the
// bytes kept.
std::size_t compact_text_mode(char* p, std::size_t n, bool& ended) {
  if (const void* eof = std::memchr(p, 0x1A, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(eof) - p);
    ended = true;
  }
  char* out = p;
  const char* in = p;
  const char* const end = p + n;
  while (in < end) {
    const char* stop = static_cast<const char*>(std::memchr(in, '\r', static_cast<std::size_t>(end - in)));
    if (!stop) stop = end;
    const char* cr = stop == end ? nullptr : stop;
    if (out != in) std::memmove(out, in, static_cast<std::size_t>(stop - in));
    out += stop - in;
    if (!cr) break;
    if (cr + 1 == end || cr[1] != '\n') *out++ = '\r';
    in = cr + 1;
  }
  return static_cast<std::size_t>(out - p);
}

// A file saved as UTF-8 by a Windows editor begins with a byte-order mark.
// It is no script text: in front of the first line it would hide the header
// line and a label standing there. Each file is its own text, so the mark is
// dropped at the start of every script file (the file end table and line
// numbers then count what is left).
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

template <class Bytes>
void drop_byte_order_mark(Bytes& b, std::size_t file_start) {
  if (b.size() - file_start >= 3 && std::memcmp(b.data() + file_start, kByteOrderMark, 3) == 0)
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(file_start),
            b.begin() + static_cast<std::ptrdiff_t>(file_start + 3));
}

// Appends a numbered script file read in text mode; false if it cannot be
// read. Each chunk is converted while it is still in the cache.
bool append_text_file(Engine& e, const std::string& name) {
  auto path = e.files.resolve(name);
  if (!path) return false;
  const std::size_t file_start = e.script.buffer.size();
  auto convert = [file_start](std::vector<char>& b, std::size_t chunk) {
    // A CR that ended the last chunk is decided by the byte after it.
    std::size_t from = chunk > file_start && b[chunk - 1] == '\r' ? chunk - 1 : chunk;
    bool ended = false;
    b.resize(from + compact_text_mode(b.data() + from, b.size() - from, ended));
    return !ended;
  };
  bool read = platform::read_file_append(*path, e.script.buffer, convert);
  drop_byte_order_mark(e.script.buffer, file_start);
  return read;
}

void load_scrambled(Engine& e, const std::string& name, std::uint8_t key) {
  ScriptState& s = e.script;
  s.buffer.clear();
  // A scrambled file that cannot be opened gives an empty script, without
  // the newline that a readable one gets.
  if (auto raw = read_game_file(e, name)) {
    if (raw->size() > kMaxScript) report_error(e, "エラー", "スクリプトファイルが大きすぎます。");
    scramble(*raw, key);
    drop_byte_order_mark(*raw, 0);
    s.buffer.reserve(raw->size() + 1 + kScriptSpare);
    s.buffer.assign(raw->begin(), raw->end());
    s.buffer.push_back('\n');
  }
  finish_buffer(s, 0);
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
  if (total > kMaxScript) report_error(e, "エラー", "スクリプトファイルが大きすぎます。");
  ScriptState& s = e.script;
  s.buffer.clear();
  s.buffer.reserve(static_cast<std::size_t>(total) + 100 + kScriptSpare);
  for (int n = 0; n < 100; ++n) {
    if (!append_text_file(e, std::to_string(n) + ".txt") && n < 10)
      append_text_file(e, "0" + std::to_string(n) + ".txt");
    // A file that grew since it was sized must not push offsets past 2 GB.
    if (s.buffer.size() > kMaxScript) report_error(e, "エラー", "スクリプトファイルが大きすぎます。");
    s.file_end[n] = static_cast<std::int32_t>(s.buffer.size());
    s.buffer.push_back('\n');
  }
  finish_buffer(s, static_cast<std::size_t>(total));
  s.text_files = true;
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
  std::string out(raw);
  bool ended = false;
  out.resize(compact_text_mode(out.data(), out.size(), ended));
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
  ++s.generation;
  forget_sites(s.sites);
  // Until a script is in, the buffer is one NUL: a report made now (no
  // script found) reads nothing past it.
  s.buffer.assign(1, '\0');
  s.length = 0;
  s.cursor = 0;
  reset_file_end_table(s);
  s.builtin_lua = false;
  bool numbered = e.files.exists("0.txt") || e.files.exists("00.txt");
  std::string header;
  if (!numbered && e.files.exists("tarvek.zat")) {
    load_scrambled(e, "tarvek.zat", s.zat_key);
  } else if (!numbered && e.files.exists("tarvek.dat")) {
    load_scrambled(e, "tarvek.dat", s.dat_key);
  } else if (!load_text_files(e)) {
    if (!lua::serves_scriptless_game(e)) report_error(e, "エラー", "スクリプトファイルが見つかりません。");
    // The built-in script's length counts its NUL.
    s.buffer.assign(std::begin(kBuiltinLuaScript), std::end(kBuiltinLuaScript));
    finish_buffer(s, 0);
    s.builtin_lua = true;
    // A Lua game carries its header as the first line of system.lua.
    auto lua = archive::read_resource(e, "system.lua");
    if (!lua) return;
    drop_byte_order_mark(*lua, 0);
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
  // Line by line, a label is a '*' met at a line start: after blanks and
  // newlines only, back to a newline, the script's start or the point where
  // the line of the previous label goes on. So only the '*' bytes need a
  // look. The scan ends at the first NUL, the script's own or one inside it.
  const char* text = s.ptr(0);
  const char* nul = static_cast<const char*>(std::memchr(text, '\0', s.buffer.size()));
  const std::int32_t stop = static_cast<std::int32_t>(nul - text);
  std::int32_t resume = 0;  // where the reading goes on after the last label
  for (std::int32_t p = 0;;) {
    const void* star = std::memchr(text + p, '*', static_cast<std::size_t>(stop - p));
    if (!star) break;
    const std::int32_t q = static_cast<std::int32_t>(static_cast<const char*>(star) - text);
    std::int32_t r = q - 1;
    while (r >= resume && (text[r] == ' ' || text[r] == '\t')) --r;
    p = q + 1;
    if (r >= resume && text[r] != '\n') continue;  // inside a line
    s.cursor = q;
    std::string name = read_label_name(e);
    if (s.labels.find(name) >= 0) report_error(e, "エラー", "ラベル*" + name + "の多重定義です。");
    if (static_cast<int>(s.labels.entries.size()) >= kMaxLabels)
      report_error(e, "エラー", "ラベルが5000を超えました。");
    skip_blanks(e);
    if (s.here() == '\n') ++s.cursor;
    s.labels.index.emplace(name, static_cast<std::int32_t>(s.labels.entries.size()));
    s.labels.entries.push_back(Label{std::move(name), s.cursor});
    resume = p = s.cursor;
  }
  s.cursor = 0;
}

}  // namespace zephel::core
