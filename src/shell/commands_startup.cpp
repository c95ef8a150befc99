// Commands of the start-up and the define block: the settings the shell
// owns or passes on, `game`, the reset commands and `end`.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/stop.h"
#include "shell/shell_internal.h"

namespace zephel {

// createdummy "name"
void cmd_createdummy(Engine& e) { shell::create_dummy_picture(e, core::read_string_arg(e)); }

// ctrlalt
void cmd_ctrlalt(Engine& e) { e.input.ctrl_alt = true; }

// definereset
void cmd_definereset(Engine& e) {
  sound::stop_all(e, true);
  e.shell.stop_request = true;
}

// deletemenu
void cmd_deletemenu(Engine& e) {
  e.shell.menu.deleted = true;
  e.shell.menu.skip_font_list = true;
}

// dllfont "name"
void cmd_dllfont(Engine& e) {
  std::string name = core::read_string_arg(e);
  e.text.font_dll = !name.empty();
  e.text.font_proc = name.empty() ? nullptr : plugin::find_procedure(e, name, "Font");
  e.text.font_dll_name = std::move(name);
}

// end
void cmd_end(Engine& e) {
  plugin::finalize_layers(e);
  shell::log_step(e, "end");
  shell::shutdown(e);
  throw core::EngineStop{core::kExitOk};
}

// english
void cmd_english(Engine& e) { e.text.english_mode = true; }

// englishdialog
void cmd_englishdialog(Engine& e) {
  shell::ShellState& sh = e.shell;
  sh.quit_text = "quit?";
  sh.quit_title = "quit";
  sh.reset_text = "return to main menu?";
  sh.reset_title = "reset";
}

// game
void cmd_game(Engine& e) { shell::end_define_block(e); }

// jpegmode
void cmd_jpegmode(Engine& e) { e.graphics.jpeg_mode = true; }

// maxkaisoupage n
void cmd_maxkaisoupage(Engine& e) { e.text.log_page_limit = core::read_int_arg(e); }

// mode_ext (accepted; it changes nothing)
void cmd_mode_ext(Engine&) {}

// mode_kanade
void cmd_mode_kanade(Engine& e) { e.input.mode_kanade = true; }

// mode_saya
void cmd_mode_saya(Engine& e) { e.graphics.mode_saya = true; }

// mode_wave_demo
void cmd_mode_wave_demo(Engine& e) { e.sound.wave_demo = true; }

// nodv
void cmd_nodv(Engine& e) { e.sound.quiet_voices = true; }

// reset
void cmd_reset(Engine& e) { shell::reset(e); }

// useescspc
void cmd_useescspc(Engine& e) { e.input.use_esc_spc = true; }

// usewheel
void cmd_usewheel(Engine& e) { e.input.use_wheel = true; }

// versionstr "line1", "line2"
void cmd_versionstr(Engine& e) {
  std::string first = core::read_string_arg(e);
  core::expect_comma(e);
  e.shell.version_line1 = std::move(first);
  e.shell.version_line2 = core::read_string_arg(e);
}

}  // namespace zephel
