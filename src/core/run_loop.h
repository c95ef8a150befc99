#pragma once

#include <cstddef>

namespace zephel {
struct Engine;
}

namespace zephel::core {

// Runs steps of the script until the stop request, the quit flag or (in the
// define phase) `game` ends it.
void run_interpreter(Engine& e, int define_phase);

// The text line buffer of one shown line, wait mark and NUL included.
constexpr int kLineBuffer = 756;
// Text bytes a line may hold: the rest is for the wait mark and the NUL.
constexpr std::size_t kMaxLineText = kLineBuffer - 2;

}  // namespace zephel::core
