// The read-text flags and the name logs.
#include "core/engine.h"
#include "core/readers.h"
#include "persistence/state_internal.h"

namespace zephel {

// kidokuskip
void cmd_kidokuskip(Engine& e) { persistence::create_read_text_bitmap(e); }

// kidokumode n
void cmd_kidokumode(Engine& e) { e.persist.kidoku_mode = core::read_int_arg(e) != 0; }

// filelog
void cmd_filelog(Engine& e) { e.persist.file_log.on = true; }

// labellog
void cmd_labellog(Engine& e) { e.persist.label_log.on = true; }

}  // namespace zephel
