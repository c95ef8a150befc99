// Commands of buttons and button waits.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "interaction/buttons_internal.h"

namespace zephel {

using namespace interaction;

namespace {

// Takes the comma before the value, so it suits every argument but the first.
std::int32_t next_int(Engine& e) {
  core::expect_comma(e);
  return core::read_int_arg(e);
}

ButtonSettings& settings(Engine& e) { return e.input.buttons.settings; }

// `sprite, number` of the sprite-based button commands.
void sprite_button_command(Engine& e, SpriteButtonRule rule) {
  // Each read advances the script cursor, and C++ leaves the evaluation order of call arguments
  // open. Separate statements keep the reads in script order.
  std::int32_t sprite = core::read_int_arg(e);
  std::int32_t number = next_int(e);
  add_sprite_button(e, sprite, number, rule);
}

void ext_button_command(Engine& e, bool need_cells) {
  std::int32_t sprite = core::read_int_arg(e);
  std::int32_t number = next_int(e);
  core::expect_comma(e);
  std::string ext = core::read_string_arg(e);
  add_ext_button(e, sprite, number, std::move(ext), need_cells);
}

void wait_command(Engine& e, ButtonMode mode, std::string_view message, bool release) {
  // The variable is read before the wait, so a wrong argument is reported at once and not after
  // the player has answered.
  int v = read_num_var(e, message);
  std::int32_t result = button_wait(e, mode);
  store_num_limited(e, v, result);
  // Only a positive result releases the buttons; after 0 or a negative one they stay defined for
  // another wait.
  if (release && result > 0) release_buttons(e);
}

void set_timeout(Engine& e, bool voice) {
  // The limit and the voice flag are written together, so btntime after btntime2 also switches the
  // voice flag off again.
  settings(e).timeout = core::read_int_arg(e);
  settings(e).timeout_voice = voice;
}

}  // namespace

// btndef "file" | clear
void cmd_btndef(Engine& e) {
  core::skip_blanks(e);
  // Looking for the word moves the cursor. If it is not `clear`, the cursor goes back here so that
  // the file name is read from its start.
  std::int32_t at = e.script.cursor;
  if (core::read_token(e) == "clear") return buttons_define(e, nullptr);
  e.script.cursor = at;
  std::string file = core::read_string_arg(e);
  buttons_define(e, &file);
}

// btn number, x, y, width, height, source x, source y
void cmd_btn(Engine& e) {
  std::int32_t v[7];
  v[0] = core::read_int_arg(e);
  // The first value has no comma before it; the other six do.
  for (int i = 1; i < 7; ++i) v[i] = next_int(e);
  add_image_button(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// spbtn sprite, number
void cmd_spbtn(Engine& e) { sprite_button_command(e, SpriteButtonRule::Plain); }
// existspbtn sprite, number
void cmd_existspbtn(Engine& e) { sprite_button_command(e, SpriteButtonRule::Plain); }
// spbtn2 sprite, number
void cmd_spbtn2(Engine& e) { sprite_button_command(e, SpriteButtonRule::Replace); }
// cellcheckspbtn sprite, number
void cmd_cellcheckspbtn(Engine& e) { sprite_button_command(e, SpriteButtonRule::NotOneCell); }
// exbtn sprite, number, "string"
void cmd_exbtn(Engine& e) { ext_button_command(e, false); }
// cellcheckexbtn sprite, number, "string"
void cmd_cellcheckexbtn(Engine& e) { ext_button_command(e, true); }

// exbtn_d "string"
void cmd_exbtn_d(Engine& e) { settings(e).default_ext = core::read_string_arg(e); }

// textexbtn number, "string"
void cmd_textexbtn(Engine& e) {
  std::int32_t number = core::read_int_arg(e);
  core::expect_comma(e);
  set_text_button_ext(e, number, core::read_string_arg(e));
}

// delbtn number
void cmd_delbtn(Engine& e) { delete_buttons(e, core::read_int_arg(e)); }

// btncancel n
void cmd_btncancel(Engine& e) { cancel_buttons(e, core::read_int_arg(e)); }

// maskbtn n
void cmd_maskbtn(Engine& e) { settings(e).mask = core::read_int_arg(e); }

// transbtn
void cmd_transbtn(Engine& e) { settings(e).trans_hover = true; }

// btnarea n
void cmd_btnarea(Engine& e) { settings(e).area = core::read_int_arg(e); }

// btndown n
void cmd_btndown(Engine& e) { settings(e).press_mode = core::read_int_arg(e); }

// btn0down
void cmd_btn0down(Engine& e) { settings(e).press_mode = -9999; }

// spclclk
void cmd_spclclk(Engine& e) { settings(e).space_click = true; }

// getpageup
void cmd_getpageup(Engine& e) { settings(e).get_pageup = true; }
// getpage
void cmd_getpage(Engine& e) { settings(e).get_page = true; }
// getinsert
void cmd_getinsert(Engine& e) { settings(e).get_insert = true; }
// getzxc
void cmd_getzxc(Engine& e) { settings(e).get_zxc = true; }
// getcursor
void cmd_getcursor(Engine& e) { settings(e).get_cursor = true; }
// getfunction
void cmd_getfunction(Engine& e) { settings(e).get_function = true; }
// gettab
void cmd_gettab(Engine& e) { settings(e).get_tab = true; }
// getenter
void cmd_getenter(Engine& e) { settings(e).get_enter = true; }
// getmclick
void cmd_getmclick(Engine& e) { settings(e).get_mclick = true; }
// getskipoff
void cmd_getskipoff(Engine& e) { settings(e).get_skipoff = true; }

// escoutcursor x, y
void cmd_escoutcursor(Engine& e) {
  ButtonSettings& s = settings(e);
  s.esc_x = core::read_int_arg(e);
  s.esc_y = next_int(e);
  // A separate flag marks the position as given, so no coordinate value has to stand for "not
  // set".
  s.esc_move = true;
}

// getmouseover lo, hi
void cmd_getmouseover(Engine& e) {
  ButtonSettings& s = settings(e);
  s.over_lo = core::read_int_arg(e);
  s.over_hi = next_int(e);
}

// btntime ms
void cmd_btntime(Engine& e) { set_timeout(e, false); }
// btntimer ms
void cmd_btntimer(Engine& e) { set_timeout(e, false); }
// btntime2 ms
void cmd_btntime2(Engine& e) { set_timeout(e, true); }

// btnnowindowerase
void cmd_btnnowindowerase(Engine& e) { e.input.no_window_erase = true; }

// btnwait %v
void cmd_btnwait(Engine& e) {
  // The true makes a positive answer release the buttons, so a script that wants them again must
  // define them again.
  wait_command(e, ButtonMode::Plain, "btnwaitの第一引数は数字変数です。", true);
}
// btnwait2 %v
void cmd_btnwait2(Engine& e) {
  // Same wait as btnwait, but the buttons are kept whatever the answer is.
  wait_command(e, ButtonMode::Plain, "btnwaitの第一引数は数字変数です。", false);
}
// textbtnwait %v
void cmd_textbtnwait(Engine& e) {
  wait_command(e, ButtonMode::Text, "textbtnwaitの第一引数は数字変数です。", false);
}

// tbtnwait %v
void cmd_tbtnwait(Engine& e) {
  // No wait takes place here: the variable gets 0 and the text buttons are cleared.
  int v = read_num_var(e, "tbtnwaitの第一引数は数字変数です。");
  store_num_limited(e, v, 0);
  clear_text_buttons(e);
}

// getbtntimer %v
void cmd_getbtntimer(Engine& e) {
  int v = read_num_var(e, "getbtntimerの第一引数は数字変数です。");
  store_num_limited(e, v, e.input.buttons.elapsed);
}

// gettextbtnstr $v, number
void cmd_gettextbtnstr(Engine& e) {
  int v = read_str_var(e, "gettextbtnstrの第１引数は文字変数です。");
  std::int32_t number = next_int(e);
  // Stays empty, and is stored so, when there is no list of text buttons or none has the number.
  std::string text;
  if (std::vector<TextButton>* tb = text_buttons(e))
    for (const TextButton& t : *tb)
      if (t.number == number) {
        // If several buttons share the number, the first in the list wins.
        text = t.text;
        break;
      }
  store_str(e, v, std::move(text));
}

// erasetextbtn
void cmd_erasetextbtn(Engine& e) {
  int j = e.input.buttons.last_text_button;
  // A negative index means there is no last text button to draw.
  if (j < 0) return;
  draw_text_button(e, j, false);
}

// textbtnoff
void cmd_textbtnoff(Engine& e) { e.input.buttons.text_buttons_on = false; }

// ---- the sprite button set

// bclear
void cmd_bclear(Engine& e) { sprite_set_clear(e); }

// bsp sprite[, "normal", "hovered", "clicked"]
void cmd_bsp(Engine& e) {
  std::int32_t sprite = core::read_int_arg(e);
  // A sprite alone passes a null pointer in place of the strings. Once a comma follows, all three
  // strings are required.
  if (!core::comma_follows(e)) return sprite_set_add(e, sprite, nullptr);
  std::string strings[3];
  for (std::string& s : strings) {
    // comma_follows() only looks ahead, so the comma it saw is still there to be taken on the
    // first turn.
    core::expect_comma(e);
    s = core::read_string_arg(e);
  }
  sprite_set_add(e, sprite, strings);
}

// bdef "string"
void cmd_bdef(Engine& e) { e.input.sprite_buttons.default_string = core::read_string_arg(e); }

// btime ms[, flag]
void cmd_btime(Engine& e) {
  SpriteButtonSet& set = e.input.sprite_buttons;
  set.timeout = core::read_int_arg(e);
  set.started = false;
  // Without a second argument the && stops before next_int() and the flag becomes false: `btime
  // 500` after `btime 500, 1` turns it off.
  set.voice = core::comma_follows(e) && next_int(e) != 0;
}

// btrans
void cmd_btrans(Engine& e) { e.input.sprite_buttons.pixel_exact = true; }
// bdown
void cmd_bdown(Engine& e) { e.input.sprite_buttons.press = true; }
// bcursor
void cmd_bcursor(Engine& e) { e.input.sprite_buttons.key_names = true; }

// bexec $v|%v[, $v|%v ...]
void cmd_bexec(Engine& e) {
  // text tells which kind of variable n numbers, and so which store function receives the answer.
  struct Target { bool text; int n; };
  std::vector<Target> targets;
  do {
    // The loop condition leaves the comma unread, so every turn but the first takes it here.
    if (!targets.empty()) core::expect_comma(e);
    core::skip_blanks(e);
    char c = e.script.here();
    if (c == '$') {
      targets.push_back({true, read_str_var(e, "")});
    } else if (c == '%') {
      targets.push_back({false, read_num_var(e, "")});
    } else {
      core::report_error(e, "構文エラー", "bexecの引数は文字変数か数値変数です。");
    }
  } while (core::comma_follows(e));
  // The wait starts only after all targets are read, so the cursor already stands past the
  // command.
  std::string word = sprite_button_wait(e);
  // Number targets get -1 when the word is not S followed by one to six digits.
  std::int32_t number = -1;
  // The length limit keeps the value at 999999 or less, so the int32 sum below cannot overflow.
  // "S" alone and "S1234567" both give -1.
  if (word.size() > 1 && word.size() < 8 && word[0] == 'S' &&
      word.find_first_not_of("0123456789", 1) == std::string::npos) {
    number = 0;
    // For "S12" the value goes 0, 1, 12; leading zeros drop out, so "S007" gives 7.
    for (std::size_t i = 1; i < word.size(); ++i) number = number * 10 + (word[i] - '0');
  }
  // All targets get the same answer: text variables the whole word, number variables its number.
  for (const Target& t : targets) {
    if (t.text) {
      store_str(e, t.n, word);
    } else {
      store_num_limited(e, t.n, number);
    }
  }
}

}  // namespace zephel
