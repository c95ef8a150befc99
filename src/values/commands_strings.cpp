// Data commands: numbers to text and back, slices and comparisons of
// strings, splitting a string into variables, and the parameters of a
// text line's tag.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "values/data_args.h"

namespace zephel {

namespace {

using values::int_target;
using values::str_target;

// The decimal digits of |v| (even of -2147483648), without a sign.
std::string magnitude_digits(std::int32_t v) {
  std::uint32_t m = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  return std::to_string(m);
}

// `%n, string`: %n := f(string), left unclamped.
template <typename F>
void int_of_string(Engine& e, const char* message, F f) {
  std::int32_t& target = int_target(e, message);
  core::expect_comma(e);
  target = f(core::read_string_arg(e));
}

// Copies bytes from `p` up to (not including) a byte that `stop` accepts or
// the end of the text; a Shift-JIS pair is copied whole and its second byte
// never tested. `p` ends on the stopping byte.
template <typename Stop>
std::string take_field(const char* text, std::size_t size, std::size_t& p, Stop stop) {
  std::size_t start = p;
  while (p < size && !stop(text[p])) {
    bool pair = core::is_sjis_lead(static_cast<unsigned char>(text[p])) && p + 1 < size;
    p += pair ? 2 : 1;
  }
  return std::string(text + start, p - start);
}

// ---- split

// The variables of `split` and `splitnum` after the source and the
// delimiter: one field each.
void split_into_variables(Engine& e, const std::string& source, char delimiter) {
  std::size_t p = 0;
  while (core::comma_follows(e)) {
    ++e.script.cursor;
    core::skip_blanks(e);
    std::string field = take_field(source.data(), source.size(), p,
                                   [delimiter](char c) { return c == delimiter; });
    if (p < source.size()) ++p;  // past the delimiter; at the end p stays
    char kind = e.script.here();
    if (kind != '$' && kind != '%')
      core::report_error(e, "エラー",
                         "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）");
    ++e.script.cursor;
    if (kind == '$')
      e.vars.str[static_cast<std::size_t>(values::read_str_var_number(e))] = std::move(field);
    else
      e.vars.num[static_cast<std::size_t>(values::read_num_var_number(e))] = values::leading_int(field);
  }
}

void split(Engine& e, bool with_number) {
  std::string source = core::read_string_arg(e);
  core::expect_comma(e);
  std::string delimiter = core::read_string_arg(e);
  if (delimiter.size() != 1) core::report_error(e, "エラー", "splitの分割文字は一文字です");
  if (with_number) {
    core::expect_comma(e);
    core::read_int_arg(e);  // read, and of no effect
  }
  split_into_variables(e, source, delimiter[0]);
}

// ---- gettag

bool blank(char c) { return c == ' ' || c == '\t'; }

// The tag the tag routine was called for: where it is read from in the
// script. Without a usable entry on the gosub stack (gettag outside a tag
// routine, or a `for` frame on top), or when the line has no tag, there
// is none and the variables get 0 and "".
struct TagReader {
  Engine& e;
  bool present = false;
  bool ended = false;    // the closing ']' was met: later variables get 0 / ""
  std::int32_t p = 0;

  explicit TagReader(Engine& engine) : e(engine) {
    const auto& stack = e.flow.stack;
    if (stack.empty()) return;
    p = stack.back().return_offset;
    if (p < 0 || p >= e.script.length || e.script.at(p) != '[') return;
    present = true;
    ++p;
  }
  bool reading() const { return present && !ended; }
  void skip_blanks() {
    while (blank(e.script.at(p))) ++p;
  }
  std::string text() {
    skip_blanks();
    std::size_t at = static_cast<std::size_t>(p);
    std::string out = take_field(e.script.ptr(0), static_cast<std::size_t>(e.script.length), at,
                                 [](char c) { return c == '/' || c == ']'; });
    p = static_cast<std::int32_t>(at);
    return out;
  }
  // An integer term at p, read by the script's own reader.
  std::int32_t number() {
    std::int32_t saved = e.script.cursor;
    e.script.cursor = p;
    std::int32_t v = core::read_int_term(e);
    p = e.script.cursor;
    e.script.cursor = saved;
    return v;
  }
  // Between two variables: over one separator (a ']' ends the tag).
  void next() {
    skip_blanks();
    if (e.script.at(p) == ']') ended = true;
    if (p < e.script.length) ++p;
    skip_blanks();
  }
  // The routine returns after the tag and every ']' that closes it.
  void finish() {
    if (!present) return;
    while (p < e.script.length && e.script.at(p) == ']') ++p;
    e.flow.stack.back().return_offset = p;
  }
};

}  // namespace

// ---- numbers and text

// itoa $n, value
void cmd_itoa(Engine& e) {
  std::string& target = str_target(e, "itoaの第一引数は文字変数です。");
  core::expect_comma(e);
  std::int32_t v = core::read_int_arg(e);
  target = (v < 0 ? "-" : "") + magnitude_digits(v);
}

// itoa2 $n, value  (full-width digits and minus sign)
void cmd_itoa2(Engine& e) {
  std::string& target = str_target(e, "itoaの第一引数は文字変数です。");
  core::expect_comma(e);
  std::int32_t v = core::read_int_arg(e);
  std::string out = v < 0 ? "－" : "";
  for (char d : magnitude_digits(v)) {
    out += '\x82';
    out += static_cast<char>(0x4F + (d - '0'));  // "０" is 82 4F
  }
  target = std::move(out);
}

// atoi %n, string
void cmd_atoi(Engine& e) {
  int_of_string(e, "atoiの第一引数は数字変数です。", values::leading_int);
}

// len %n, string  (in bytes)
void cmd_len(Engine& e) {
  int_of_string(e, "lenの第一引数は数字変数です。", [](const std::string& s) {
    return static_cast<std::int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
  });
}

// mid $n, string, start, count  (bytes; a negative start or count gives "")
void cmd_mid(Engine& e) {
  std::string& target = str_target(e, "midの第一引数は文字変数です。");
  core::expect_comma(e);
  std::string s = core::read_string_arg(e);
  core::expect_comma(e);
  std::int32_t start = core::read_int_arg(e);
  core::expect_comma(e);
  std::int32_t count = core::read_int_arg(e);
  if (start < 0 || count < 0 || static_cast<std::size_t>(start) >= s.size()) {
    target.clear();
    return;
  }
  target = s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

// cmp %n, a, b  (bytes as unsigned values: -1, 0 or 1)
void cmd_cmp(Engine& e) {
  std::int32_t& target = int_target(e, "cmpの第一引数は数字変数です。");
  core::expect_comma(e);
  std::string a = core::read_string_arg(e);
  core::expect_comma(e);
  std::string b = core::read_string_arg(e);
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c == 0) c = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  target = c < 0 ? -1 : c > 0 ? 1 : 0;
}

// split source, delimiter, var, var, ...
void cmd_split(Engine& e) { split(e, false); }

// splitnum source, delimiter, integer, var, var, ...
void cmd_splitnum(Engine& e) { split(e, true); }

// gettag var, var, ...  (in the tag routine: the parameters of the tag)
void cmd_gettag(Engine& e) {
  TagReader tag(e);
  for (;;) {
    core::skip_blanks(e);
    char kind = e.script.here();
    if (kind != '$' && kind != '%') core::report_error(e, "エラー", "gettag指定が間違っています。");
    ++e.script.cursor;
    if (kind == '$') {
      std::string& target = e.vars.str[static_cast<std::size_t>(values::read_str_var_number(e))];
      target = tag.reading() ? tag.text() : std::string();
    } else {
      std::int32_t& target = e.vars.num[static_cast<std::size_t>(values::read_num_var_number(e))];
      target = tag.reading() ? tag.number() : 0;
    }
    if (!core::comma_follows(e)) break;
    ++e.script.cursor;
    if (tag.reading()) tag.next();
  }
  tag.finish();
}

}  // namespace zephel
