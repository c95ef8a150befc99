#include "core/engine.h"

namespace zephel::interaction {

void init(Engine& e) { e.input = InteractionState{}; }

void reset(Engine& e) {
  InteractionState& in = e.input;
  in.reset_pending = false;
  in.load_done = false;
  in.menu_action = -1;
  in.wait_broken = false;
  // A reset clears the trap labels: the game starts again at *start and a
  // timer trap of the old pass would jump back into it. The other trap
  // settings, the click recorder, autoclick, gauges and number displays stay.
  in.trap.label.clear();
  in.trap.timer_label.clear();
  in.skip_mode = in.auto_mode = false;
  in.left_click = in.right_click = in.middle_click = false;
  in.rclick.enable = 1;
  in.rclick.menu_open = false;
  in.rclick.system_call = false;
}

}  // namespace zephel::interaction
