/*
 * Reads the system's clocks and does calendar arithmetic on LocalTime values. The parser consumes
 * its text from the front through two small helpers and then checks the result as a date.
 * Advancing a time uses no time zone, so each day has 86400 seconds.
 */
#include "platform/clock.h"

#include <chrono>
#include <charconv>
#include <ctime>

namespace zephel::platform {

namespace {

namespace chr = std::chrono;

// Needs exactly `digits` characters: "7-" fails as a two-digit number because from_chars stops
// early. `text` moves on only on success.
bool read_number(std::string_view& text, std::size_t digits, int& out) {
  if (text.size() < digits) return false;
  auto r = std::from_chars(text.data(), text.data() + digits, out);
  if (r.ec != std::errc() || r.ptr != text.data() + digits) return false;
  text.remove_prefix(digits);
  return true;
}

bool take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

// The steady clock counts from the system's start on Linux, as the
// Windows tick count that games were seeded with does.
std::uint32_t system_uptime_ms() {
  auto ms = chr::duration_cast<chr::milliseconds>(chr::steady_clock::now().time_since_epoch());
  // The cast keeps the low 32 bits, so the value wraps after about 49.7 days.
  return static_cast<std::uint32_t>(ms.count());
}

LocalTime system_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool parse_local_time(std::string_view text, LocalTime& out) {
  // Parsed into a copy, so a late failure leaves `out` alone. A date without a time means
  // midnight.
  LocalTime t;
  t.hour = t.minute = t.second = 0;
  if (!read_number(text, 4, t.year) || !take(text, '-') || !read_number(text, 2, t.month) ||
      !take(text, '-') || !read_number(text, 2, t.day))
    return false;
  if (!text.empty()) {
    if (!take(text, ' ') && !take(text, 'T')) return false;
    if (!read_number(text, 2, t.hour) || !take(text, ':') || !read_number(text, 2, t.minute) ||
        !take(text, ':') || !read_number(text, 2, t.second) || !text.empty())
      return false;
  }
  chr::year_month_day ymd{chr::year{t.year}, chr::month{static_cast<unsigned>(t.month)},
                          chr::day{static_cast<unsigned>(t.day)}};
  // ok() knows month lengths and leap years: 2023-02-29 is refused, 2024-02-29 passes.
  if (t.year < 1 || !ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  out = t;
  return true;
}

LocalTime advance_local_time(const LocalTime& start, std::uint64_t ms) {
  chr::year_month_day ymd{chr::year{start.year}, chr::month{static_cast<unsigned>(start.month)},
                          chr::day{static_cast<unsigned>(start.day)}};
  // Counted from midnight of the start day: 23:59:30 plus 45000 ms is 86415 seconds, which gives
  // one day and 00:00:15.
  std::int64_t seconds = std::int64_t{start.hour} * 3600 + start.minute * 60 + start.second +
                         static_cast<std::int64_t>(ms / 1000);
  chr::sys_days day = chr::sys_days{ymd} + chr::days{seconds / 86400};
  std::int64_t in_day = seconds % 86400;
  chr::year_month_day now{day};
  return {static_cast<int>(now.year()), static_cast<int>(static_cast<unsigned>(now.month())),
          static_cast<int>(static_cast<unsigned>(now.day())), static_cast<int>(in_day / 3600),
          static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60)};
}

}  // namespace zephel::platform
