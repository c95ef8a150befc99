// The save point, SaveGame and LoadGame.
#include <cstdio>

#include "core/engine.h"
#include "core/error.h"
#include "graphics/decode/decode.h"
#include "persistence/save_format.h"
#include "persistence/save_folder.h"

namespace zephel::persistence {

namespace {

constexpr const char* kTooLarge = "セーブデータが大きすぎます";

// The host reports a failed callback with its own message and Lua's text;
// the message here stands for a host that only says it failed.
void callback(Engine& e, std::string_view name, const char* message) {
  if (lua::has_callback(e, name) && !lua::call_callback(e, name)) core::report_error(e, "エラー", message);
}

void slot_callback(Engine& e, std::string_view name, int slot, const char* message) {
  if (lua::has_callback(e, name) && !lua::call_slot_callback(e, name, slot)) core::report_error(e, "エラー", message);
}

// The tail goes after the state part once per save point; later saves
// before the next save point write the same bytes again.
void ensure_tail(Engine& e) {
  PersistenceState& p = e.persist;
  if (p.tail_written) return;
  p.snapshot.resize(p.state_size);
  SaveWriter w{p.snapshot};
  write_tail(e, w, p.save_point);
  if (w.overflow) {
    p.snapshot.resize(p.state_size);
    core::report_error(e, "エラー", kTooLarge);
  }
  p.tail_written = true;
}

void write_screenshot(Engine& e, int slot) {
  const graphics::ScreenState& s = e.graphics.screen;
  std::string name = screenshot_file_name(slot);
  if (s.background_name == "*bgcpy" && s.background.surface.valid()) {
    write_save_file(e, name, graphics::decode::encode_bmp(s.background.surface));
  } else {
    remove_save_file(e, name);
  }
}


// The snapshot of the state now, as the save point at `position`.
void write_snapshot(Engine& e, std::int32_t position) {
  PersistenceState& p = e.persist;
  p.save_point_pending = false;
  // Built aside, so a refused snapshot leaves the last good one in place.
  p.scratch.clear();
  SaveWriter w{p.scratch};
  write_state(e, w);
  if (w.overflow) core::report_error(e, "エラー", kTooLarge);
  std::swap(p.snapshot, p.scratch);
  p.state_size = p.snapshot.size();
  p.save_point = position;
  p.tail_written = false;
}

}  // namespace

std::string save_file_name(int slot) { return "save" + std::to_string(slot) + ".dat"; }
std::string screenshot_file_name(int slot) { return "save" + std::to_string(slot) + ".ss"; }

void take_save_point(Engine& e) {
  callback(e, ":savepoint", "セーブポイントのコールバック関数でエラーが発生しました。");
  write_snapshot(e, e.script.cursor);
}

void save_point_snapshot(Engine& e) { take_save_point(e); }

void write_pending_save_point(Engine& e) {
  if (e.persist.save_point_pending) write_snapshot(e, e.persist.pending_at);
}

bool save_game(Engine& e, int slot, const std::string* comment) {
  PersistenceState& p = e.persist;
  write_pending_save_point(e);
  if (p.snapshot.empty()) take_save_point(e);  // no save point passed yet
  ensure_tail(e);
  std::string bytes;
  const std::string* file = &p.snapshot;
  if (comment) {
    bytes = p.snapshot + "\"" + *comment + "\"*";
    file = &bytes;
  }
  bool written = write_save_file(e, save_file_name(slot), *file);
  e.input.ret_value = written ? 0 : 1;
  if (written) write_screenshot(e, slot);
  slot_callback(e, ":save", slot, "セーブのコールバック関数でエラーが出ました。");
  return written;
}

bool save_game(Engine& e, int slot) { return save_game(e, slot, nullptr); }

bool load_game(Engine& e, int slot) {
  std::string name = save_file_name(slot);
  if (!save_file_exists(e, name)) return false;
  std::optional<std::string> bytes = read_save_file(e, name);
  SavedGame g;
  std::string why = "it cannot be read";
  if (!bytes || !parse_saved_game(e, *bytes, g, why)) {
    std::fprintf(stderr, "zephel: %s refused: %s\n", name.c_str(), why.c_str());
    shell::message_box(e, "エラー", "セーブデータが壊れています。");
    return false;
  }
  apply_saved_game(e, g, slot);
  take_save_point(e);
  slot_callback(e, ":load", slot, "ロードのコールバック関数でエラーが出ました。");
  flow::call_load_gosub(e);
  return true;
}

void error_save(Engine& e) {
  write_pending_save_point(e);
  if (!e.persist.snapshot.empty()) save_game(e, kErrorSaveSlot);
}

}  // namespace zephel::persistence
