// The system's clocks for the backends: the time since the system started
// and the local calendar, and the headless backend's fixed calendar.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace zephel::platform {

// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t system_uptime_ms();
// The local date and time now.
LocalTime system_local_time();
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS" (year 1 to
// 9999, a real day of its month); false, `out` unchanged, on anything else.
bool parse_local_time(std::string_view text, LocalTime& out);
// `start` moved on by `ms` milliseconds (whole seconds count).
LocalTime advance_local_time(const LocalTime& start, std::uint64_t ms);

}  // namespace zephel::platform
