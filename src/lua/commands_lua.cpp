// The script commands of the Lua host: binding commands and callbacks in
// the define block, and running a chunk.
#include <array>

#include "core/commands.h"
#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "lua/host_internal.h"

namespace zephel {

namespace {

using core::report_error;

constexpr std::array<std::string_view, 11> kCallbackWords = {
    "tag", "text0", "text", "animation", "close", "end", "transition", "savepoint", "save", "load", "reset"};

bool is_callback_word(std::string_view w) {
  for (std::string_view c : kCallbackWords)
    if (c == w) return true;
  return false;
}

}  // namespace

// luasub word
void cmd_luasub(Engine& e) {
  std::string word = core::read_token(e);
  if (!word.empty() && word[0] == '_')
    report_error(e, "エラー", "luasubサブルーチンの一文字目に_は使えません。");
  auto& commands = e.lua.commands;
  if (commands.count(word)) report_error(e, "エラー", "luasubの二重登録です。" + word);
  // The Lua name is derived, not looked up: `luasub shake` stores shake -> ZPCOM_shake, and
  // nothing here checks that such a function exists.
  commands.emplace(word, "ZPCOM_" + word);
}

// luacall word
void cmd_luacall(Engine& e) {
  std::string word = core::read_token(e);
  if (word == "tag") e.flow.tag_mode = true;
  if (!is_callback_word(word))
    report_error(e, "エラー", "定義されていないコールバック関数を登録しようとしました。");
  // The prefix test covers both "text" and "text0"; substr accepts shorter words too, so "end" is
  // simply compared whole and fails.
  if (word == "tag" || word.substr(0, 4) == "text") e.lua.text_handling = true;
  std::string key = ":" + word;
  auto& callbacks = e.lua.callbacks;
  if (callbacks.count(key)) report_error(e, "エラー", "luacallの二重登録です。" + key);
  // For `luacall close` the entry is ":close" -> "ZPCALL_close"; the colon belongs to the key
  // only, so lookups must include it.
  callbacks.emplace(key, "ZPCALL_" + word);
}

// luastr word
void cmd_luastr(Engine& e) {
  std::string chunk = core::read_token(e);
  // The source doubles as the chunk name, so Lua's messages quote the text itself; unlike
  // ZL_dostring, it is passed without prepare_chunk.
  if (lua::run_chunk(e, chunk, chunk)) return;
  report_error(e, "エラー", "luastrが呼び出したLuaスクリプト内でエラーが発生しました。\n" + e.lua.last_error);
}

}  // namespace zephel
