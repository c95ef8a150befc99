// Lua functions over the script: the arguments of a Lua-bound command read
// at the cursor, and the cursor moved by jumps, subroutines and commands.
#include "core/commands.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "lua/host_internal.h"

namespace zephel::lua {

namespace {

constexpr std::size_t kMaxExecText = 1500;

void push_string(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// A variable reference `%n` / `$n`: the marker byte, then the number (the
// caller checks its range).
std::int32_t variable_reference(Engine& e, char marker, std::string_view message) {
  core::skip_blanks(e);
  if (e.script.here() != marker) core::report_error(e, "エラー", message);
  ++e.script.cursor;
  return core::read_int_arg(e);
}

// ---------------------------------------------------------------- arguments at the cursor

// ZPPopInt() -> int
int pop_int(Engine& e, lua_State* L) {
  std::int32_t v = core::read_int_arg(e);
  clear(L);
  lua_pushinteger(L, v);
  return 1;
}

// ZPPopIntRef() -> int: the number of a `%` variable
int pop_int_ref(Engine& e, lua_State* L) {
  std::int32_t n = variable_reference(e, '%', "数値変数が来るべきところに数値変数が来ませんでした。");
  clear(L);
  lua_pushinteger(L, n);
  return 1;
}

// ZPPopStr() -> string
int pop_str(Engine& e, lua_State* L) {
  std::string s = core::read_string_arg(e);
  clear(L);
  push_string(L, s);
  return 1;
}

// ZPPopStrRef() -> int: the number of a `$` variable
int pop_str_ref(Engine& e, lua_State* L) {
  std::int32_t n = variable_reference(e, '$', "文字列変数が来るべきところに文字列変数が来ませんでした。");
  clear(L);
  lua_pushinteger(L, n);
  return 1;
}

// ZPPopID() -> string: a lower-cased word
int pop_id(Engine& e, lua_State* L) {
  std::string s = core::read_token(e);
  clear(L);
  push_string(L, s);
  return 1;
}

// ZPPopLabel() -> string: without the `*`
int pop_label(Engine& e, lua_State* L) {
  std::string s = core::read_label(e);
  clear(L);
  push_string(L, s);
  return 1;
}

// ZPPopComma()
int pop_comma(Engine& e, lua_State* L) {
  core::expect_comma(e);
  clear(L);
  return 0;
}

// ZPCheckComma() -> boolean; the comma stays unread
int check_comma(Engine& e, lua_State* L) {
  bool comma = core::comma_follows(e);
  clear(L);
  lua_pushboolean(L, comma);
  return 1;
}

// ---------------------------------------------------------------- control

// ZPExec(command)
int exec(Engine& e, lua_State* L) {
  need_string(L, 1, "ZPExecの引数が間違っています。ZPExec(script) scriptには一命令だけ与えてください。");
  std::size_t n = 0;
  lua_tolstring(L, 1, &n);
  if (n > kMaxExecText) raise(L, "ZPExecに与える文字列が長すぎます。");
  std::string text = string_at(L, 1);
  clear(L);
  core::exec_word(e, text);
  return 0;
}

// The label named by a string from its second byte on (the first, the
// `*`, is not looked at). An empty string names no label at all.
std::string label_after_first(lua_State* L, std::string_view usage) {
  need_string(L, 1, usage);
  std::string s = string_at(L, 1);
  if (s.empty()) raise(L, usage);
  return s.substr(1);
}

// ZPGoto(label)
int go_to(Engine& e, lua_State* L) {
  std::string label = label_after_first(L, "ZPGotoの引数が間違っています。ZPGoto(labelstr)");
  clear(L);
  core::jump_to_label(e, label);
  return 0;
}

// ZPGosub(label)
int go_sub(Engine& e, lua_State* L) {
  if (flow::depth(e) > 999) core::report_error(e, "スタックエラー", "ZPGosubのせいでスタックが溢れました。");
  std::string label = label_after_first(L, "ZPGosubの引数が間違っています。ZPGosub(labelstr)");
  clear(L);
  flow::push_return(e, e.script.cursor);
  core::jump_to_label(e, label);
  return 0;
}

// ZPReturn()
int go_return(Engine& e, lua_State* L) {
  constexpr const char* kUnbalanced = "returnとgosub文が正しく対応していません。";
  if (flow::depth(e) == 0) core::report_error(e, "スタックエラー", kUnbalanced);
  std::int32_t offset = e.flow.stack.back().return_offset;
  flow::pop_entries(e, 1);
  if (offset < 0)
    core::report_error(e, "スタックエラー",
                       "おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないように"
                       "してください。");
  if (offset > e.script.length) core::report_error(e, "スタックエラー", kUnbalanced);
  e.script.cursor = offset;
  clear(L);
  return 0;
}

// ZPSavePoint(): the save point, with its :savepoint callback (both the
// save files' own).
int save_point(Engine& e, lua_State* L) {
  clear(L);
  persistence::save_point_snapshot(e);
  return 0;
}

// ZPSystemCall(word)
int system_call(Engine& e, lua_State* L) {
  need_string(L, 1, "ZPSystemCallの引数が間違っています。ZPSystemCall(str)");
  std::string word = string_at(L, 1);
  clear(L);
  interaction::plugin_system_call(e, word);
  return 0;
}

// ZPClick(): the `click` command
int click(Engine& e, lua_State* L) {
  clear(L);
  cmd_click(e);
  return 0;
}

// ZPEnd(): the layer plug-ins' finalisation, then the window's end
int end(Engine& e, lua_State* L) {
  clear(L);
  cmd_end(e);
  return 0;
}

constexpr LibEntry kFunctions[] = {
    {"ZPSavePoint", entry<save_point>}, {"ZPExec", entry<exec>},
    {"ZPPopInt", entry<pop_int>},       {"ZPPopIntRef", entry<pop_int_ref>},
    {"ZPPopStr", entry<pop_str>},       {"ZPPopStrRef", entry<pop_str_ref>},
    {"ZPPopID", entry<pop_id>},         {"ZPPopLabel", entry<pop_label>},
    {"ZPPopComma", entry<pop_comma>},   {"ZPCheckComma", entry<check_comma>},
    {"ZPGoto", entry<go_to>},           {"ZPGosub", entry<go_sub>},
    {"ZPReturn", entry<go_return>},     {"ZPSystemCall", entry<system_call>},
    {"ZPEnd", entry<end>},              {"ZPClick", entry<click>},
};

}  // namespace

std::span<const LibEntry> script_functions() { return kFunctions; }

}  // namespace zephel::lua
