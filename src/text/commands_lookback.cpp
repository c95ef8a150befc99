// The text history's commands: recording on and off, commits, the view's
// settings, and reading pages back.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "text/text.h"
#include "text/window.h"

namespace zephel {

namespace {

int read_variable(Engine& e, char sign, std::string_view message) {
  core::skip_blanks(e);
  if (e.script.here() != sign) core::report_error(e, "構文エラー", message);
  ++e.script.cursor;
  return sign == '$' ? values::read_str_var_number(e) : values::read_num_var_number(e);
}

// `$v, n` (or `%v, n`): the variable and the page number.
std::pair<int, std::int32_t> read_page_request(Engine& e, char sign, std::string_view message) {
  int v = read_variable(e, sign, message);
  core::expect_comma(e);
  return {v, core::read_int_arg(e)};
}

// The text without line feeds; with `drop_yen` also without single `\`
// bytes (a `\` that is the second byte of a character stays).
std::string without_breaks(std::string_view text, bool drop_yen) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (core::is_sjis_lead(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      ++i;
    } else if (c != '\n' && !(drop_yen && c == '\\')) {
      out.push_back(c);
    }
  }
  return out;
}

std::string& str_var(Engine& e, int v) { return e.vars.str[static_cast<std::size_t>(v)]; }

}  // namespace

// lookbackon
void cmd_lookbackon(Engine& e) { e.text.history.enabled = true; }

// lookbackoff
void cmd_lookbackoff(Engine& e) { e.text.history.enabled = false; }

// lookbackflush
void cmd_lookbackflush(Engine& e) { text::history_clear(e); }

// textcommit
void cmd_textcommit(Engine& e) { text::history_commit_page(e); }

// lookbackcolor #rrggbb
void cmd_lookbackcolor(Engine& e) { e.text.lookback.colour = core::read_colour(e); }

// lookbackbutton "older hovered","older","newer hovered","newer"
void cmd_lookbackbutton(Engine& e) {
  text::HistoryViewSettings& v = e.text.lookback;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) core::expect_comma(e);
    graphics::load_image(e, v.indicators[k], core::read_string_arg(e));
  }
  v.indicators_loaded = true;
}

// lookbacksp older,newer
void cmd_lookbacksp(Engine& e) {
  text::HistoryViewSettings& v = e.text.lookback;
  v.older_sprite = core::read_int_arg(e);
  core::expect_comma(e);
  v.newer_sprite = core::read_int_arg(e);
  v.use_sprites = true;
}

// lookbackvoice "file"
void cmd_lookbackvoice(Engine& e) { e.text.lookback.voice = core::read_string_arg(e); }

// gettext $v
void cmd_gettext(Engine& e) {
  int v = read_variable(e, '$', "gettextの引数は文字変数です。");
  str_var(e, v) = without_breaks(e.text.history.page, true);
}

// getlog $v,n
void cmd_getlog(Engine& e) {
  auto [v, n] = read_page_request(e, '$', "getlogの引数は文字変数です。");
  str_var(e, v) = text::history_page(e, n);
}

// getlogtext $v,n
void cmd_getlogtext(Engine& e) {
  auto [v, n] = read_page_request(e, '$', "getlogtextの引数は文字変数です。");
  str_var(e, v) = without_breaks(text::history_page(e, n), false);
}

// gettaglog $v,n
void cmd_gettaglog(Engine& e) {
  auto [v, n] = read_page_request(e, '$', "gettaglogの引数は文字変数です。");
  str_var(e, v) = text::history_tag(e, n);
}

// checkpage %v,n
void cmd_checkpage(Engine& e) {
  auto [v, n] = read_page_request(e, '%', "checkpageの第一引数は数字変数です。");
  e.vars.num[static_cast<std::size_t>(v)] = text::history_has_page(e, n) ? 1 : 0;
}

}  // namespace zephel
