// The limits of a run that both backends share: the wall clock of
// --max-wall-ms, and the line that says which limit ended the run.
#include <chrono>
#include <cstdio>

#include "platform/platform.h"

namespace zephel::platform {

namespace {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void Platform::set_wall_limit(std::uint32_t ms) {
  wall_limit_ms_ = ms;
  wall_deadline_ns_ = ms == 0 ? 0 : steady_ns() + std::int64_t{ms} * 1000000;
}

bool Platform::take_work() {
  work_us_ = 0;
  return wall_limit_reached();
}

bool Platform::wall_limit_reached() {
  if (wall_deadline_ns_ == 0 || steady_ns() < wall_deadline_ns_) return false;
  report_limit("--max-wall-ms", wall_limit_ms_, "real");
  return true;
}

void Platform::report_limit(const char* option, std::uint32_t ms, const char* clock) {
  if (limit_reported_) return;
  limit_reported_ = true;
  std::fprintf(stderr, "zephel: %s ran out: the run ended after %u ms of %s time\n", option,
               static_cast<unsigned>(ms), clock);
}

}  // namespace zephel::platform
