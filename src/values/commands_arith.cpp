// Data commands: multiplication and division, random numbers, angles, the
// clock and the engine's own numbers.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/sjis.h"
#include "values/data_args.h"

namespace zephel {

namespace {

using values::int_target;
using values::int_target_expr;
using values::update_int;
using values::wrap;

constexpr std::int32_t kEngineVersion = 295;
constexpr const char* kZeroTitle = "０除算エラー";
constexpr const char* kZeroRemainder = "０で剰余演算しました。";

// Degrees to radians by the factor games were computed with: the
// single-precision value of pi, which differs from the double one in the
// last digits that a rounded thousandfold result can show.
constexpr double kRadiansPerDegree = 3.1415927 / 180.0;

// value x 1000, rounded half away from zero, held to the 32-bit range (a
// tangent near 90 degrees is far beyond it).
std::int32_t thousandfold(double value) {
  double x = value * 1000.0;
  x = x >= 0 ? x + 0.5 : x - 0.5;
  if (!(x < 2147483648.0)) return x != x ? 0 : std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

template <typename F>
void angle(Engine& e, const char* message, F function) {
  update_int(e, message, [&](std::int32_t, std::int32_t degrees) {
    return thousandfold(function(degrees * kRadiansPerDegree));
  });
}

// The next random value modulo m, with the sign of the value (so 0 to
// |m| - 1). m = 0 is refused like a remainder by zero.
std::int32_t random_below(Engine& e, std::int64_t m) {
  if (m == 0) core::report_error(e, kZeroTitle, kZeroRemainder);
  return static_cast<std::int32_t>(values::next_random(e) % m);
}

// Three integer variables that receive the parts of the date or the time;
// the variable numbers are whole expressions.
struct Triple {
  std::int32_t *a, *b, *c;
};
Triple read_triple(Engine& e, const char* first, const char* second, const char* third) {
  Triple t{};
  t.a = &int_target_expr(e, first);
  core::expect_comma(e);
  t.b = &int_target_expr(e, second);
  core::expect_comma(e);
  t.c = &int_target_expr(e, third);
  return t;
}

}  // namespace

// ---- multiplication and division

// mul %n, value
void cmd_mul(Engine& e) {
  update_int(e, "mulの第一引数は数字変数です。",
             [](std::int32_t a, std::int32_t b) { return wrap(std::int64_t{a} * b); });
}

// div %n, value  (truncated toward zero; -2147483648 / -1 wraps to itself)
void cmd_div(Engine& e) {
  update_int(e, "divの第一引数は数字変数です。", [&](std::int32_t a, std::int32_t b) {
    if (b == 0) core::report_error(e, kZeroTitle, "０で除算しました。");
    return wrap(std::int64_t{a} / b);
  });
}

// mod %n, value  (the sign of %n; -2147483648 mod -1 is 0)
void cmd_mod(Engine& e) {
  update_int(e, "modの第一引数は数字変数です。", [&](std::int32_t a, std::int32_t b) {
    if (b == 0) core::report_error(e, kZeroTitle, kZeroRemainder);
    return wrap(std::int64_t{a} % b);
  });
}

// ---- random numbers

// rnd %n, m
void cmd_rnd(Engine& e) {
  update_int(e, "rndの第一引数は数字変数です。",
             [&](std::int32_t, std::int32_t m) { return random_below(e, m); });
}

// rnd2 %n, a, b  (a to b inclusive when a <= b; the span is counted in 64
// bits, so the whole 32-bit range works and only b = a - 1 has no span)
void cmd_rnd2(Engine& e) {
  std::int32_t& target = int_target(e, "rnd2の第一引数は数字変数です。");
  core::expect_comma(e);
  std::int32_t a = core::read_int_arg(e);
  core::expect_comma(e);
  std::int32_t b = core::read_int_arg(e);
  target = wrap(a + std::int64_t{random_below(e, std::int64_t{b} - a + 1)});
  values::clamp_limited_variables(e);
}

// ---- angles: thousandfold sine, cosine and tangent of whole degrees

// sin %n, degrees
void cmd_sin(Engine& e) { angle(e, "sinの第一引数は数字変数です。", [](double r) { return std::sin(r); }); }

// cos %n, degrees
void cmd_cos(Engine& e) { angle(e, "cosの第一引数は数字変数です。", [](double r) { return std::cos(r); }); }

// tan %n, degrees
void cmd_tan(Engine& e) { angle(e, "tanの第一引数は数字変数です。", [](double r) { return std::tan(r); }); }

// ---- the clock

// date %y, %m, %d  (the year within its century)
void cmd_date(Engine& e) {
  Triple t = read_triple(e, "dateの第一引数は数字変数です。", "dateの第ニ引数は数字変数です。",
                         "dateの第三引数は数字変数です。");
  platform::LocalTime now = e.platform.local_time();
  *t.a = now.year % 100;
  *t.b = now.month;
  *t.c = now.day;
}

// time %h, %m, %s
void cmd_time(Engine& e) {
  Triple t = read_triple(e, "timeの第一引数は数字変数です。", "timeの第ニ引数は数字変数です。",
                         "timeの第三引数は数字変数です。");
  platform::LocalTime now = e.platform.local_time();
  *t.a = now.hour;
  *t.b = now.minute;
  *t.c = now.second;
}

// ---- the engine and the script

// getversion %n
void cmd_getversion(Engine& e) {
  int_target_expr(e, "getversionの第一引数は数字変数です。") = kEngineVersion;
  values::clamp_limited_variables(e);
}

// labelexist %n, label
void cmd_labelexist(Engine& e) {
  std::int32_t& target = int_target(e, "labelexistの第一引数は数字変数です。", "エラー");
  core::expect_comma(e);
  std::string name = core::read_label(e);
  for (char& c : name) c = core::ascii_lower(c);
  target = e.script.labels.find(name) >= 0 ? 1 : 0;
}

// testfunc  (ends the run with the animation state of sprite 1)
void cmd_testfunc(Engine& e) {
  const graphics::ImageSlot& slot = e.graphics.sprites.plain[1].image;
  std::string text = std::to_string(static_cast<std::int32_t>(slot.anim_epoch)) + " " +
                     std::to_string(slot.current_cell);
  core::report_error(e, text, text);
}

}  // namespace zephel
