// Software fades: the music level moves one attenuation point a step on the
// main thread, which keeps the window alive by taking one message a step.
#include "core/engine.h"
#include "sound/backend.h"

namespace zephel::sound {

void fade_steps(Engine& e, int from, int to, int ms, void (*apply)(Engine&, int, void*), void* user) {
  from = std::clamp(from, 0, 100);
  to = std::clamp(to, 0, 100);
  if (from == to) return;
  bool basic = e.sound.library == LibraryMode::Basic;
  int t = fade_time(e, ms);
  int a = std::min(from, to);  // the end that is not silence
  int step = (a == 100 || t == 0) ? 10 : t / (100 - a);
  if (basic && step < 10) step = 10;
  const int min_sleep = basic ? 5 : 1;
  int dir = to > from ? 1 : -1;
  set_music_fade_flag(e, true);
  for (int level = from + dir;; level += dir) {
    std::uint32_t start = e.platform.ticks_ms();
    apply(e, level, user);
    interaction::pump_one_message(e);
    int left = step - static_cast<int>(e.platform.ticks_ms() - start);
    // Running late: the steps grow so the fade keeps to its length.
    if (left < min_sleep) {
      step *= 2;
      left = min_sleep;
    }
    if (e.shell.quit) break;
    interaction::idle(e, static_cast<std::uint32_t>(left), false);
    if (level == to) break;
  }
  set_music_fade_flag(e, false);
}

}  // namespace zephel::sound
