// Timed waits: wait/delay, waittimer, spwait, lrclick, and the ending that
// every wait which may have run a menu shares.
#include <algorithm>
#include <cstdint>

#include "core/engine.h"
#include "core/stop.h"
#include "interaction/input_internal.h"

namespace zephel::interaction {

namespace vk = platform::vk;

void timed_wait(Engine& e, std::uint32_t ms, bool clickable) {
  remove_clicks_and_chars(e);
  std::uint32_t t0 = e.platform.ticks_ms();
  bool enter_seen = false;
  if (wait_interrupted(e)) return;
  for (;;) {
    idle(e, 2, false);
    if (pump_one_message(e) == Pump::Took) {
      if (clickable && e.input.last_message.kind == core::MessageKind::LButtonUp) break;
      if (clickable && is_skip_key_down(e)) break;
      // Pressing and releasing Enter ends any timed wait, clickable or not.
      if (is_key_down(e, vk::kReturn)) {
        enter_seen = true;
      } else if (enter_seen) {
        break;
      }
    }
    if (clickable && e.input.skip_mode) break;
    animation_tick(e);
    // Elapsed unsigned time, so the 32-bit wrap of the clock cannot end the
    // wait early or make it last for ever.
    if (e.platform.ticks_ms() - t0 >= ms) break;
    if (wait_interrupted(e)) break;
  }
}

void wait_timer(Engine& e, std::uint32_t ms) {
  std::uint32_t start = e.input.timer_start;
  idle(e, 2, false);
  pump_one_message(e);
  while (e.platform.ticks_ms() - start < ms && !wait_interrupted(e)) {
    pump_or_sleep(e, 5, false);
    animation_tick(e);
  }
}

void lr_click(Engine& e) {
  InteractionState& in = e.input;
  in.left_click = in.right_click = false;
  for (;;) {
    if (wait_interrupted(e)) break;
    pump_or_sleep(e, 5, true);
    animation_tick(e);
    if (in.left_click || in.right_click) {
      in.ret_value = in.left_click ? 1 : 0;
      break;
    }
  }
  in.left_click = in.right_click = false;
}

std::uint32_t auto_wait_ms(Engine& e) {
  std::int64_t n = e.input.auto_time;
  if (n >= 0) return static_cast<std::uint32_t>(n);
  return static_cast<std::uint32_t>(std::min<std::int64_t>(-n * text_line_cells(e), UINT32_MAX));
}

bool finish_menu_wait(Engine& e) {
  // The "end" action was confirmed in the wait, which has returned: the run
  // ends here, between commands, as a close does.
  if (e.shell.quit) {
    shell::release_instance_lock(e);
    throw core::EngineStop{core::kExitOk};
  }
  bool stop = false;
  if (e.input.reset_pending) {
    perform_reset(e);
    stop = true;
  }
  if (e.input.load_done) {
    e.input.load_done = false;
    stop = true;
  }
  return stop;
}

namespace {

// spwait's waits are 1 ms timed waits; `done` says when to stop. A sprite
// whose animation cannot get there (no picture, one cell, no animation) is
// not waited for, and a bound of a few full cycles keeps a wait from
// hanging when the sprite changes under it.
template <typename Done>
bool wait_sprite_until(Engine& e, int n, std::uint32_t bound_ms, Done done) {
  std::uint32_t t0 = e.platform.ticks_ms();
  for (;;) {
    SpriteInfo s;
    if (!sprite_info(e, n, s) || !s.has_image || s.cells < 2) return false;
    if (done(s)) return true;
    if (e.platform.ticks_ms() - t0 > bound_ms || wait_interrupted(e)) return false;
    timed_wait(e, 1, false);
  }
}

void hold_last_cell(Engine& e, int n, int interval) {
  sprite_set_interval(e, n, 99999);
  timed_wait(e, static_cast<std::uint32_t>(interval), false);
  sprite_set_interval(e, n, interval);
  sprite_restart_animation(e, n);
}

}  // namespace

void sprite_wait(Engine& e, int n) {
  SpriteInfo s;
  // Hidden sprites are not animated by the tick: nothing to wait for.
  if (!sprite_info(e, n, s) || !s.has_image || !s.visible || s.cells < 2 || s.anim_mode < 0 ||
      s.anim_mode > 2 || s.interval <= 0)
    return;
  int interval = s.interval;
  int last = s.cells - 1;
  // Enough for the animation to run through twice, and some slack.
  std::uint32_t bound = static_cast<std::uint32_t>(interval) * static_cast<std::uint32_t>(s.cells) * 4 + 100;
  if (s.anim_mode != 1 && s.cell == 0 &&
      !wait_sprite_until(e, n, bound, [](const SpriteInfo& i) { return i.cell != 0; }))
    return;
  switch (s.anim_mode) {
    case 1:
      if (wait_sprite_until(e, n, bound, [last](const SpriteInfo& i) { return i.cell == last; }))
        timed_wait(e, static_cast<std::uint32_t>(interval), false);
      return;
    case 0:
      if (wait_sprite_until(e, n, bound, [last](const SpriteInfo& i) { return i.cell == last; }))
        hold_last_cell(e, n, interval);
      return;
    default:
      if (wait_sprite_until(e, n, bound, [](const SpriteInfo& i) { return i.cell == 0; }))
        hold_last_cell(e, n, interval);
      return;
  }
}

}  // namespace zephel::interaction
