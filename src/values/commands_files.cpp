// Data commands on files: text files, CSV files and INI-style files, all
// through the confined layer of data_files.h.
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "platform/files.h"
#include "platform/text_convert.h"
#include "platform/user_config.h"
#include "values/csv.h"
#include "values/data_files.h"
#include "values/ini.h"

namespace zephel {

namespace {

// The largest file readfile takes: a string variable's limit and its NUL.
constexpr std::uint64_t kMaxReadFile = 8191;

// After blanks, steps over `marker` and reads the variable number (an
// integer term, or with `whole` an integer expression); reports `message`
// under `title` when the argument is of another kind.
int variable_number(Engine& e, char marker, const char* title, const char* message, bool whole = false) {
  core::skip_blanks(e);
  if (e.script.here() != marker) core::report_error(e, title, message);
  ++e.script.cursor;
  if (marker == '%') return values::read_num_var_number(e);
  return whole ? values::checked_str_index(e, core::read_int_arg(e)) : values::read_str_var_number(e);
}

std::string& str_var(Engine& e, int n) { return e.vars.str[static_cast<std::size_t>(n)]; }
std::int32_t& num_var(Engine& e, int n) { return e.vars.num[static_cast<std::size_t>(n)]; }

values::CsvFile& open_csv(Engine& e) {
  values::CsvFile& f = e.vars.files.csv;
  if (f.name.empty()) core::report_error(e, "エラー", "csvファイルを開いていません。");
  return f;
}

void xor_bytes(std::string& bytes, std::uint8_t key) {
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
}

bool starts_word(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// One item of csvwrite, as the text it puts in the file: chosen by its
// first byte, a word by the kind of alias it names.
std::string csv_item(Engine& e) {
  core::skip_blanks(e);
  const char c = e.script.here();
  bool text = c == '"' || c == '$';
  bool number = c == '%' || c == '+' || c == '-' || (c >= '0' && c <= '9');
  if (starts_word(c)) {
    const std::int32_t at = e.script.cursor;
    const std::string word = core::read_token(e);
    e.script.cursor = at;
    text = values::find_string_alias(e, word) != nullptr;
    number = !text && values::find_num_alias(e, word) != nullptr;
  }
  if (text) return core::read_string_arg(e);
  if (number) return std::to_string(core::read_int_arg(e));
  core::report_error(e, "エラー", "csvwriteの指定が間違っています。");
}

// The registry file of the user, in CP932 like the names a game asks for:
// written in UTF-8 (as editors on Linux do) it is converted, a file already
// in CP932 is taken as it is.
std::string registry_text() {
  auto path = platform::user_config_file("registry.ini");
  if (!path) return {};
  auto text = platform::read_file(*path);
  if (!text) return {};
  if (auto cp932 = platform::utf8_to_cp932_exact(*text)) return *cp932;
  return *text;
}

}  // namespace

// ---- text files

// readfile $n, name
void cmd_readfile(Engine& e) {
  const int n = variable_number(e, '$', "構文エラー", "readfileの第一引数は文字変数です。");
  core::expect_comma(e);
  const std::string name = core::read_string_arg(e);
  bool too_large = false;
  auto bytes = values::read_data_file(e, "readfile", name, kMaxReadFile, too_large);
  if (too_large) core::report_error(e, "エラー", "読み込もうとしているファイルが大きすぎます。");
  if (!bytes) return;  // found nowhere: the variable keeps its value
  str_var(e, n) = bytes->substr(0, bytes->find('\0'));
}

// fileexist %n, name
void cmd_fileexist(Engine& e) {
  const int n = variable_number(e, '%', "エラー", "fileexistの第一引数は数字変数です。");
  core::expect_comma(e);
  const std::string name = core::read_string_arg(e);
  num_var(e, n) = values::data_file_exists(e, "fileexist", name) ? 1 : 0;
}

// filecreate name
void cmd_filecreate(Engine& e) {
  values::write_data_file(e, "filecreate", core::read_string_arg(e), {});
}

// fileremove name
void cmd_fileremove(Engine& e) { values::remove_data_file(e, "fileremove", core::read_string_arg(e)); }

// ---- CSV files

// csvopen name, mode
void cmd_csvopen(Engine& e) {
  const std::string name = core::read_string_arg(e);
  core::expect_comma(e);
  const std::string mode = core::read_string_arg(e);
  values::DataFileState& d = e.vars.files;
  if (!d.csv.name.empty()) core::report_error(e, "エラー", "CSVファイルを二つ同時に開こうとしました。");
  if (mode == "r" || mode == "rc" || mode == "w" || mode == "wc") {
    d.read_mode = mode[0] == 'r';
    d.scrambled_mode = mode.size() == 2;
  }
  values::CsvFile f;
  f.reading = d.read_mode;
  f.scrambled = d.scrambled_mode;
  if (f.reading) {
    auto bytes = values::read_data_file(e, "csvopen", name);
    if (!bytes) core::report_error(e, "エラー", "csvファイルが開けません。");
    if (f.scrambled) xor_bytes(*bytes, e.script.dat_key);
    f.reader.bytes = std::move(*bytes);
  } else {
    // The records are written whole at csvclose. A new file is there (empty)
    // from now on; an old one stays whole until the new one replaces it.
    auto path = values::data_file_path(e, "csvopen", name);
    if (!path || (!platform::file_size(*path) && !values::write_data_file(e, "csvopen", name, {})))
      core::report_error(e, "エラー", "csvファイルが開けません。");
    f.first_record = true;
  }
  f.name = name;
  d.csv = std::move(f);
}

// csvclose
void cmd_csvclose(Engine& e) { values::close_csv(e); }

// csvread var, var, ...
void cmd_csvread(Engine& e) {
  values::CsvFile& f = open_csv(e);
  e.input.ret_value = 0;
  std::string field;
  for (;;) {
    core::skip_blanks(e);
    const char c = e.script.here();
    if (c != '$' && c != '%') core::report_error(e, "エラー", "csvreadの指定が間違っています。");
    const int n = variable_number(e, c, "エラー", "");
    const auto kind = c == '$' ? values::FieldKind::Text : values::FieldKind::Number;
    // A file opened for writing gives nothing to read.
    if (!values::read_csv_field(f.reader, kind, field)) core::report_error(e, "エラー", "文字列が長すぎます。");
    if (c == '$')
      str_var(e, n) = field;
    else
      num_var(e, n) = values::leading_int(field);
    if (!core::comma_follows(e)) break;
    ++e.script.cursor;
  }
  values::clamp_limited_variables(e);
}

// csveof %n
void cmd_csveof(Engine& e) {
  const int n = variable_number(e, '%', "構文エラー", "csveofの第一引数は数字変数です。");
  num_var(e, n) = open_csv(e).reader.at_end ? 1 : 0;
  values::clamp_limited_variables(e);
}

// csvwrite item, item, ...
void cmd_csvwrite(Engine& e) {
  values::CsvFile& f = open_csv(e);
  std::string record;
  if (!f.first_record) record = "\r\n";
  f.first_record = false;
  for (bool first = true;; first = false) {
    if (!first) record += ',';
    record += csv_item(e);
    if (!core::comma_follows(e)) break;
    ++e.script.cursor;
  }
  if (!f.reading) f.written += record;  // a file opened for reading takes no writes
}

// ---- INI files

// getini $n, file, section, key
void cmd_getini(Engine& e) {
  const int n = variable_number(e, '$', "構文エラー", "getiniの第一引数は文字変数です。", true);
  core::expect_comma(e);
  const std::string file = core::read_string_arg(e);
  core::expect_comma(e);
  const std::string section = core::read_string_arg(e);
  core::expect_comma(e);
  const std::string key = core::read_string_arg(e);
  auto text = values::read_data_file(e, "getini", file);
  str_var(e, n) = text ? values::find_ini_value(*text, section, key).value_or("") : "";
}

// getreg $n, key, value name
void cmd_getreg(Engine& e) {
  const int n = variable_number(e, '$', "構文エラー", "getregの第一引数は文字変数です。", true);
  core::expect_comma(e);
  const std::string key = core::read_string_arg(e);
  core::expect_comma(e);
  const std::string value = core::read_string_arg(e);
  // A key's default value has no name; the file names it `@`.
  str_var(e, n) = values::find_ini_value(registry_text(), key, value.empty() ? "@" : value).value_or("");
}

}  // namespace zephel
