#include "core/engine.h"
#include "platform/files.h"

namespace zephel::persistence {

void remove_stale_partial_writes(Engine& e) {
  platform::remove_stale_partial_writes(e.files.root());
  if (!e.options.save_dir.empty()) platform::remove_stale_partial_writes(e.options.save_dir);
}

void init(Engine& e) {
  PersistenceState& p = e.persist;
  p.autosave_off = false;
  p.save_dir.clear();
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
