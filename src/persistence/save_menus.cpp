// The save and load flows around the slot menu: choose, confirm, and save
// or load; "no" opens the menu again.
#include "core/engine.h"
#include "persistence/slot_menu.h"

namespace zephel::persistence {

namespace {

// Returns the chosen slot (1..n), or 0 when the flow ends without one.
int choose_and_confirm(Engine& e, bool save) {
  for (;;) {
    text::clear_text_layer(e);
    std::string label;
    int slot = slot_menu(e, save, label);
    if (slot < 0) return 0;
    std::string question = label + (save ? "にセーブします。よろしいですか？" : "をロードします。よろしいですか？");
    text::clear_text_layer(e);
    if (interaction::ask_yes_no(e, question) == 1) return slot + 1;
    if (e.shell.reset_request || e.shell.quit) return 0;
  }
}

}  // namespace

void save_menu(Engine& e, bool system_call) {
  bool visible = e.text.window_drawn;
  if (int slot = choose_and_confirm(e, true); slot > 0 && !save_game(e, slot)) {
    // Said aloud: the player must not believe the game was kept.
    shell::message_box(e, "エラー", "セーブに失敗しました。");
  }
  if (system_call) e.text.window_drawn = visible;
}

void load_menu(Engine& e, bool system_call) {
  bool visible = e.text.window_drawn;
  if (int slot = choose_and_confirm(e, false); slot > 0 && load_game(e, slot)) {
    e.input.load_done = true;  // the interrupted line is abandoned
    return;
  }
  if (system_call) e.text.window_drawn = visible;
}

void save_load_dialog(Engine& e, bool save) { shell::save_load_dialog(e, save); }

}  // namespace zephel::persistence
