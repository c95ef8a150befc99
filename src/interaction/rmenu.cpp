// The right-click action: what a right click (or Escape) in a wait does,
// and the system actions behind the right-click menu and `systemcall`.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/stop.h"
#include "interaction/rmenu_internal.h"

namespace zephel::interaction {

namespace vk = platform::vk;
using core::MessageKind;

namespace {

// Keeps the menu-open flag for exactly one action, on every path out.
struct MenuOpen {
  RightClickState& r;
  // While the flag is set, right_click_action and take_menu_action refuse to start, so a right
  // click in a wait inside the menu does not open a second one. The destructor also clears it when
  // EngineStop is thrown through the action.
  explicit MenuOpen(RightClickState& state) : r(state) { r.menu_open = true; }
  ~MenuOpen() { r.menu_open = false; }
  // A copy would clear the flag when it died, while the action was still running.
  MenuOpen(const MenuOpen&) = delete;
  MenuOpen& operator=(const MenuOpen&) = delete;
};

// The layer goes back first, because the recomposition draws from it.
void back_to_story(Engine& e) {
  restore_text_layer(e);
  recompose_all_now(e);
}

// The right-click routine (rgosub) takes over the wait; `return` from it
// makes the interrupted wait again.
void right_click_gosub(Engine& e) {
  e.input.wait_broken = true;
  flow::call_right_click_gosub(e, static_cast<flow::WaitKind>(e.input.wait_kind));
}

// The menu's entries in its centred layout: the chosen action, or -1.
int run_menu(Engine& e) {
  // Returns the entry's action code, not its position: picking the first entry, with action 4,
  // gives 4. A reset request is tested before the choice and gives -2, which tells the caller to
  // leave without redrawing.
  clear_text_layer(e);
  std::vector<std::string> texts;
  for (const RightClickEntry& en : e.input.rclick.menu) texts.push_back(en.text);
  int chosen = choice_menu(e, 0, 0, texts);
  if (e.shell.reset_request) return -2;
  if (chosen < 0 || chosen >= static_cast<int>(texts.size())) return -1;
  return e.input.rclick.menu[static_cast<std::size_t>(chosen)].action;
}

// MenuAgain sends the loop in right_click_action round to run_menu once more; Done ends the
// action.
enum class After { Done, MenuAgain };

// Yes to a reset only sets reset_pending, which finish_menu_wait acts on later; yes to ending the
// program leaves by an exception. No (0) and cancel (-1) are treated alike: the menu comes back if
// the question came from it, otherwise the saved text does.
After confirm_then(Engine& e, bool from_menu, bool visible, std::string_view question,
                   bool end_program) {
  clear_text_layer(e);
  if (ask_yes_no(e, question) == 1) {
    if (end_program) {
      end_program_request(e);
    } else {
      stop_all_sounds(e);
      e.input.reset_pending = true;
    }
    return After::Done;
  }
  if (from_menu) return After::MenuAgain;
  restore_text_layer(e);
  if (e.input.rclick.system_call) set_text_window_visible(e, visible);
  recompose_all_now(e);
  return After::Done;
}

After run_action(Engine& e, int code, bool from_menu) {
  bool system_call = e.input.rclick.system_call;
  // Read before the action runs, so that systemcall can put the window back as it was.
  bool visible = text_window_visible(e);
  switch (code) {
    case 0:  // history
      if (!from_menu) {
        recompose_all_now(e);
        if (system_call) open_history(e);
        return After::Done;
      }
      // The menu had cleared the layer, so the page returns before the history opens. A result of
      // 0 means nothing was shown, and the screen must be redrawn here.
      restore_text_layer(e);
      if (open_history(e) == 0) recompose_all_now(e);
      return After::Done;
    case 1:  // the window hidden until the next click
      if (from_menu) restore_text_layer(e);
      erase_window_until_click(e);
      return After::Done;
    case 2:
    case 3: {  // load, save
      bool done = false;
      if (code == 2) {
        open_load_menu(e);
      } else {
        open_save_menu(e, done);
      }
      // Restoring the layer now would put the old page over the loaded one.
      if (e.input.load_done) return After::Done;  // the loaded state shows itself
      restore_text_layer(e);
      if (system_call) set_text_window_visible(e, visible);
      recompose_all_now(e);
      return After::Done;
    }
    case 4:
      return confirm_then(e, from_menu, visible, "リセットします。よろしいですか？", false);
    case 5:  // skip
      post_menu_command(e, 40006);
      back_to_story(e);
      return After::Done;
    case 6:
    case 7:
      open_save_load_dialog(e, code == 6);
      return After::Done;
    case 9:
      if (ask_system_yes_no(e, "リセットしますか？", "リセット確認")) {
        stop_all_sounds(e);
        e.input.reset_pending = true;
      }
      return After::Done;
    case 10:
      return confirm_then(e, from_menu, visible, "終了します。よろしいですか？", true);
    default:  // 8 (lookback2) and anything else: the page cleared, the window gone
      new_page(e);
      set_text_window_visible(e, false);
      return After::Done;
  }
}

}  // namespace

void end_program_request(Engine& e) {
  // The question has closed: no menu loop is left running. The waits under
  // it are unwound by the engine's stop, not left running over a destroyed
  // window; the run then ends as a close does.
  plugin::finalize_layers(e);
  // Everything is shut down before the throw, since no statement after it runs, here or in the
  // callers it passes through.
  e.shell.quit = true;
  skip_off(e);
  e.input.autoclick = false;
  shell::release_instance_lock(e);
  throw core::EngineStop{core::kExitOk};
}

void right_click_action(Engine& e, int code) {
  RightClickState& r = e.input.rclick;
  // The off mode and rmode 0 stop only a real right click; the explicit codes 0..10 pass.
  if (code == -1 && (r.mode == kRightClickOff || r.enable == 0)) return;
  if (r.menu_open) return;
  MenuOpen open(r);
  // In this mode an explicit code does nothing, while in lookback mode below every code opens the
  // history.
  if (r.mode == kRightClickGosub) {
    if (code == -1) right_click_gosub(e);
    return;
  }
  if (r.mode == kRightClickLookback) {
    open_history(e);
    return;
  }
  if (r.mode == kRightClickErase && code == -1) {
    if (text_window_shown(e)) erase_window_until_click(e);
    return;
  }
  // Saved once, before the loop: on a second round the layer no longer holds the story's page.
  save_text_layer(e);
  bool from_menu = code == -1;
  for (;;) {
    int action = code;
    if (from_menu) {
      action = run_menu(e);
      if (action == -2) return;  // a reset from the window menu ends it
      if (action < 0) {
        back_to_story(e);
        return;
      }
    }
    // With an explicit code the loop runs once, because MenuAgain is returned only when from_menu
    // is set.
    if (run_action(e, action, from_menu) == After::Done) return;
  }
}

bool take_menu_action(Engine& e) {
  InteractionState& in = e.input;
  int code = in.menu_action;
  // Taken before the tests, so a request made while a menu is open is dropped, not kept for later.
  in.menu_action = -1;
  RightClickState& r = in.rclick;
  if (code < 0 || r.menu_open) return false;
  MenuOpen open(r);
  // Makes run_action put the window's visibility back afterwards. Calling it directly, not through
  // right_click_action, is what bypasses the mode.
  r.system_call = true;
  save_text_layer(e);
  run_action(e, code, false);
  r.system_call = false;
  return true;
}

void erase_window_until_click(Engine& e) {
  InteractionState& in = e.input;
  bool visible = text_window_visible(e);
  set_text_window_visible(e, false);
  hide_window_chips(e, true);
  recompose_for_window_erase(e);
  collect_events(e);
  // Clicks still queued, and the right click that led here, would otherwise end the wait at once.
  e.messages.remove_all(MessageKind::LButtonUp);
  e.messages.remove_all(MessageKind::LButtonDown);
  in.right_click = false;
  while (!e.shell.reset_request && !e.shell.quit) {
    if (pump_one_message(e) == Pump::Idle) {
      idle(e, 5, true);
      continue;
    }
    if (in.left_click || in.right_click || is_key_down(e, vk::kSpace) ||
        is_key_down(e, vk::kEscape))
      break;
    animation_tick(e);
  }
  // A key still held down would be seen by the next wait as well.
  wait_key_release(e, vk::kSpace);
  wait_key_release(e, vk::kEscape);
  in.left_click = in.right_click = false;
  set_text_window_visible(e, visible);
  collect_events(e);
  // The release of the click that ended this wait must not count as a click in the wait that
  // resumes.
  e.messages.remove_all(MessageKind::LButtonUp);
  hide_window_chips(e, false);
  recompose_for_window_erase(e);
}

void system_call(Engine& e, std::string_view word) {
  collect_events(e);
  e.messages.remove_all(MessageKind::LButtonUp);
  // Set before the dispatch because run_action reads it; both ways out below clear it again.
  e.input.rclick.system_call = true;
  struct Word { const char* word; int code; };
  static const Word kWords[] = {{"lookback", 0}, {"windowerase", 1}, {"load", 2},    {"save", 3},
                                {"reset", 4},    {"skip", 5},        {"loaddlg", 7}, {"resetdlg", 9},
                                {"rmenu", -1}};
  bool known = false;
  for (const Word& w : kWords)
    if (word == w.word) {
      right_click_action(e, w.code);
      known = true;
    }
  if (word == "automode") {
    post_menu_command(e, 40019);
    known = true;
  } else if (word == "savedlg") {
    if (core::comma_follows(e)) ++e.script.cursor;
    // The text is stored before the dialog opens, and reading it moves the script past the
    // argument.
    e.input.rclick.dialog_text = core::read_string_arg(e);
    right_click_action(e, 6);
    known = true;
  }
  if (!known) {
    e.input.rclick.system_call = false;
    core::report_error(e, "エラー", "systemcall命令へのパラメータが間違っています。");
  }
  e.input.rclick.system_call = false;
  // A reset confirmed in the action was only marked; it is carried out here, once the menu has
  // closed.
  finish_menu_wait(e);
}

// "close" only queues a message for a later pump, while "end" stops the run on the spot by an
// exception.
void plugin_system_call(Engine& e, std::string_view word) {
  if (word == "close") {
    core::Message m;
    m.kind = MessageKind::Close;
    e.messages.post(std::move(m));
  } else if (word == "end") {
    end_program_request(e);
  } else if (word == "reset") {
    perform_reset(e);
  } else if (word == "full" || word == "window") {
    post_menu_command(e, word == "full" ? 40002 : 40003);
  } else if (word == "automode") {
    post_menu_command(e, 40019);
  } else if (word == "skip") {
    // Subject to the tests there: nothing happens while a menu is open or in the gosub mode.
    right_click_action(e, 5);
  } else if (word == "skipoff") {
    skip_off(e);
  } else {
    core::report_error(e, "エラー", "システムコールの文字列が不正です。");
  }
}

}  // namespace zephel::interaction
