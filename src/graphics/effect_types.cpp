// The built-in effect types: each one's steps and their timing. Every time
// product is taken in 64 bits, so long durations on large screens cannot
// overflow.
#include <algorithm>

#include "core/engine.h"
#include "graphics/effect_kernels.h"
#include "graphics/effect_run.h"
#include "graphics/screen_internal.h"

namespace zephel::graphics {

namespace {

// Zero and negative times become 0, which makes sleep_until return at once; the cap keeps the cast
// from wrapping.
std::uint32_t ms(std::int64_t v) { return v <= 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(v, 0x7FFFFFFF)); }

struct Surfaces {
  DibSurface& display;
  DibSurface& window;
  DibSurface& comp;
  DibSurface& work;
  explicit Surfaces(Engine& e)
      : display(e.graphics.display), window(e.graphics.window_buffer), comp(e.graphics.screen.composition),
        work(e.graphics.screen.work) {}
};

ClipRect whole(const Engine& e) { return screen_rect(e); }

// ---- 2-5: blinds, 16 steps of a column (row) in every 16
void blinds(EffectRun& run, bool columns, bool reverse) {
  // Pass k copies lines k, k + 16, k + 32 and so on from the rectangle's edge, so 16 passes cover
  // each line once. Only the window buffer changes here; the display surface catches up in
  // finish().
  Engine& e = run.e;
  Surfaces s(e);
  const ClipRect& r = run.rect;
  const std::uint32_t step = ms(run.duration / 16);
  for (int i = 0; i < 16; ++i) {
    const int k = reverse ? 15 - i : i;
    std::uint32_t t0 = now_ms(e);
    if (columns) {
      for (int x = r.left + k; x <= r.right; x += 16) kernels::copy_column(s.window, s.comp, x, r.top, r.bottom);
    } else {
      for (int y = r.top + k; y <= r.bottom; y += 16) kernels::copy_row(s.window, s.comp, y, r.left, r.right);
    }
    damage_window(e, r);
    if (!run.step_done(t0, step)) return;
  }
}

// ---- 6-9: soft wipes, 24 lines 23 apart behind a moving front
void soft_wipe(EffectRun& run, bool columns, bool reverse) {
  Engine& e = run.e;
  Surfaces s(e);
  const ClipRect& r = run.rect;
  const std::int64_t side = columns ? e.shell.screen_width : e.shell.screen_height;
  // The last of the 24 lines trails the front by 23 * 23 = 529, so the front must run on past the
  // far edge. At 640 wide, span is 1169, just beyond 639 + 529 = 1168.
  const int span = static_cast<int>(columns ? side * 1170 / 640 - 1 : side * 1010 / 480 - 1);
  const std::uint32_t step =
      columns ? ms(side * run.duration / 640 / 48) : ms(side * run.duration / 480 / 42);
  const int lo = columns ? r.left : r.top, hi = columns ? r.right : r.bottom;
  for (int t = reverse ? span : 0; reverse ? t >= 0 : t <= span; t += reverse ? -24 : 24) {
    std::uint32_t t0 = now_ms(e);
    for (int j = 0; j < 24; ++j) {
      int v = t - 23 * j;
      if (v < lo || v > hi) continue;
      if (columns) {
        kernels::copy_column(s.window, s.comp, v, r.top, r.bottom);
      } else {
        kernels::copy_row(s.window, s.comp, v, r.left, r.right);
      }
    }
    damage_window(e, r);
    if (!run.step_done(t0, step)) return;
  }
}

// ---- 10: cross-fade through the work surface
void cross_fade(EffectRun& run) {
  Engine& e = run.e;
  Surfaces s(e);
  const ClipRect& r = run.rect;
  const std::int64_t d = run.duration;  // > 0 here
  // The bytes a step leaves alone show the old picture, not stale scratch.
  kernels::copy_rect(s.work, s.display, r);
  int a = 1, phase = 0;
  for (;;) {
    std::uint32_t t0 = now_ms(e);
    phase ^= 1;
    kernels::cross_fade_step(s.work, s.comp, s.display, s.window, r, a, phase);
    damage_window(e, r);
    if (a == 255) return;
    if (!run.take_message()) return;
    std::int64_t elapsed = now_ms(e) - t0;
    // Progress follows the time a step really took: 20 ms of a 1000 ms fade gives 20 * 256 / 1000
    // = 5 levels. A step too quick for one level advances by 1 and sleeps up to d / 256, here 3
    // ms.
    std::int64_t inc = elapsed * 256 / d;
    if (inc == 0) {
      inc = 1;
      run.sleep_until(t0, ms(d / 256));
    }
    // Without the cap, a could jump past 255 and the equality test above would miss it.
    a = static_cast<int>(std::min<std::int64_t>(255, a + inc));
  }
}

// ---- 11-14: pushes, on the whole window
void push(EffectRun& run, int kind) {
  // Each step scrolls the window buffer by 8 columns or 6 rows and fills the uncovered strip from
  // the composition. The rectangle in run.rect plays no part until finish().
  Engine& e = run.e;
  Surfaces s(e);
  const int w = e.shell.screen_width, h = e.shell.screen_height;
  const bool across = kind == 11 || kind == 12;
  const std::uint32_t step = across ? ms(std::int64_t{w} * run.duration / 640 / 80)
                                    : ms(std::int64_t{h} * run.duration / 480 / 80);
  auto one = [&](int src, std::uint32_t t0) {
    switch (kind) {
      case 11: kernels::scroll_columns(s.window, 8); kernels::copy_block(s.window, 0, 0, s.comp, src, 0, 8, h); break;
      case 12: kernels::scroll_columns(s.window, -8); kernels::copy_block(s.window, w - 8, 0, s.comp, src, 0, 8, h); break;
      case 13: kernels::scroll_rows(s.window, 6); kernels::copy_block(s.window, 0, 0, s.comp, 0, src, w, 6); break;
      default: kernels::scroll_rows(s.window, -6); kernels::copy_block(s.window, 0, h - 6, s.comp, 0, src, w, 6); break;
    }
    damage_window(e, whole(e));
    return run.step_done(t0, step);
  };
  switch (kind) {
    // Kind 11 enters from the left, so the composition's right-hand strip goes in first and later
    // ones push it along. now_ms(e) is read before one() draws, so drawing time counts towards the
    // step.
    case 11: for (int x = w - 8; x >= 0; x -= 8) if (!one(x, now_ms(e))) return; break;
    case 12: for (int x = 0; x < w - 7; x += 8) if (!one(x, now_ms(e))) return; break;
    case 13: for (int y = h - 6; y >= 0; y -= 6) if (!one(y, now_ms(e))) return; break;
    default: for (int y = 0; y <= h - 6; y += 6) if (!one(y, now_ms(e))) return; break;
  }
}

// ---- 15, 18: rule images
bool load_rule(EffectRun& run) {
  Engine& e = run.e;
  ImageSlot& rule = e.graphics.effects.rule_slot;
  load_picture(e, rule, run.rule);
  if (!rule.has_bitmap()) return false;  // reported by the loader
  rule.trans_mode = kCopy;
  rule.opacity = -1;
  // At least 1 each, since the tiling loops below advance by these and would never end on 0.
  const int cw = std::max(cell_width(rule), 1), ch = std::max(rule.surface.height, 1);
  DibSurface& work = e.graphics.screen.work;
  for (int y = 0; y < work.height; y += ch)
    for (int x = 0; x < work.width; x += cw) draw_image(rule, work, nullptr, x, y, work.width, work.height);
  return true;
}

void rule_hard(EffectRun& run) {
  Engine& e = run.e;
  Surfaces s(e);
  // Milliseconds per level, never 0 because it divides below: 1000 ms gives 3, so a 10 ms step
  // advances 3 levels.
  const std::int64_t q = run.duration < 256 ? 1 : run.duration / 256;
  // Level 255 itself is not drawn here; finish() copies the area in full, which completes the
  // wipe.
  for (int t = 1; t < 255;) {
    std::uint32_t t0 = now_ms(e);
    kernels::rule_hard_step(s.display, s.comp, s.work, run.rect, t);
    copy_to_window(e, s.display, run.rect);
    if (!run.take_message()) return;
    std::int64_t inc = (now_ms(e) - t0) / q;
    if (inc == 0) {
      inc = 1;
      run.sleep_until(t0, ms(run.duration / 256));
    }
    t = static_cast<int>(std::min<std::int64_t>(255, t + inc));
  }
}

void rule_soft(EffectRun& run) {
  Engine& e = run.e;
  Surfaces s(e);
  EffectState& fx = e.graphics.effects;
  // The display is drawn over in place, so the old picture has to be kept apart for the later
  // steps.
  fx.snapshot = s.display;
  fx.done.assign(static_cast<std::size_t>(s.display.width) * static_cast<std::size_t>(s.display.height), 0);
  const std::int64_t d = run.duration;  // > 0 here
  for (int t = 1; t < 512;) {
    std::uint32_t t0 = now_ms(e);
    kernels::rule_soft_step(s.display, s.comp, fx.snapshot, s.work, fx.done.data(), run.rect, t);
    copy_to_window(e, s.display, run.rect);
    if (!run.take_message()) return;
    // 20 ms of 1000 gives 20 * 512 / 1000 = 10 levels. run_effect_impl turns a zero duration into
    // the instant effect, so this never divides by 0.
    std::int64_t inc = std::int64_t{now_ms(e) - t0} * 512 / d;
    if (inc == 0) {
      inc = 1;
      run.sleep_until(t0, ms(d / 512));
    }
    t = static_cast<int>(std::min<std::int64_t>(512, t + inc));
  }
}

// ---- 16, 17: mosaic, always on the whole screen
void mosaic(EffectRun& run, bool out) {
  Engine& e = run.e;
  Surfaces s(e);
  const int w = e.shell.screen_width;
  // Block sizes double from 5: 5, 10, 20, 40, 80, 160 makes six steps, and a screen under 640 wide
  // stops at 80 after five.
  const int largest = w >= 640 ? 160 : 80;
  const std::uint32_t step = ms(run.duration / 10 * (w < 640 ? 2 : 1));
  // pixelate writes to the display, so going out needs the sharp old picture kept in the work
  // surface; each block size then starts from it, not from the last step.
  if (out) kernels::copy_rect(s.work, s.display, whole(e));
  const DibSurface& from = out ? s.work : s.comp;
  auto one = [&](int block) {
    std::uint32_t t0 = now_ms(e);
    kernels::pixelate(s.display, from, block);
    copy_to_window(e, s.display, whole(e));
    return run.step_done(t0, step);
  };
  if (out) {
    for (int b = 5; b <= largest; b *= 2)
      if (!one(b)) break;
  } else {
    for (int b = largest; b >= 5; b /= 2)
      if (!one(b)) break;
  }
}

// ---- 90: hold the old picture
void hold(EffectRun& run) {
  Engine& e = run.e;
  Surfaces s(e);
  const std::uint32_t step = ms(run.duration / 10);
  kernels::copy_rect(s.work, s.display, whole(e));
  for (int i = 0; i < 10; ++i) {
    std::uint32_t t0 = now_ms(e);
    // Handles the waiting messages until there are none; the bound keeps a steady stream of them
    // from holding up the step for ever.
    for (int m = 0; m < e.shell.screen_height; ++m) {
      if (interaction::pump_one_message(e) == interaction::Pump::Idle) break;
      if (e.input.left_click && e.graphics.effects.click_cuts) {
        run.cut = true;
        break;
      }
    }
    if (run.cut || interaction::wait_interrupted(e)) break;
    copy_to_window(e, s.display, whole(e));
    kernels::copy_rect(s.work, s.display, whole(e));
    update_window(e);
    run.sleep_until(t0, step);
  }
}

// The effects that leave the old picture up: the pause, then the whole
// screen stays to be shown by the next effect.
void end_without_showing(EffectRun& run) {
  // Stands in for finish(): the last frame is sent to the window before the pause, and the screen
  // is marked dirty anew because run_effect_impl has emptied the region.
  update_window(run.e);
  run.pause_after();
  mark_screen_dirty(run.e);
}

}  // namespace

// Returns whether finish() should show the composition. A cut effect still returns true, except 16
// and 90, so cutting jumps to the finished picture.
bool run_effect_type(EffectRun& run) {
  switch (run.type) {
    case 1: return true;                                    // instant
    case 2: case 3: blinds(run, true, run.type == 3); return true;
    case 4: case 5: blinds(run, false, run.type == 5); return true;
    case 6: case 7: soft_wipe(run, true, run.type == 7); return true;
    case 8: case 9: soft_wipe(run, false, run.type == 9); return true;
    case 10: cross_fade(run); return true;
    case 11: case 12: case 13: case 14: push(run, run.type); return true;
    case 15:
      if (load_rule(run)) rule_hard(run);
      else run.type = kEffectInstant;                       // no rule: shown at once
      return true;
    case 18:
      if (load_rule(run)) rule_soft(run);
      else run.type = kEffectInstant;
      return true;
    case 16: mosaic(run, true); end_without_showing(run); return false;
    case 17: mosaic(run, false); return true;
    case 90: hold(run); end_without_showing(run); return false;
    default: return true;
  }
}

}  // namespace zephel::graphics
