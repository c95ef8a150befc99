// Lua functions over the variables, the input state, time and the screen.
#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "lua/host_internal.h"

namespace zephel::lua {

namespace {

// Lets Lua scripts read and change the engine's number and string variables, its input state, its
// screen and its animation settings. Each function takes its arguments off the Lua stack before it
// clears the stack, then pushes its results and returns how many there are. A bad argument type
// ends in a Lua error through raise, before any state changes. The table at the end pairs the
// functions with their Lua names, and the host walks it to register them. A number variable's
// index must lie from 0 to kVariableCount - 1.
std::int32_t variable_number(lua_State* L, const char* function, std::int32_t n) {
  if (n < 0 || n >= values::kVariableCount)
    raise(L, std::string(function) + "の変数番号が有効な領域を超えています。" + std::to_string(n));
  return n;
}

// ---------------------------------------------------------------- variables

// ZPGetIntValue(n) -> int
int get_int_value(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPGetIntValueの引数が間違っています。ZPGetIntValue(valuenum)");
  std::int32_t n = variable_number(L, "ZPGetIntValue", int_at(L, 1));
  clear(L);
  lua_pushinteger(L, e.vars.num[static_cast<std::size_t>(n)]);
  return 1;
}

// ZPSetIntValue(n, value): the limits of `intlimit` apply
int set_int_value(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPSetIntValueの引数が間違っています。ZPSetIntValue(valuenum,value)";
  need_number(L, 1, kUsage);
  need_number(L, 2, kUsage);
  std::int32_t n = variable_number(L, "ZPSetIntValue", int_at(L, 1));
  std::int32_t v = int_at(L, 2);
  clear(L);
  e.vars.num[static_cast<std::size_t>(n)] = v;
  // The raw value is stored first and then brought within its limits; the call is not told which
  // variable changed, so the store must come before it.
  values::clamp_limited_variables(e);
  return 0;
}

// ZPGetStrValue(n) -> string
int get_str_value(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPGetStrValueの引数が間違っています。ZPGetStrValue(valuenum)");
  int n = values::checked_str_index(e, int_at(L, 1));
  clear(L);
  const std::string& s = e.vars.str[static_cast<std::size_t>(n)];
  // The length goes along with the pointer, so a zero byte inside the text does not cut it short.
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}

// ZPSetStrValue(n, text)
int set_str_value(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSetStrValueの引数が間違っています。ZPSetIntValue(valuenum,str)");
  need_string(L, 2, "ZPSetStrValueの引数が間違っています。ZPSetStrValue(valuenum,str)");
  int n = values::checked_str_index(e, int_at(L, 1));
  // A copy is taken while the argument is still on the stack: once it is cleared, Lua may collect
  // the string.
  std::string s = string_at(L, 2);
  clear(L);
  e.vars.str[static_cast<std::size_t>(n)] = std::move(s);
  return 0;
}

// ---------------------------------------------------------------- input and time

// ZPGetMouse() -> x, y: (-1, -1) outside the screen or the foreground
int get_mouse(Engine& e, lua_State* L) {
  int x = -1, y = -1;
  interaction::mouse_query(e, x, y);
  clear(L);
  lua_pushinteger(L, x);
  lua_pushinteger(L, y);
  return 2;
}

// ZPGetClick() -> left, right, wheel, left press, right press; all cleared
int get_click(Engine& e, lua_State* L) {
  interaction::InteractionState& in = e.input;
  clear(L);
  lua_pushboolean(L, in.left_click);
  lua_pushboolean(L, in.right_click);
  lua_pushinteger(L, in.wheel);
  lua_pushboolean(L, e.shell.left_press);
  lua_pushboolean(L, e.shell.right_press);
  // Reading uses the input up: a second call with no new input in between gets false, false, 0,
  // false, false. The pushes above must therefore come first.
  in.left_click = in.right_click = false;
  in.wheel = 0;
  e.shell.left_press = e.shell.right_press = false;
  return 5;
}

// ZPGetKey(name) -> boolean
int get_key(Engine& e, lua_State* L) {
  need_string(L, 1, "ZPGetKeyの引数が間違っています。ZPGetKey(keycodestr)");
  std::string name = string_at(L, 1);
  clear(L);
  lua_pushboolean(L, interaction::named_key_down(e, name));
  return 1;
}

// ZPGetSkip() -> 1 skip mode, 2 automatic mode, else 0
int get_skip(Engine& e, lua_State* L) {
  clear(L);
  // Skip mode wins: with both modes on the result is 1.
  lua_pushinteger(L, e.input.skip_mode ? 1 : e.input.auto_mode ? 2 : 0);
  return 1;
}

// ZPDoEvents() -> true when the program was asked to end
int do_events(Engine& e, lua_State* L) {
  clear(L);
  // The message is handled before quit is read, so a request to end that it brings shows in this
  // very result.
  interaction::pump_one_message(e);
  lua_pushboolean(L, e.shell.quit);
  return 1;
}

// ZPSleep(ms): no messages pumped; a negative time sleeps not at all
int sleep(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSleepの引数が間違っています。ZPSleep(waitms)");
  // A wait of -5 becomes 0 here; cast to unsigned as it stands it would be 4294967291 ms.
  std::int32_t ms = std::max(int_at(L, 1), 0);
  clear(L);
  interaction::idle(e, static_cast<std::uint32_t>(ms), false);
  return 0;
}

// ZPTimer() -> the millisecond clock, unsigned
int timer(Engine& e, lua_State* L) {
  clear(L);
  // A double holds every 32-bit count exactly; as a signed 32-bit integer the clock would turn
  // negative past 2147483647.
  lua_pushnumber(L, static_cast<double>(e.platform.ticks_ms()));
  return 1;
}

// ZPMouseMode(shown)
int mouse_mode(Engine& e, lua_State* L) {
  // Only a real boolean passes: in Lua the number 0 counts as true, so accepting numbers would
  // show the cursor for 0.
  need_boolean(L, 1, "ZPDMouseModeの引数が間違っています。ZPDMouseMode(mode)");
  bool shown = lua_toboolean(L, 1) != 0;
  clear(L);
  e.input.cursor_hidden = !shown;
  e.platform.show_cursor(shown);
  return 0;
}

// ---------------------------------------------------------------- screen and animation

// ZPGetWindowSize() -> width, height
int get_window_size(Engine& e, lua_State* L) {
  clear(L);
  lua_pushinteger(L, e.shell.screen_width);
  lua_pushinteger(L, e.shell.screen_height);
  return 2;
}

// ZPInvalidate(left, top, right, bottom)
int invalidate(Engine& e, lua_State* L) {
  for (int i = 1; i <= 4; ++i) need_number(L, i, "ZPInvalidateの引数が間違っています。ZPInvalidate(lx,uy,rx,dy)");
  std::int32_t l = int_at(L, 1), t = int_at(L, 2), r = int_at(L, 3), b = int_at(L, 4);
  clear(L);
  graphics::mark_dirty(e, l, t, r, b);
  return 0;
}

// ZPUpdate(): the dirty area composed and shown at once
int update(Engine& e, lua_State* L) {
  clear(L);
  graphics::show_dirty_now(e);
  return 0;
}

// ZPLuaAnimationInterval(ms)
int animation_interval(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPLuaAnimationIntervalの引数が間違っています。ZPLuaAnimationInterval(intervalms)");
  // A negative interval counts as 0, as the field is unsigned.
  e.lua.animation_interval = static_cast<std::uint32_t>(std::max(int_at(L, 1), 0));
  clear(L);
  return 0;
}

// ZPLuaAnimationMode(on): the next tick calls :animation
int animation_mode(Engine& e, lua_State* L) {
  need_boolean(L, 1, "ZPLuaAnimationModeの引数が間違っています。ZPLuaAnimationMode(boolswitch)");
  e.lua.animation_mode = lua_toboolean(L, 1) != 0;
  e.lua.last_animation = 0;
  clear(L);
  return 0;
}

// ZPExecAnimation(): one animation tick
int exec_animation(Engine& e, lua_State* L) {
  clear(L);
  interaction::animation_tick(e);
  return 0;
}

// A new function needs a row here to become a Lua global. The order of the rows has no effect,
// since each name is set on its own.
constexpr LibEntry kFunctions[] = {
    {"ZPGetWindowSize", entry<get_window_size>},
    {"ZPTimer", entry<timer>},
    {"ZPSetIntValue", entry<set_int_value>},
    {"ZPSetStrValue", entry<set_str_value>},
    {"ZPGetIntValue", entry<get_int_value>},
    {"ZPGetStrValue", entry<get_str_value>},
    {"ZPGetMouse", entry<get_mouse>},
    {"ZPGetClick", entry<get_click>},
    {"ZPGetKey", entry<get_key>},
    {"ZPDoEvents", entry<do_events>},
    {"ZPSleep", entry<sleep>},
    {"ZPLuaAnimationInterval", entry<animation_interval>},
    {"ZPLuaAnimationMode", entry<animation_mode>},
    {"ZPExecAnimation", entry<exec_animation>},
    {"ZPUpdate", entry<update>},
    {"ZPGetSkip", entry<get_skip>},
    {"ZPInvalidate", entry<invalidate>},
    {"ZPMouseMode", entry<mouse_mode>},
};

}  // namespace

// The span points at a constant array with static lifetime, so it stays valid for the whole run.
std::span<const LibEntry> value_input_functions() { return kFunctions; }

}  // namespace zephel::lua
