// Commands of the save and load menus: their texts and slot count, and the
// comment and time of a slot's file.
#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "persistence/save_folder.h"
#include "platform/files.h"

namespace zephel {

namespace {

constexpr std::size_t kMaxMenuText = 255;

// `%n` of the time commands; every number is checked before anything is stored.
int time_variable(Engine& e, const std::string& message) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", message);
  ++e.script.cursor;
  return values::read_num_var_number(e);
}

// savetime / savetime2: month, day, hour, minute (and the years since 1900).
void save_time(Engine& e, const char* name, int count) {
  static const char* const kOrdinal[] = {"二", "三", "四", "五", "六"};
  std::int32_t slot = core::read_int_arg(e);
  int vars[5] = {};
  for (int i = 0; i < count; ++i) {
    core::expect_comma(e);
    vars[i] = time_variable(e, std::string(name) + "の第" + kOrdinal[i] + "引数は数字変数です。");
  }
  std::string file = persistence::save_file_name(slot);
  std::optional<std::string> path = persistence::save_file_path(e, file);
  std::optional<platform::FileTime> t;
  if (path && persistence::save_file_exists(e, file)) t = platform::file_modified_time(*path);
  auto& num = e.vars.num;
  if (!t) {
    num[static_cast<std::size_t>(vars[0])] = 0;
    return;
  }
  const int values[5] = {t->month, t->day, t->hour, t->minute, t->year - 1900};
  for (int i = 0; i < count; ++i) num[static_cast<std::size_t>(vars[i])] = values[i];
  values::clamp_limited_variables(e);
}

// The comment savegame2 appended: between the last two double quotes
// before the final '*'.
std::optional<std::string> comment_of(std::string_view bytes) {
  if (bytes.size() < 3 || bytes.back() != '*') return std::nullopt;
  std::size_t close = bytes.size() - 2;
  if (bytes[close] != '"') return std::nullopt;
  std::size_t open = bytes.rfind('"', close - 1);
  if (open == std::string_view::npos) return std::nullopt;
  return std::string(bytes.substr(open + 1, close - open - 1));
}

}  // namespace

// savename "save title", "load title", "prefix"
void cmd_savename(Engine& e) {
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) core::expect_comma(e);
    texts[i] = core::read_string_arg(e).substr(0, kMaxMenuText);
  }
  e.persist.save_title = texts[0];
  e.persist.load_title = texts[1];
  e.persist.slot_prefix = texts[2];
}

// savenumber n
void cmd_savenumber(Engine& e) {
  // The menu has room for 20 slots; anything else is brought into 1..20.
  e.persist.slot_count = std::clamp(core::read_int_arg(e), 1, persistence::kMaxSaveSlots);
}

// getsavestr $v, slot
void cmd_getsavestr(Engine& e) {
  core::skip_blanks(e);
  if (e.script.here() != '$') core::report_error(e, "構文エラー", "getsavestrの第一引数は文字列変数です。");
  ++e.script.cursor;
  int n = values::read_str_var_number(e);
  core::expect_comma(e);
  std::int32_t slot = core::read_int_arg(e);
  std::optional<std::string> bytes = persistence::read_save_file(e, persistence::save_file_name(slot));
  std::optional<std::string> comment = bytes ? comment_of(*bytes) : std::nullopt;
  e.vars.str[static_cast<std::size_t>(n)] = comment.value_or("");
  e.input.ret_value = comment ? 0 : 1;
}

// savetime slot, %month, %day, %hour, %minute
void cmd_savetime(Engine& e) { save_time(e, "savedate", 4); }

// savetime2 slot, %month, %day, %hour, %minute, %year
void cmd_savetime2(Engine& e) { save_time(e, "savedate2", 5); }

}  // namespace zephel
