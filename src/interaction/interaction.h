// Input state, waits and traps.
#pragma once

#include <cstdint>
#include <string>

namespace zephel {
struct Engine;
}

namespace zephel::interaction {

struct TrapState {
  std::string label;       // empty: no click trap
  bool right_only = false; // r_trap
  bool takes_right = false;// lr_trap, lr_trap2, r_trap
  bool skip_fires = false; // trap2, lr_trap2
  int state = 0;           // 0 armed, 1 stopped, 2 fired while stopped
  bool timer_armed = false;
  std::string timer_label;
  std::uint32_t timer_start = 0, timer_duration = 0;
};

struct InteractionState {
  bool left_click = false, right_click = false, middle_click = false;
  int click_x = 0, click_y = 0;
  int mouse_x = 0, mouse_y = 0;
  int wheel = 0;               // last wheel turn, until taken
  int last_key = 0;            // last key down (virtual key)
  std::string typed;           // characters typed since last taken (CP932)
  bool skip_mode = false;
  bool auto_mode = false;
  bool reset_pending = false;  // right-click menu asked for a reset
  bool load_done = false;
  TrapState trap;
};

enum class Pump { Took, Idle };

// Moves due platform events into the engine's queue (without sleeping).
void collect_events(Engine& e);
// Takes one pending message and runs the window procedure on it.
Pump pump_one_message(Engine& e);
// Sleeps a pass of a waiting loop; ends a headless run whose input is used
// up (when waiting for the player) or whose time ran out.
void idle(Engine& e, std::uint32_t ms, bool waiting_for_player);
// True when the wait in progress must return at once (reset, quit, load).
bool wait_interrupted(const Engine& e);
// Waits for a left click (or Return/Space); clears the click flags.
void wait_for_click(Engine& e);

// The trap check at the top of each step of the run loop.
void check_traps(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::interaction
