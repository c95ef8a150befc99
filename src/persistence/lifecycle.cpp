#include "core/engine.h"
#include "platform/files.h"

namespace zephel::persistence {

void remove_stale_partial_writes(Engine& e) {
  platform::remove_stale_partial_writes(e.files.root());
  if (!e.options.save_dir.empty()) platform::remove_stale_partial_writes(e.options.save_dir);
}

void init(Engine&) {}

void reset(Engine& e) { e.persist.save_point_armed = true; }

}  // namespace zephel::persistence
