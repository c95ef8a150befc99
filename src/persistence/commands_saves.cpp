// Commands of the save games: the save point, saving and loading.
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "persistence/save_folder.h"

namespace zephel {

namespace {

constexpr std::size_t kMaxSaveDir = 255;

}  // namespace

// savepoint
void cmd_savepoint(Engine& e) { persistence::take_save_point(e); }

// saveon
void cmd_saveon(Engine& e) { e.persist.save_point_armed = true; }

// saveoff
void cmd_saveoff(Engine& e) { e.persist.save_point_armed = false; }

// autosaveoff
void cmd_autosaveoff(Engine& e) { e.persist.autosave_off = true; }

// savegame slot
void cmd_savegame(Engine& e) { persistence::save_game(e, core::read_int_arg(e)); }

// savegame2 slot, comment
void cmd_savegame2(Engine& e) {
  std::int32_t slot = core::read_int_arg(e);
  core::expect_comma(e);
  std::string comment = core::read_string_arg(e);
  persistence::save_game(e, slot, &comment);
}

// loadgame slot
void cmd_loadgame(Engine& e) { persistence::load_game(e, core::read_int_arg(e)); }

// savefileexist %v, slot
void cmd_savefileexist(Engine& e) {
  core::skip_blanks(e);
  if (e.script.here() != '%') core::report_error(e, "構文エラー", "savefileexistの第一引数は数字変数です。");
  ++e.script.cursor;
  int n = values::read_num_var_number(e);
  core::expect_comma(e);
  std::int32_t slot = core::read_int_arg(e);
  e.vars.num[static_cast<std::size_t>(n)] =
      persistence::save_file_exists(e, persistence::save_file_name(slot)) ? 1 : 0;
}

// savedir directory
void cmd_savedir(Engine& e) {
  std::string dir = core::read_string_arg(e);
  if (dir.size() > kMaxSaveDir) core::report_error(e, "エラー", "ディレクトリ名が長すぎます。");
  while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  persistence::set_save_dir(e, dir);  // the name logs move with it
}

}  // namespace zephel
