#include "core/engine.h"
#include "persistence/state_internal.h"
#include "platform/files.h"

namespace zephel::persistence {

void remove_stale_partial_writes(Engine& e) {
  platform::remove_stale_partial_writes(e.files.root());
  if (!e.options.save_dir.empty()) platform::remove_stale_partial_writes(e.options.save_dir);
}

// Before every script load. The name tables keep what the run met (only
// savedir empties them); their flags, the read-text mode and the bitmap
// are the define block's and the environment's to set again.
void init(Engine& e) {
  PersistenceState& p = e.persist;
  p.kidoku.clear();
  p.kidoku_mode = false;
  p.file_log.on = p.label_log.on = false;
  p.save_dir.clear();
  read_early_save_dir(e);
  p.autosave_off = false;
  p.snapshot.clear();
  p.state_size = 0;
  p.save_point = 0;
  p.tail_written = false;
  p.save_point_pending = false;
  p.save_title = "＜セーブ＞";
  p.load_title = "＜ロード＞";
  p.slot_prefix = "しおり";
  p.slot_count = 9;
}

void reset(Engine& e) { e.persist.save_point_armed = true; }

}  // namespace zephel::persistence
