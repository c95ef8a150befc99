// The start-up of a game takes virtual time of its own (the window's first
// pause). These tests' scripts wait for one click first, so that the times
// in their input files count from that click.
#pragma once

#include <string>
#include <string_view>

namespace zephel::interaction_tests {

// The script's first lines: wait for the click, then start the timer.
inline constexpr const char* kSyncScript = "lrclick\nresettimer\n";

// The input: the click (well after the start-up), then `rest`.
inline std::string synced(std::string_view rest) {
  return "wait 1000\nclick 0 0\n" + std::string(rest);
}

}  // namespace zephel::interaction_tests
