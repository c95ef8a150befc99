// The command positions of a script, by the run loop's rules, read without
// evaluating anything.
#include "core/command_sites.h"

#include "core/commands.h"
#include "core/readers.h"
#include "core/sjis.h"

namespace zephel::core {

namespace {

bool word_byte(char c, bool first) {
  char l = ascii_lower(c);
  return (l >= 'a' && l <= 'z') || l == '_' || (!first && c >= '0' && c <= '9');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- static readers
//
// Each mirrors one reader of the engine (core/readers.cpp, the expression
// reader, the condition of `if`): it consumes the bytes that reader would,
// evaluating nothing. A form the engine would report clears `ok` and stops
// where it stands; everything after that point is left alone.

struct Reader {
  std::string_view s;
  std::size_t p = 0;
  bool ok = true;
  int depth = 0;  // nesting of terms, limited as the engine's readers are

  char at(std::size_t i) const { return i < s.size() ? s[i] : '\0'; }
  char here() const { return at(p); }
  void blanks() {
    while (here() == ' ' || here() == '\t') ++p;
  }
  void fail() { ok = false; }

  // Counts a term that holds terms; false past the limit (the engine
  // reports there).
  bool enter() {
    if (depth >= kMaxTermNesting) fail();
    if (!ok) return false;
    ++depth;
    return true;
  }
  void leave() { --depth; }

  std::string token() {
    blanks();
    std::string w;
    if (word_byte(here(), true))
      while (word_byte(here(), w.empty())) w.push_back(ascii_lower(s[p++]));
    blanks();
    return w;
  }

  void int_term();
  void int_arg();
  void string_term();
  void string_arg();
  void label();
  void subscripts();
  bool mod_operator() const;
  bool condition();
  bool comparison();
};

// `?n[...]...`, `%n`, `[expr]`, a number or a numeric alias.
void Reader::int_term() {
  blanks();
  char c = here();
  if (c == '+') return;  // a number without digits; the '+' stays
  if (c == '-' || is_digit(c)) {
    if (c == '-') ++p;
    while (is_digit(here())) ++p;
    blanks();
    return;
  }
  if (c != '?' && c != '%' && c != '[') {
    if (token().empty()) fail();  // any word may be an alias
    return;
  }
  if (!enter()) return;
  ++p;
  if (c == '[') {
    int_arg();
    if (ok && here() != ']') fail();
    if (ok) ++p;  // no blanks are skipped after the ']'
  } else {
    int_term();
    blanks();
    if (c == '?' && ok) subscripts();
  }
  leave();
}

void Reader::subscripts() {
  while (ok && here() == '[') {
    ++p;
    int_arg();
    if (ok && here() != ']') fail();
    if (!ok) return;
    ++p;
    blanks();
  }
}

bool Reader::mod_operator() const {
  char a = ascii_lower(at(p)), b = ascii_lower(at(p + 1)), c = ascii_lower(at(p + 2)), d = at(p + 3);
  return a == 'm' && b == 'o' && c == 'd' && (d == ' ' || d == '\t' || d == '\n');
}

// Operands, operators and parentheses up to the first byte that cannot go
// on after a complete operand.
void Reader::int_arg() {
  bool operand_expected = true;
  while (ok) {
    blanks();
    char c = here();
    if (c == '\0') return;
    if (c == '(' || c == ')') {
      ++p;
      continue;
    }
    if (c == '-') {  // unary or binary: an operand follows either way
      ++p;
      operand_expected = true;
      continue;
    }
    bool mod = mod_operator();
    if (c == '+' || c == '*' || c == '/' || mod) {
      if (operand_expected) return fail();
      p += mod ? 4 : 1;
      operand_expected = true;
      continue;
    }
    if (!operand_expected) return;
    int_term();
    operand_expected = false;
  }
}

// `(file)A B`, `[*label]A B`, `$n`, a literal or a string alias.
void Reader::string_term() {
  blanks();
  char c = here();
  if (c == '"') {
    for (++p; here() != '"'; ++p)
      if (here() == '\n' || here() == '\0') return fail();
    ++p;
    blanks();
    return;
  }
  if (c != '(' && c != '[' && c != '$') {
    if (token().empty()) fail();
    return;
  }
  if (!enter()) return;
  ++p;
  if (c == '$') {
    int_term();
    blanks();
  } else {
    if (c == '(') string_term(); else label();
    blanks();
    if (ok && here() != (c == '(' ? ')' : ']')) fail();
    if (ok) {
      ++p;
      string_term();
      string_term();
    }
  }
  leave();
}

void Reader::string_arg() {
  string_term();
  while (ok && here() == '+') {
    ++p;
    string_term();
  }
}

void Reader::label() {
  blanks();
  char c = here();
  if (c == '$' || c == '"') return string_arg();
  if (c != '*') return fail();
  ++p;
  token();
}

// One test of a condition; false when reading stops at a lone '!' (the
// rest of the line then runs from there).
bool Reader::comparison() {
  char c = here();
  bool strings = c == '"' || c == '$';
  if (strings) string_arg(); else int_arg();
  if (!ok) return true;
  blanks();
  char a = here(), b = at(p + 1);
  switch (a) {
    case '=': p += b == '=' ? 2 : 1; break;
    case '!':
      if (b != '=') return false;
      p += 2;
      break;
    case '<': p += b == '>' || b == '=' ? 2 : 1; break;
    case '>': p += b == '=' ? 2 : 1; break;
    default: fail(); return true;
  }
  if (strings) string_arg(); else int_arg();
  return true;
}

// The condition of `if`/`notif`: tests joined by `&`/`&&` or `|`/`||`. The
// cursor ends where the rest of the line runs.
bool Reader::condition() {
  char join = 0;
  for (;;) {
    blanks();
    char c = here();
    if (c == 'f' || c == 'l') {
      std::string w = token();
      if (w == "fchk") string_arg();
      else if (w == "lchk") label();
      else fail();
    } else if (!comparison()) {
      return ok;
    }
    if (!ok) return false;
    c = here();
    if (c != '&' && c != '|') return true;
    if (join != 0 && join != c) return false;  // mixed: the engine reports
    join = c;
    ++p;
    if (here() == c) ++p;
  }
}

// ---- the steps of the run loop

struct Scan {
  Reader r;
  const LineModes& modes;
  const std::function<void(const CommandSite&)>& visit;
  const std::function<void(std::int32_t)>* visit_text = nullptr;

  char here() const { return r.here(); }
  void to_line_end() {
    while (here() != '\n' && here() != '\0') ++r.p;
  }
  void run();
  void command();
  void rest_of_statement();
  void text_line();
  void english_line();
  void tag_line();
  void bracket_tag();
};

void Scan::run() {
  for (;;) {
    char c = here();
    switch (c) {
      case '\0': return;
      case '\t': case '\n': case ' ': case ':': case '~': ++r.p; continue;
      case '*': ++r.p; r.token(); continue;  // a label; its line goes on
      case ';': to_line_end(); continue;
      default: break;
    }
    auto u = static_cast<unsigned char>(c);
    if (c == '[' && modes.tag_lines) tag_line();
    else if ((c == '[' || c == '>') && modes.english_lines) english_line();
    else if (modes.tag_lines && modes.bracket_tags && u == 0x81 &&
             static_cast<unsigned char>(r.at(r.p + 1)) == 0x79)
      bracket_tag();
    else if (word_byte(c, true)) command();
    else {
      if (visit_text) (*visit_text)(static_cast<std::int32_t>(r.p));
      text_line();
    }
  }
}

void Scan::command() {
  CommandSite site;
  site.offset = static_cast<std::int32_t>(r.p);
  site.word = r.token();
  site.args = static_cast<std::int32_t>(r.p);
  visit(site);
  std::string_view name = site.word;
  if (!name.empty() && name[0] == '_') name.remove_prefix(1);
  if (name == "if" || name == "notif") {
    r.ok = true;
    r.depth = 0;
    // The rest of the line runs when the condition holds; a condition the
    // engine would refuse ends the line.
    if (!r.condition() || !r.ok) to_line_end();
    r.ok = true;
    return;
  }
  rest_of_statement();
}

// A command's arguments: to the next `:` or `;` outside a string literal, the
// line's end, or the first byte of text: a wait mark or a byte of 0x80 and
// above, which no argument holds outside a literal and the run loop shows
// as text.
void Scan::rest_of_statement() {
  for (;;) {
    char c = here();
    if (c == '\0' || c == '\n' || c == ':' || c == ';' || c == '@' || c == '\\') return;
    if (static_cast<unsigned char>(c) >= 0x80) return;
    ++r.p;
    if (c != '"') continue;
    while (here() != '"' && here() != '\n' && here() != '\0') ++r.p;
    if (here() == '"') ++r.p;
  }
}

// A line of text, collected as the run loop collects it: a lead byte takes
// the byte after it (a newline too), the variables it names are read, and
// when text segments end at waits, the first `@` or `\` outside braces ends
// it.
void Scan::text_line() {
  bool in_braces = false;
  for (;;) {
    std::size_t p = r.p;
    auto c = static_cast<unsigned char>(here());
    if (is_sjis_lead(c)) {
      r.p += r.at(p + 1) != '\0' ? 2 : 1;
      continue;
    }
    if (c == '\0') return;
    if (c == '\n') {
      if (!modes.text_spans_lines) return;
      ++r.p;
      continue;
    }
    if (c == '{') in_braces = true;
    if (c == '}') in_braces = false;
    if (in_braces || c == '{' || c == '}') {
      ++r.p;
      continue;
    }
    if ((c == '@' || c == '\\') && modes.text_ends_at_waits) {
      ++r.p;
      return;
    }
    r.ok = true;
    r.depth = 0;
    if (c == '$') r.string_arg();
    else if ((c == '%' || c == '?') && !(p >= 2 && r.at(p - 2) == '!')) r.int_term();
    else ++r.p;
    if (!r.ok) {  // the engine reports here: the line goes no further
      r.ok = true;
      return to_line_end();
    }
  }
}

// `>...` (or `[...`): to the line's end, a CR, or just past `@` or `\`.
void Scan::english_line() {
  ++r.p;
  for (char c = here(); c != '\n' && c != '\r' && c != '\0'; c = here()) {
    ++r.p;
    if (c == '@' || c == '\\') return;
  }
}

// `[tag]` (or `[[tag]]`): the tag routine goes on past every `]` that
// closes the tag.
void Scan::tag_line() {
  while (here() != ']' && here() != '\0') ++r.p;
  while (here() == ']') ++r.p;
}

// `【tag】`: read as `[[tag]]`, so it ends past the `】`.
void Scan::bracket_tag() {
  for (r.p += 2; here() != '\0'; ++r.p) {
    auto c = static_cast<unsigned char>(here());
    if (c == 0x81 && static_cast<unsigned char>(r.at(r.p + 1)) == 0x7A) {
      r.p += 2;
      return;
    }
    if (is_sjis_lead(c) && r.at(r.p + 1) != '\0') ++r.p;
  }
}

}  // namespace

void scan_command_sites(std::string_view script, const LineModes& modes,
                        const std::function<void(const CommandSite&)>& visit) {
  Scan scan{Reader{script}, modes, visit};
  scan.run();
}

void scan_command_sites(std::string_view script, const LineModes& modes,
                        const std::function<void(const CommandSite&)>& visit,
                        const std::function<void(std::int32_t)>& visit_text) {
  Scan scan{Reader{script}, modes, visit, &visit_text};
  scan.run();
}

// ---- argument shapes

namespace {

struct ShapeReader {
  Reader r;
  ShapeRead out;
  const std::function<void(std::int32_t, std::int32_t)>& on_label;

  bool comma_follows() {
    std::size_t p = r.p;
    while (r.at(p) == ' ' || r.at(p) == '\t') ++p;
    return r.at(p) == ',';
  }
  bool argument(char kind) {
    r.ok = true;
    r.depth = 0;
    r.blanks();
    std::size_t start = r.p;
    switch (kind) {
      case 'i': r.int_arg(); break;
      case 's': r.string_arg(); break;
      case 'l':
        r.label();
        if (r.ok) on_label(static_cast<std::int32_t>(start), static_cast<std::int32_t>(r.p));
        break;
      case 'c':
        if (r.here() == '#') r.p += 7; else r.string_arg();
        r.blanks();
        break;
      case 'a':
        if (r.here() == '"' || r.here() == '$') r.string_arg(); else r.int_arg();
        break;
      case 'v':
        if (r.here() == '$') ++r.p;
        else if (r.here() != '%' && r.here() != '?') r.fail();
        if (r.ok) r.int_term();
        break;
      case 'w':
        if (r.token().empty()) r.fail();
        break;
    }
    if (r.ok && r.p == start) r.fail();  // nothing there at all
    if (!r.ok) out.stop = static_cast<std::int32_t>(start);
    return r.ok;
  }
  bool comma() {
    r.blanks();
    if (r.here() != ',') {
      out.missing_comma = true;
      out.stop = static_cast<std::int32_t>(r.p);
      return false;
    }
    ++r.p;
    return true;
  }
  // Reads `shape` from `i` to its end or to the `]` that closes the group
  // it is in; false when the arguments do not read.
  bool group(std::string_view shape, std::size_t& i) {
    while (i < shape.size()) {
      char k = shape[i];
      if (k == ']') return true;
      if (k == ',') {
        if (!comma()) return false;
        ++i;
        continue;
      }
      if (k == '[') {
        std::size_t open = ++i;
        bool repeat = false;
        std::size_t close = open;
        for (int depth = 1; close < shape.size(); ++close) {
          if (shape[close] == '[') ++depth;
          if (shape[close] == ']' && --depth == 0) break;
        }
        repeat = close + 1 < shape.size() && shape[close + 1] == '*';
        do {
          if (!comma_follows()) break;
          std::size_t j = open;
          if (!group(shape, j)) return false;
        } while (repeat);
        i = close + (repeat ? 2 : 1);
        continue;
      }
      if (k == 'W') {  // a text window's background and rectangle
        r.blanks();
        bool colour = r.here() == '#' || (r.here() == '"' && r.at(r.p + 1) == '#');
        std::string_view form = colour ? "c,i,i,i,i" : "s,i,i";
        std::size_t j = 0;
        if (!group(form, j)) return false;
        ++i;
        continue;
      }
      ++out.arguments;
      if (!argument(k)) return false;
      ++i;
    }
    return true;
  }
};

}  // namespace

ShapeRead read_shape(std::string_view script, std::int32_t args, std::string_view shape,
                     const std::function<void(std::int32_t, std::int32_t)>& on_label) {
  ShapeReader sr{Reader{script, static_cast<std::size_t>(args)}, ShapeRead{}, on_label};
  std::size_t i = 0;
  sr.out.ok = sr.group(shape, i);
  if (sr.out.ok) {
    sr.r.blanks();
    sr.out.stop = static_cast<std::int32_t>(sr.r.p);
    if (sr.r.here() == ',') {  // more arguments than the command reads
      sr.out.ok = false;
      sr.out.too_many = true;
    }
  }
  return sr.out;
}

LineModes line_modes_of(std::string_view script) {
  LineModes m;
  scan_command_sites(script, LineModes{}, [&m](const CommandSite& site) {
    std::string_view w = site.word;
    if (!w.empty() && w[0] == '_') w.remove_prefix(1);
    if (w == "pretextgosub") m.tag_lines = true;
    if (w == "zenkakko") m.bracket_tags = true;
    if (w == "english") m.english_lines = true;
    if (w == "textgosub" || w == "pagetag") m.text_ends_at_waits = true;
    if (w == "pagetag") m.text_spans_lines = true;
  });
  return m;
}

std::string word_at(std::string_view script, std::int32_t offset) {
  Reader r{script, static_cast<std::size_t>(offset)};
  return r.token();
}

WordMeaning word_meaning(std::string_view word, const std::unordered_set<std::string>& declared) {
  WordMeaning m;
  bool underscore = !word.empty() && word[0] == '_';
  m.name = underscore ? word.substr(1) : word;
  // `_word` is always the built-in; others may be the script's own first.
  if (!underscore && declared.count(std::string(word))) {
    m.kind = WordKind::UserCommand;
    return m;
  }
  if ((m.builtin = find_command(m.name))) {
    m.kind = WordKind::Builtin;
    return m;
  }
  if (m.name.substr(0, 1) == "v" || m.name.substr(0, 2) == "dv" || m.name.substr(0, 2) == "mv")
    m.kind = WordKind::Voice;
  return m;
}

}  // namespace zephel::core
