#include "core/engine.h"
#include "core/stop.h"

namespace zephel {

// game
void cmd_game(Engine& e) { e.shell.game_seen = true; }

// end
void cmd_end(Engine& e) {
  shell::shutdown(e);
  throw core::EngineStop{core::kExitOk};
}

}  // namespace zephel
