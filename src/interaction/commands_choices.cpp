// Commands of choices: the built-in choice wait and the custom one.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "interaction/buttons_internal.h"

namespace zephel {

using namespace interaction;

namespace {

// Choices may stand one per line: blanks, tabs and line ends are passed over
// before each text and after each label.
void skip_space_and_lines(Engine& e) {
  for (;;) {
    char c = e.script.here();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++e.script.cursor;
  }
}

void check_count(Engine& e, std::size_t n) {
  // The choice list holds 50 entries; more would overrun it.
  if (n > static_cast<std::size_t>(kMaxChoices))
    core::report_error(e, "エラー", "選択肢が多すぎます（50個まで）。");
}

// text, label, text, label, ...: pairs with an empty text are read and left out.
void read_pairs(Engine& e, std::vector<std::string>& texts, std::vector<std::string>& labels) {
  for (;;) {
    skip_space_and_lines(e);
    std::string text = core::read_string_arg(e);
    core::expect_comma(e);
    std::string label = core::read_label(e);
    skip_space_and_lines(e);
    if (!text.empty()) {
      texts.push_back(std::move(text));
      labels.push_back(std::move(label));
      check_count(e, texts.size());
    }
    if (e.script.here() != ',') return;
    ++e.script.cursor;
  }
}

// The ending shared by select, selgosub and selnum; true when the command
// ends here (the right-click routine, a reset or a load took over).
bool common_ending(Engine& e, int chosen) {
  if (e.input.wait_broken) return true;
  if (finish_menu_wait(e)) return true;
  return chosen < 0;
}

int menu_at_text_cursor(Engine& e, const std::vector<std::string>& texts) {
  int column = 0, row = 0;
  text_cursor(e, column, row);
  return choice_menu(e, column, row, texts);
}

int choose_and_end_page(Engine& e, std::vector<std::string> texts, std::vector<std::string> labels) {
  ChoiceState& c = e.input.choice;
  c.texts = std::move(texts);
  c.labels = std::move(labels);
  int chosen = menu_at_text_cursor(e, c.texts);
  if (common_ending(e, chosen)) return -1;
  new_page(e);
  commit_page(e);
  return chosen;
}

}  // namespace

// select "text", *label, ...
void cmd_select(Engine& e) {
  std::vector<std::string> texts, labels;
  read_pairs(e, texts, labels);
  int chosen = choose_and_end_page(e, std::move(texts), std::move(labels));
  if (chosen < 0) return;
  core::jump_to_label(e, e.input.choice.labels[static_cast<std::size_t>(chosen)]);
}

// selgosub "text", *label, ...
void cmd_selgosub(Engine& e) {
  std::vector<std::string> texts, labels;
  read_pairs(e, texts, labels);
  int chosen = choose_and_end_page(e, std::move(texts), std::move(labels));
  if (chosen < 0) return;
  if (e.flow.stack.size() > 999)
    core::report_error(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
  flow::push_return(e, e.script.cursor);
  core::jump_to_label(e, e.input.choice.labels[static_cast<std::size_t>(chosen)]);
}

// selnum %v, "text", "text", ...
void cmd_selnum(Engine& e) {
  int v = read_num_var(e, "selnumの第一引数は数値変数です。");
  std::vector<std::string> texts;
  while (core::comma_follows(e)) {
    ++e.script.cursor;
    skip_space_and_lines(e);
    texts.push_back(core::read_string_arg(e));
    check_count(e, texts.size());
    skip_space_and_lines(e);
  }
  ChoiceState& c = e.input.choice;
  c.texts = texts;
  c.labels.assign(texts.size(), std::string());
  int chosen = menu_at_text_cursor(e, c.texts);
  if (e.input.wait_broken) return;
  new_page(e);
  commit_page(e);
  if (finish_menu_wait(e) || chosen < 0) return;
  store_num(e, v, chosen);
}

// csel "text", *label, ...
void cmd_csel(Engine& e) {
  std::vector<std::string> texts, labels;
  read_pairs(e, texts, labels);
  ChoiceState& c = e.input.choice;
  c.custom_texts = texts;
  c.texts = std::move(texts);
  c.labels = std::move(labels);
  e.persist.save_point_armed = false;
  set_text_window_visible(e, true);
  recompose_all_now(e);
  core::jump_to_label(e, "customsel");
}

// getcselnum %v
void cmd_getcselnum(Engine& e) {
  int v = read_num_var(e, "getcselnumの第一引数は数字変数です。");
  store_num(e, v, static_cast<std::int32_t>(e.input.choice.custom_texts.size()));
}

// getcselstr $v, n
void cmd_getcselstr(Engine& e) {
  int v = read_str_var(e, "getcselstrの第一引数は文字変数です。");
  core::expect_comma(e);
  std::int32_t n = core::read_int_arg(e);
  const auto& texts = e.input.choice.custom_texts;
  // Outside the last csel there is no text: the empty one.
  store_str(e, v, n >= 0 && n < static_cast<std::int32_t>(texts.size()) ? texts[static_cast<std::size_t>(n)] : "");
}

// cselbtn n, number, x, y
void cmd_cselbtn(Engine& e) {
  std::int32_t v[4];
  v[0] = core::read_int_arg(e);
  for (int i = 1; i < 4; ++i) {
    core::expect_comma(e);
    v[i] = core::read_int_arg(e);
  }
  add_choice_button(e, v[0], v[1], v[2], v[3]);
}

// cselgoto n
void cmd_cselgoto(Engine& e) {
  std::int32_t n = core::read_int_arg(e);
  const ChoiceState& c = e.input.choice;
  if (n < 0 || n >= static_cast<std::int32_t>(c.custom_texts.size()) ||
      n >= static_cast<std::int32_t>(c.labels.size()))
    core::report_error(e, "エラー", "cselgotoの番号が選択肢の数を超えています。");
  new_page(e);
  commit_page(e);
  core::jump_to_label(e, c.labels[static_cast<std::size_t>(n)]);
}

// selectbtnwait %v
void cmd_selectbtnwait(Engine& e) {
  int v = read_num_var(e, "textbtnwaitの第一引数は数字変数です。");
  store_num_limited(e, v, button_wait(e, ButtonMode::Select));
}

// nextcsel %v
void cmd_nextcsel(Engine& e) {
  core::skip_blanks(e);
  if (e.script.here() != '%')
    core::report_error(e, "エラー", "nextcsel命令の第一パラメータは数字変数です。");
  int v = read_num_var(e, "");
  // With no return position on top there is nothing after it: 0.
  std::int32_t at = e.flow.stack.empty() ? -1 : e.flow.stack.back().return_offset;
  if (at < 0 || at >= e.script.length) return store_num(e, v, 0);
  std::int32_t saved = e.script.cursor;
  e.script.cursor = at;
  for (;;) {
    skip_space_and_lines(e);
    if (e.script.here() != ';') break;
    while (e.script.here() != '\n' && e.script.here() != '\0') ++e.script.cursor;
  }
  bool is_csel = false;
  char c = e.script.here();
  if (c == 'c' || c == 'C') is_csel = core::read_token(e) == "csel";
  e.script.cursor = saved;
  store_num(e, v, is_csel ? 1 : 0);
}

// selectcolor #on, #off
void cmd_selectcolor(Engine& e) {
  ChoiceState& c = e.input.choice;
  core::skip_blanks(e);
  c.select_on = core::read_colour(e);
  core::expect_comma(e);
  c.select_off = core::read_colour(e);
}

// menuselectcolor #on, #off, #empty
void cmd_menuselectcolor(Engine& e) {
  ChoiceState& c = e.input.choice;
  core::skip_blanks(e);
  c.menu_on = core::read_colour(e);
  core::expect_comma(e);
  c.menu_off = core::read_colour(e);
  core::expect_comma(e);
  c.menu_empty = core::read_colour(e);
}

// selectvoice "opened", "moved onto", "chosen"
void cmd_selectvoice(Engine& e) {
  auto& v = e.input.choice.select_voice;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) core::expect_comma(e);
    v[i] = core::read_string_arg(e);
  }
}

// menuselectvoice "1", ..., "7"
void cmd_menuselectvoice(Engine& e) {
  auto& v = e.input.choice.menu_voice;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) core::expect_comma(e);
    v[i] = core::read_string_arg(e);
  }
}

}  // namespace zephel
