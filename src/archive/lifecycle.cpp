#include "archive/lookup.h"
#include "core/engine.h"

namespace zephel::archive {

// Settings return to their defaults before each script load; the define
// block sets them again. The ZPA index is built once per run and kept.
void init(Engine& e) {
  ArchiveState& a = e.archive;
  a.archive_mode = false;
  a.prefix_length = 0;
  a.zp2_mode = false;
  a.archive_dir.clear();
  a.second_dir.clear();
  a.archive_plugins.clear();
  a.image_plugins.clear();
  a.sound_plugins.clear();
  a.quiet_missing = false;
}

// Game start and every reset: the archive index (first time only) and the
// ZP2 index (every time 00.zp2 exists).
void reset(Engine& e) {
  if (e.archive.archive_mode) build_archive_index(e);
  if (e.files.exists("00.zp2")) {
    e.archive.zp2_mode = true;
    load_zp2_index(e);
  }
}

}  // namespace zephel::archive
