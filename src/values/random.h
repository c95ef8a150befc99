// The script's random generator: one for the whole engine, which `rnd`,
// `rnd2` and the screen shakes draw from in turn, so a seeded run gives the
// same numbers everywhere. Games rely on the exact sequence of this
// generator (a fixed seed replays a game), so it must not be replaced by a
// better one.
#pragma once

#include <cstdint>

namespace zephel {
struct Engine;
}

namespace zephel::values {

struct RandomGenerator {
  std::uint32_t state = 0;

  // The next value, 0 to 32767.
  std::int32_t next() {
    state = state * 214013u + 2531011u;
    return static_cast<std::int32_t>((state >> 16) & 0x7FFF);
  }
};

// Seeds the engine's generator from the platform (the milliseconds since
// the system started; headless: the virtual clock or ZEPHEL_HEADLESS_SEED).
// Done at start-up and at every (re)initialisation of the game.
void seed_random(Engine& e);
// The next value of the engine's generator, 0 to 32767.
std::int32_t next_random(Engine& e);

}  // namespace zephel::values
