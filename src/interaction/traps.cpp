// The click trap and the timer trap: armed by the trap commands, checked at
// the top of every step of the run loop.
#include "core/engine.h"
#include "core/readers.h"
#include "interaction/input_internal.h"

namespace zephel::interaction {

namespace {

bool timer_due(Engine& e, const TrapState& t) {
  // Elapsed unsigned time: correct across the 32-bit wrap of the clock,
  // where "now >= start + duration" would fire early or never.
  return e.platform.ticks_ms() - t.timer_start >= t.timer_duration;
}

// What a firing trap does, by its state; `label` is the trap's own label.
void fire(Engine& e, int& state, std::string& label, bool clear_clicks) {
  if (state == 2) return;
  if (state == 1) {
    state = 2;
    e.input.left_click = e.input.right_click = false;
    return;
  }
  std::string target = std::move(label);
  label.clear();
  if (clear_clicks) e.input.left_click = e.input.right_click = false;
  core::jump_to_label(e, target);
}

}  // namespace

void check_traps(Engine& e) {
  TrapState& t = e.input.trap;
  if (t.timer_selected) {
    if (!t.timer_label.empty() && timer_due(e, t)) fire(e, t.timer_state, t.timer_label, false);
    return;
  }
  if (t.label.empty()) return;
  collect_events(e);  // a due scripted click is visible to the trap
  if (!t.right_only && e.messages.remove_first(core::MessageKind::LButtonUp)) {
    fire(e, t.state, t.label, false);
    return;
  }
  InteractionState& in = e.input;
  bool hit = (in.left_click && !t.right_only) || (t.skip_fires && !t.right_only && in.skip_mode) ||
             (in.right_click && t.takes_right);
  if (hit) fire(e, t.state, t.label, true);
}

void arm_click_trap(Engine& e, std::string label, ClickTrapKind kind) {
  TrapState& t = e.input.trap;
  t.right_only = kind.right_only;
  t.takes_right = kind.takes_right;
  t.skip_fires = kind.skip_fires;
  t.label = std::move(label);
  t.state = 0;
  t.timer_selected = false;
  collect_events(e);
  remove_clicks_and_chars(e);
}

void arm_timer_trap(Engine& e, std::string label, std::uint32_t ms) {
  TrapState& t = e.input.trap;
  t.timer_label = std::move(label);
  t.timer_duration = ms;
  t.timer_start = e.platform.ticks_ms();
  t.timer_state = 0;
  t.timer_selected = true;
}

void trap_control(Engine& e, bool timer, TrapControl what) {
  TrapState& t = e.input.trap;
  std::string& label = timer ? t.timer_label : t.label;
  int& state = timer ? t.timer_state : t.state;
  switch (what) {
    case TrapControl::Off:
      label.clear();
      break;
    case TrapControl::Stop:
      state = 1;
      break;
    case TrapControl::Resume:
      if (state == 2 && !label.empty()) {
        state = 0;
        std::string target = std::move(label);
        label.clear();
        core::jump_to_label(e, target);
        return;
      }
      state = 0;
      break;
  }
}

}  // namespace zephel::interaction
