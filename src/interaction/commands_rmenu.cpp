// Commands of the right-click menu and the system calls.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "interaction/rmenu_internal.h"

namespace zephel {

using namespace interaction;

namespace {

int action_of_word(Engine& e, const std::string& word) {
  struct Word { const char* word; int code; };
  static const Word kWords[] = {{"lookback", 0}, {"windowerase", 1}, {"load", 2},
                                {"save", 3},     {"reset", 4},       {"skip", 5},
                                {"lookback2", 8}, {"resetdlg", 9},   {"end", 10}};
  for (const Word& w : kWords)
    if (word == w.word) return w.code;
  core::report_error(e, "エラー", "rmenu命令へのパラメータが間違っています。");
}

}  // namespace

// rmenu "text", word, "text", word, ...
void cmd_rmenu(Engine& e) {
  RightClickState& r = e.input.rclick;
  r.mode = kRightClickMenu;
  r.menu.clear();
  do {
    if (!r.menu.empty()) core::expect_comma(e);
    RightClickEntry entry;
    entry.text = core::read_string_arg(e);
    core::expect_comma(e);
    entry.action = action_of_word(e, core::read_token(e));
    // The menu holds 50 entries, as the choice list it is shown with.
    if (r.menu.size() >= static_cast<std::size_t>(kMaxChoices))
      core::report_error(e, "エラー", "rmenuの項目が多すぎます（50個まで）。");
    r.menu.push_back(std::move(entry));
  } while (core::comma_follows(e));
}

// rlookback
void cmd_rlookback(Engine& e) { e.input.rclick.mode = kRightClickLookback; }

// roff
void cmd_roff(Engine& e) { e.input.rclick.mode = kRightClickOff; }

// menusetwindow glyph w, glyph h, spacing x, spacing y, bold, shadow, #rrggbb
void cmd_menusetwindow(Engine& e) {
  std::int32_t v[6];
  for (int i = 0; i < 6; ++i) {
    if (i > 0) core::expect_comma(e);
    v[i] = core::read_int_arg(e);
  }
  core::expect_comma(e);
  MenuWindow& w = e.input.rclick.window;
  w.background = core::read_colour(e);
  w.glyph_w = v[0];
  w.glyph_h = v[1];
  w.pitch_x = v[0] + v[2];
  w.pitch_y = v[1] + v[3];
  w.bold = v[4] != 0;
  w.shadow = v[5] != 0;
}

// rmode n
void cmd_rmode(Engine& e) { e.input.rclick.enable = core::read_int_arg(e); }

// systemcall word
void cmd_systemcall(Engine& e) { system_call(e, core::read_token(e)); }

}  // namespace zephel
