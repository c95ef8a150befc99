// The callbacks bound by `luacall`: each is called at its moment with its
// argument; a Lua error ends the run with the callback's own message.
#include <optional>

#include "core/engine.h"
#include "core/error.h"
#include "lua/host_internal.h"
#include "lua/lua_host.h"

namespace zephel::lua {

namespace {

struct CallbackInfo {
  std::string_view key;
  std::string_view failure;  // title "エラー"
};

// One row per callback word (`transition` is bound but never called).
constexpr CallbackInfo kCallbacks[] = {
    {":tag", "タグ処理コールバックでエラーになりました。"},
    {":text0", "text0のコールバックでエラーが発生しました。"},
    {":text", "textのコールバックでエラーが発生しました。"},
    {":animation", "Luaアニメーション割り込みでエラーが発生しました。"},
    {":close", "ウィンドウを閉じるときのコールバック関数でエラーが出ました。"},
    {":end", "終了時のコールバック関数がエラーを返しています。"},
    {":transition", ""},
    {":savepoint", "セーブポイントのコールバック関数でエラーが発生しました。"},
    {":save", "セーブのコールバック関数でエラーが出ました。"},
    {":load", "ロードのコールバック関数でエラーが出ました。"},
    {":reset", "resetのコールバック関数中でエラーが発生しました。"},
};

std::string_view failure_of(std::string_view key) {
  for (const CallbackInfo& c : kCallbacks)
    if (c.key == key) return c.failure;
  return "コールバック関数でエラーが発生しました。";
}

const std::string* bound(const Engine& e, std::string_view key) {
  // Asked on every save point a command passes: most games bind nothing.
  if (!e.lua.state || e.lua.callbacks.empty()) return nullptr;
  auto it = e.lua.callbacks.find(key);
  return it == e.lua.callbacks.end() ? nullptr : &it->second;
}

// Lua's text follows the callback's message, so the author sees the line.
[[noreturn]] void report_failure(Engine& e, std::string_view key) {
  std::string text(failure_of(key));
  if (!e.lua.last_error.empty()) text += "\n" + e.lua.last_error;
  core::report_error(e, "エラー", text);
}

// Pushes the function and the argument, calls it; the results (up to
// `results`) stand above `top`. False when it raised a Lua error.
template <typename Push>
bool call_bound(Engine& e, const std::string& function, int nargs, int results, Push push) {
  lua_State* L = e.lua.state.get();
  lua_getglobal(L, function.c_str());
  push(L);
  return protected_call(e, nargs, results);
}

template <typename Push>
bool run(Engine& e, std::string_view key, int nargs, Push push) {
  const std::string* function = bound(e, key);
  if (!function) return true;
  lua_State* L = e.lua.state.get();
  int top = lua_gettop(L);
  bool ran = false;
  if (key == ":end") {
    // The shutdown is running: nothing may unwind out of it.
    try {
      ran = call_bound(e, *function, nargs, 0, push);
    } catch (const core::EngineStop&) {
      ran = false;
    }
    lua_settop(L, top);
    return ran;
  }
  ran = call_bound(e, *function, nargs, 0, push);
  lua_settop(L, top);
  if (!ran) report_failure(e, key);
  return true;
}

// Calls a callback that answers with one boolean; nothing when it gave
// another value. Its result is read just above the stack it found, so a
// call nested in another Lua call reads its own result.
std::optional<bool> boolean_result(Engine& e, std::string_view key) {
  const std::string* function = bound(e, key);
  lua_State* L = e.lua.state.get();
  int top = lua_gettop(L);
  if (!call_bound(e, *function, 0, 1, [](lua_State*) {})) {
    lua_settop(L, top);
    report_failure(e, key);
  }
  std::optional<bool> answer;
  if (lua_isboolean(L, top + 1)) answer = lua_toboolean(L, top + 1) != 0;
  lua_settop(L, top);
  return answer;
}

}  // namespace

bool has_callback(const Engine& e, std::string_view name) { return bound(e, name) != nullptr; }

bool call_callback(Engine& e, std::string_view name) {
  return run(e, name, 0, [](lua_State*) {});
}

bool call_callback(Engine& e, std::string_view name, std::string_view argument) {
  // The callers that pass no text (":reset", ":close") call without one.
  if (name == ":reset" || name == ":end" || name == ":savepoint" || name == ":close")
    return call_callback(e, name);
  return run(e, name, 1, [argument](lua_State* L) { lua_pushlstring(L, argument.data(), argument.size()); });
}

bool call_slot_callback(Engine& e, std::string_view name, std::int32_t slot) {
  return run(e, name, 1, [slot](lua_State* L) { lua_pushinteger(L, slot); });
}

bool close_allowed(Engine& e) {
  if (!bound(e, ":close")) return true;
  std::optional<bool> answer = boolean_result(e, ":close");
  return answer && *answer;
}

bool animation_step(Engine& e) {
  LuaState& s = e.lua;
  if (!s.animation_mode || !s.state) return false;
  std::uint32_t now = e.platform.ticks_ms();
  // Unsigned: a clock that wrapped (now below the last time) fires at once.
  if (!(now >= s.last_animation + s.animation_interval || now < s.last_animation)) return false;
  s.last_animation = now;
  if (!bound(e, ":animation")) core::report_error(e, "エラー", "luacall animationを実行していません。");
  std::optional<bool> answer = boolean_result(e, ":animation");
  return answer && *answer;
}

}  // namespace zephel::lua
