// RunEffect: the preamble every effect shares (speed, skipping, messages),
// the pacing of the steps, and the finish that shows the composition.
#include <algorithm>

#include "core/engine.h"
#include "core/readers.h"
#include "graphics/effect_kernels.h"
#include "graphics/effect_run.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

void init_effects(EffectState& fx) {
  fx.table.fill(EffectEntry{});
  fx.table[0] = {kEffectNone, 0, {}};
  fx.table[1] = {kEffectInstant, 0, {}};
  fx.window = {kEffectInstant, 0, {}};
  fx.speed = 0;
  fx.click_cuts = false;
  fx.cut_while_skipping = false;
  fx.blank_ms = 30;
}

bool effect_skipping(Engine& e) {
  return e.input.skip_mode || (e.platform.has_focus() && e.platform.key_down(platform::vk::kControl));
}

// ---------------------------------------------------------------- pacing

bool EffectRun::take_message() {
  // The frame just drawn goes to the window first, then one message is handled. A click cuts when
  // click_cuts is on; wait_interrupted cuts regardless.
  update_window(e);
  interaction::pump_one_message(e);
  if ((e.input.left_click && e.graphics.effects.click_cuts) || interaction::wait_interrupted(e)) {
    cut = true;
    return false;
  }
  return true;
}

bool EffectRun::step_done(std::uint32_t t0, std::uint32_t step_ms) {
  // Messages come before the sleep, so the time they take counts as part of the step.
  if (!take_message()) return false;
  sleep_until(t0, step_ms);
  return true;
}

void EffectRun::sleep_until(std::uint32_t t0, std::uint32_t step_ms) {
  // A scripted event may wake a headless sleep early: sleep on to the end.
  for (;;) {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    std::uint32_t spent = e.platform.ticks_ms() - t0;
    if (spent >= step_ms) return;
    interaction::idle(e, step_ms - spent, false);
  }
}

void EffectRun::pause_after() {
  int ms = e.graphics.effects.blank_ms;
  if (ms > 0) sleep_until(e.platform.ticks_ms(), static_cast<std::uint32_t>(ms));
}

// ---------------------------------------------------------------- the finish

namespace {

void show_piece(Engine& e, const ClipRect& piece) {
  ClipRect r = piece;
  if (!cut_to_screen(e, r)) return;
  // Effects such as the blinds drew to the window buffer alone, so the display is brought up to
  // the composition here too.
  kernels::copy_rect(e.graphics.display, e.graphics.screen.composition, r);
  copy_to_window(e, e.graphics.display, r);
}

bool valid_type(int type) { return (type >= 1 && type <= 18) || type == kEffectHold; }

// Types whose timing divides by the duration: a duration of 0 shows the
// change at once instead.
bool divides_by_duration(int type) { return type == kEffectCrossFade || type == kEffectRuleSoft; }

}  // namespace

void EffectRun::finish() {
  // Uses up the click that cut the effect, so whatever waits for a click next does not see it.
  if (!skipping) e.input.left_click = false;
  // An instant change with recorded pieces copies just those; timed effects show the whole
  // rectangle.
  if (pieces.count > 0 && type == kEffectInstant) {
    for (int i = 0; i < pieces.count; ++i) show_piece(e, pieces.pieces[i]);
  } else {
    show_piece(e, rect);
  }
  update_window(e);
  if (type != kEffectInstant) pause_after();
}

// ---------------------------------------------------------------- RunEffect

namespace {

void run_effect_impl(Engine& e, int type, int duration, std::string_view rule, const ClipRect* rect,
                     bool compose_dirty) {
  EffectState& fx = e.graphics.effects;
  const bool skipping = effect_skipping(e);
  if (type == kEffectPlugin && !(fx.speed == 2 || (fx.cut_while_skipping && skipping))) {
    // A plug-in effect returns before the composing further down, so the dirty region has to be
    // composed here.
    if (compose_dirty) refresh_dirty(e);
    run_plugin_effect(e, duration, rule, rect, skipping);
    return;
  }
  if (type == kEffectUndefined) warn(e, "エラー", "未定義のエフェクトを使いました");
  // Leaves before clear_dirty, so the changes stay pending for a later effect.
  if (type == kEffectNone) return;

  EffectRun run{e, kEffectInstant, 0, {}, {}, {}, false, false};
  run.skipping = skipping;
  run.rect = rect ? *rect : screen_rect(e);
  const bool has_area = cut_to_screen(e, run.rect);
  // Taken before clear_dirty empties the region; composing and finish() may still need the pieces.
  if (compose_dirty) run.pieces = e.graphics.screen.dirty;
  clear_dirty(e);

  if (fx.speed == 1) duration /= 2;
  if (fx.speed == 2) type = kEffectInstant;
  if ((type == kEffectRuleHard || type == kEffectRuleSoft) && rule.empty()) {
    warn(e, "エラー", "エフェクトの三番目の画像指定がありません。");
    type = kEffectInstant;  // nothing to wipe with
  }
  // This comes on top of the speed setting: at half speed, 1000 ms becomes 500 and then 62.
  if (fx.click_cuts && skipping) {
    if (fx.cut_while_skipping) {
      type = kEffectInstant;
    } else {
      duration /= 8;
    }
  }
  // An area wholly off the screen draws nothing, though the dirty region has been emptied already.
  if (!has_area) return;
  e.input.left_click = false;
  if (!valid_type(type)) {
    warn(e, "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。");
    type = kEffectInstant;
  }
  // Tested after the divisions above, which can bring a short duration to 0: 7 / 8 is 0.
  if (duration <= 0 && divides_by_duration(type)) type = kEffectInstant;
  run.type = type;
  run.duration = std::max(duration, 0);
  run.rule = std::string(rule);

  if (compose_dirty) {
    if (type == kEffectInstant && run.pieces.count > 0) {
      refresh_pieces(e, run.pieces.pieces.data(), run.pieces.count);
    } else {
      // finish() works on the whole rectangle from here, even if load_rule fails and the type
      // turns instant.
      run.pieces.count = 0;
      refresh_screen(e, &run.rect);
    }
  }
  if (run_effect_type(run)) run.finish();
}

}  // namespace

void run_effect(Engine& e, int type, int duration, std::string_view rule, const ClipRect* rect) {
  run_effect_impl(e, type, duration, rule, rect, false);
}

void show_dirty_with(Engine& e, int type, int duration, std::string_view rule) {
  const DirtyRegion& d = e.graphics.screen.dirty;
  // Nothing dirty is the corner pixel, as an unset rectangle of zeros
  // always was, so that the effect still takes its time.
  ClipRect r = d.empty ? ClipRect{} : d.bounds;
  // r is a copy of the bounds, which matters because run_effect_impl clears the region d refers
  // to.
  run_effect_impl(e, type, duration, rule, &r, true);
}

void show_dirty_with_window_effect(Engine& e) {
  const EffectEntry& w = e.graphics.effects.window;
  show_dirty_with(e, w.type, w.duration, w.rule);
}

void show_dirty_now(Engine& e) {
  DirtyRegion& d = e.graphics.screen.dirty;
  if (d.empty) return;
  // Copied because clear_dirty empties the original, while the pieces are still needed for
  // composing and showing.
  DirtyRegion pieces = d;
  clear_dirty(e);
  refresh_pieces(e, pieces.pieces.data(), pieces.count);
  for (int i = 0; i < pieces.count; ++i) show_piece(e, pieces.pieces[i]);
  update_window(e);
}

EffectEntry numbered_effect(Engine& e, int n) {
  // Guards the array index; an entry in range but never set comes back as kEffectUndefined and is
  // warned about later.
  if (n < 0 || n >= kEffectCount) {
    warn(e, "エラー", "未定義のエフェクトを使いました");
    return {kEffectInstant, 0, {}};
  }
  return e.graphics.effects.table[static_cast<std::size_t>(n)];
}

// ---------------------------------------------------------------- ShowChanges

void show_changes(Engine& e) {
  std::int32_t n = core::read_int_arg(e);
  if (!core::comma_follows(e)) {
    if (n == 0) return;  // the changes stay pending
    EffectEntry fxe = numbered_effect(e, n);
    show_dirty_with(e, fxe.type, fxe.duration, fxe.rule);
    return;
  }
  core::expect_comma(e);
  std::int32_t duration = core::read_int_arg(e);
  std::string rule;
  if (core::comma_follows(e)) {
    core::expect_comma(e);
    rule = core::read_string_arg(e);
  }
  // With a comma, n is an effect type, not a table number: 10 with 500 is a 500 ms cross-fade
  // whatever entry 10 holds.
  show_dirty_with(e, n, duration, rule);
}

}  // namespace zephel::graphics
