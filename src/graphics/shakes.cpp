// The shakes pace themselves with the millisecond clock and take no window
// messages while they run: a click neither ends nor shortens them.
#include "graphics/shakes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "graphics/effect_kernels.h"
#include "graphics/screen_internal.h"
#include "interaction/interaction.h"
#include "values/random.h"

namespace zephel::graphics {

namespace kernels {

void shifted_copy(DibSurface& dst, const DibSurface& src, int dx, int dy) {
  const int w = dst.width, h = dst.height;
  dx = std::clamp(dx, -w, w);
  dy = std::clamp(dy, -h, h);
  const int left = std::max(dx, 0), right = std::min(w, w + dx);  // covered columns [left, right)
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* d = dst.row(y);
    const int sy = y - dy;
    if (sy < 0 || sy >= h || left >= right) {
      std::memset(d, 0, row_bytes);
      continue;
    }
    const std::uint8_t* s = src.row(sy);
    std::memset(d, 0, static_cast<std::size_t>(left) * 3);
    std::memcpy(d + left * 3, s + (left - dx) * 3, static_cast<std::size_t>(right - left) * 3);
    std::memset(d + right * 3, 0, static_cast<std::size_t>(w - right) * 3);
  }
}

void zoom_brighten(DibSurface& dst, const DibSurface& src, int x, int y, int w, int h, int add) {
  const int dw = dst.width, dh = dst.height;
  if (w <= 0 || h <= 0 || dw <= 0) return;
  std::uint8_t lift[256];
  for (int b = 0; b < 256; ++b) lift[b] = static_cast<std::uint8_t>(std::min(b + add, 255));
  // The source columns [x0, x1] the row needs, lifted once a row into `span`
  // (one spare byte, so every pixel moves as one 4-byte word).
  const int x0 = std::clamp(x, 0, src.width - 1);
  const int x1 = std::clamp(x + static_cast<int>(std::int64_t{dw - 1} * w / dw), 0, src.width - 1);
  std::vector<std::uint32_t> from(static_cast<std::size_t>(dw));
  for (int i = 0; i < dw; ++i)
    from[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(
        (std::clamp(x + static_cast<int>(std::int64_t{i} * w / dw), 0, src.width - 1) - x0) * 3);
  std::vector<std::uint8_t> span(static_cast<std::size_t>(x1 - x0 + 1) * 3 + 1);
  const std::size_t row_bytes = static_cast<std::size_t>(dw) * 3;
  int last_sy = -1;
  const std::uint8_t* last = nullptr;
  for (int j = 0; j < dh; ++j) {
    const int sy = std::clamp(y + static_cast<int>(std::int64_t{j} * h / dh), 0, src.height - 1);
    std::uint8_t* d = dst.row(j);
    if (sy == last_sy) {  // a repeated source row: copy the finished row
      std::memcpy(d, last, row_bytes);
      continue;
    }
    const std::uint8_t* s = src.row(sy) + x0 * 3;
    for (std::size_t b = 0; b + 1 < span.size(); ++b) span[b] = lift[s[b]];
    for (int i = 0; i + 1 < dw; ++i) {  // the spare byte is overwritten by the next pixel
      std::uint32_t word;
      std::memcpy(&word, span.data() + from[static_cast<std::size_t>(i)], 4);
      std::memcpy(d + i * 3, &word, 4);
    }
    std::memcpy(d + (dw - 1) * 3, span.data() + from[static_cast<std::size_t>(dw - 1)], 3);
    last_sy = sy;
    last = d;
  }
}

}  // namespace kernels

namespace {

// A scripted event may wake a headless sleep early: sleep on to the end.
void sleep_until(Engine& e, std::uint32_t t0, std::uint32_t step_ms) {
  for (;;) {
    std::uint32_t spent = e.platform.ticks_ms() - t0;
    if (spent >= step_ms) return;
    interaction::idle(e, step_ms - spent, false);
  }
}

void show_shifted(Engine& e, int dx, int dy) {
  kernels::shifted_copy(e.graphics.window_buffer, e.graphics.display, dx, dy);
  damage_window(e, screen_rect(e));
  present(e);
}

void show_still(Engine& e) {
  copy_to_window(e, e.graphics.display, screen_rect(e));
  present(e);
}

std::uint32_t clamp_ms(std::int64_t ms) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, INT32_MAX));
}

// Offsets beyond the screen show only black; capping the amplitude keeps
// a huge one from running billions of frames.
constexpr std::int64_t kMaxAmplitude = 1024;

}  // namespace

void run_quake(Engine& e, std::int64_t amplitude, std::int64_t ms) {
  const std::int64_t a = std::clamp<std::int64_t>(amplitude, -kMaxAmplitude, kMaxAmplitude);
  const std::int64_t steps = std::max<std::int64_t>(ms, 0) / 100;
  for (std::int64_t i = 0; i < steps; ++i) {
    const std::uint32_t t0 = e.platform.ticks_ms();
    const int dx = static_cast<int>((values::next_random(e) % 7 - 3) * a);
    const int dy = static_cast<int>((values::next_random(e) % 7 - 3) * a);
    show_shifted(e, dx, dy);
    sleep_until(e, t0, 100);
  }
  show_still(e);
}

void run_swing(Engine& e, std::int64_t amplitude, std::int64_t ms, bool vertical) {
  const std::int64_t a = std::min(amplitude, kMaxAmplitude);
  if (a > 0) {
    const std::uint32_t frame_ms = clamp_ms(std::max<std::int64_t>(ms, 0) / (16 * a));
    for (std::int64_t c = a; c >= 1; --c) {
      const int extent = static_cast<int>(16 * c), speed = static_cast<int>(4 * c);
      // 0 -> +extent -> 0 -> -extent -> 0, one frame after each move.
      int offset = 0, dir = 1;
      for (int f = 0; f < 16; ++f) {
        offset += dir * speed;
        if (offset == extent || offset == -extent) dir = -dir;
        const std::uint32_t t0 = e.platform.ticks_ms();
        show_shifted(e, vertical ? 0 : offset, vertical ? offset : 0);
        sleep_until(e, t0, frame_ms);
      }
    }
  }
  show_still(e);
}

void run_flushout(Engine& e, std::int64_t ms) {
  GraphicsState& g = e.graphics;
  ScreenState& s = g.screen;
  const int w = e.shell.screen_width, h = e.shell.screen_height;
  const std::uint32_t frame_ms = clamp_ms(std::max<std::int64_t>(ms, 0) / 27);
  kernels::copy_rect(s.work, g.window_buffer, screen_rect(e));
  ImageSlot work_slot;
  for (int k = 4; k <= 31; ++k) {
    const std::uint32_t t0 = e.platform.ticks_ms();
    kernels::zoom_brighten(s.work, g.display, w / 2 - (3 * w / 2) / k, h / 2 - (3 * h / 2) / k, 3 * w / k,
                           3 * h / k, 8 * k);
    // The work surface at opacity 64 over what the composition holds.
    work_slot.surface = std::move(s.work);
    work_slot.trans_mode = kCopy;
    work_slot.opacity = 64;
    draw_image(work_slot, s.composition, nullptr, 0, 0, w, h);
    s.work = std::move(work_slot.surface);
    copy_to_window(e, s.composition, screen_rect(e));
    present(e);
    sleep_until(e, t0, frame_ms);
  }
  // Screen surfaces are 24-bit: white is every byte 255.
  std::fill(g.display.bits.begin(), g.display.bits.end(), std::uint8_t{255});
  std::fill(s.composition.bits.begin(), s.composition.bits.end(), std::uint8_t{255});
  if (s.background.has_bitmap())
    fill_image_rect(s.background, 0, 0, s.background.surface.width, s.background.surface.height, fill_colour(0xFFFFFF));
  s.background.tag.clear();
  copy_to_window(e, s.composition, screen_rect(e));
  present(e);
}

}  // namespace zephel::graphics
