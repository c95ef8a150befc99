// Lua functions over Ogg playback, message boxes, resource lookup, further
// Lua files and plug-in functions bound as Lua functions.
#include <cstdio>

#include "core/engine.h"
#include "lua/host_internal.h"
#include "lua/lua_host.h"

namespace zephel::lua {

namespace {

constexpr int kOggChannels = 200;

// The library's channel of argument 1; another number has no channel.
int channel_at(lua_State* L, const char* function) {
  std::int32_t c = int_at(L, 1);
  if (c < 0 || c >= kOggChannels)
    raise(L, std::string(function) + "のチャンネル番号が範囲外です。" + std::to_string(c));
  return c;
}

bool loose_file(Engine& e, const std::string& name) {
  return archive::safe_name(name) && e.files.exists(name);
}

// ---------------------------------------------------------------- Ogg playback

// ZPOggLoad(channel, file)
int ogg_load(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPOggLoadの引数が間違っています。ZPOggLoad(num,filename)";
  need_number(L, 1, kUsage);
  need_string(L, 2, kUsage);
  if (e.sound.library != sound::LibraryMode::Full) raise(L, "zpogg2.dllがロードされていません。");
  int c = channel_at(L, "ZPOggLoad");
  std::string name = string_at(L, 2);
  bool found = loose_file(e, name) || (e.archive.zp2_mode && archive::find_zp2_entry(e, name)) ||
               (e.archive.archive_mode && archive::find_archive_entry(e, name));
  if (!found) raise(L, "ZPOggLoadのエラー：ファイル\"" + name + "\"が見つかりません。");
  clear(L);
  sound::ogg_open(e, c, name);  // its result is not looked at
  return 0;
}

// ZPOggPlay(channel, loop)
int ogg_play(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPOggPlayの引数が間違っています。ZPOggPlay(num,isloop)";
  need_number(L, 1, kUsage);
  need_boolean(L, 2, kUsage);
  int c = channel_at(L, "ZPOggPlay");
  bool loop = lua_toboolean(L, 2) != 0;
  clear(L);
  sound::ogg_play(e, c, loop);
  return 0;
}

// ZPOggPlay2(channel, loop point in seconds)
int ogg_play2(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPOggPlayの引数が間違っています。ZPOggPlay(num,looppoint)");
  need_number(L, 2, "ZPOggPlay2の引数が間違っています。ZPOggPlay(num,looppoint)");
  int c = channel_at(L, "ZPOggPlay2");
  double seconds = lua_tonumber(L, 2);
  clear(L);
  if (!(seconds >= 0) || seconds > 86400.0) seconds = 0;  // NaN and absurd points: from the start
  sound::ogg_play2(e, c, seconds);
  return 0;
}

// ZPOggClose(channel)
int ogg_close(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPOggCloseの引数が間違っています。ZPOggClose(num)");
  int c = channel_at(L, "ZPOggClose");
  clear(L);
  sound::ogg_close(e, c);
  return 0;
}

// ZPOggVolume(channel, hundredths of a decibel)
int ogg_volume(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPOggCloseの引数が間違っています。ZPOggClose(num)");
  need_number(L, 2, "ZPOggVolumeの引数が間違っています。ZPOggClose(num)");
  int c = channel_at(L, "ZPOggVolume");
  std::int32_t cb = int_at(L, 2);
  clear(L);
  sound::ogg_volume(e, c, cb);
  return 0;
}

// ZPOggIsPlaying(channel) -> boolean
int ogg_is_playing(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPOggIsPlayingの引数が間違っています。ZPOggIsPlaying(num)");
  int c = channel_at(L, "ZPOggIsPlaying");
  clear(L);
  lua_pushboolean(L, sound::ogg_is_playing(e, c));
  return 1;
}

// ZPOggFade(channel, start, end, ms, close)
int ogg_fade(Engine& e, lua_State* L) {
  constexpr const char* kUsage =
      "ZPOggFadeの引数が間違っています。ZPOggFade(num,startvol,endvol,time,closeflag)";
  for (int i = 1; i <= 4; ++i) need_number(L, i, kUsage);
  need_boolean(L, 5, kUsage);
  int c = channel_at(L, "ZPOggFade");
  std::int32_t from = int_at(L, 2), to = int_at(L, 3), ms = int_at(L, 4);
  bool close = lua_toboolean(L, 5) != 0;
  clear(L);
  sound::ogg_fade(e, c, from, to, ms, close);
  return 0;
}

// ---------------------------------------------------------------- message boxes

// ZPOkBox(text, title)
int ok_box(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPOkBoxの引数が間違っています。ZPOkBox(text,title)";
  need_string(L, 1, kUsage);
  need_string(L, 2, kUsage);
  std::string text = string_at(L, 1), title = string_at(L, 2);
  clear(L);
  shell::message_box(e, title, text);
  return 0;
}

// ZPYesNoBox(text, title) -> true for Yes
int yes_no_box(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPYesNoBoxの引数が間違っています。ZPYesNoBox(text,title)";
  need_string(L, 1, kUsage);
  need_string(L, 2, kUsage);
  std::string text = string_at(L, 1), title = string_at(L, 2);
  clear(L);
  lua_pushboolean(L, shell::question_box(e, title, text));
  return 1;
}

// ---------------------------------------------------------------- files

// ZPGetFileInfo(name) -> path, offset, size; nothing when found nowhere
int get_file_info(Engine& e, lua_State* L) {
  need_string(L, 1, "ZPGetFileInfoの引数が間違っています。ZPGetFileInfo(filename)");
  std::string name = string_at(L, 1);
  clear(L);
  std::string path = name;
  std::int32_t offset = 0, size = 0;
  bool found = loose_file(e, name) ||
               (e.archive.zp2_mode && archive::zp2_get_file(e, name, path, offset, size)) ||
               (e.archive.archive_mode && archive::zpa_get_file(e, name, path, offset, size));
  if (!found) return 0;
  lua_pushlstring(L, path.data(), path.size());
  lua_pushinteger(L, offset);
  lua_pushinteger(L, size);
  return 3;
}

// ZL_dofile(name): a missing file is no error
int do_file(Engine& e, lua_State* L) {
  need_string(L, 1, "ZL_dofileの引数が間違っています。ZL_dofile(luafilename)");
  std::string name = string_at(L, 1);
  clear(L);
  run_lua_file(e, name);
  return 0;
}

// ZL_require(name): each module once, by its lower-cased name
int require(Engine& e, lua_State* L) {
  need_string(L, 1, "ZL_requireの引数が間違っています。ZL_require(str)");
  std::string name = string_at(L, 1);
  clear(L);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name.find('.') == std::string::npos) name += ".lua";
  // Taken before it runs, so a module that requires itself runs once; a
  // missing one stays taken and is not looked for again.
  if (!e.lua.modules.insert(name).second) return 0;
  run_lua_file(e, name);
  return 0;
}

// ZL_dostring(chunk): its result is not looked at; Lua's text goes to the log
int do_string(Engine& e, lua_State* L) {
  need_string(L, 1, "ZL_dostringの引数が間違っています。ZL_dostring(str)");
  std::size_t n = 0;
  const char* p = lua_tolstring(L, 1, &n);
  std::string chunk = prepare_chunk(std::string_view(p, n));
  clear(L);
  if (!run_chunk(e, chunk, chunk))
    std::fprintf(stderr, "zephel: ZL_dostring: %s\n", e.lua.last_error.c_str());
  return 0;
}

// A plug-in's Lua function, called so that no engine stop crosses Lua.
int bound_plugin_function(lua_State* L) {
  Engine& e = *static_cast<Engine*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto f = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(2)));
  int stopped = 0;
  try {
    int results = f(L);
    plugin::rethrow_pending(e);  // a stop met inside an export the plug-in called
    return results;
  } catch (const core::EngineStop& stop) {
    stopped = stop.exit_status;
  }
  return hold_stop(e, L, stopped);
}

// ZL_bind(library, procedure, Lua name)
int bind(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZL_bindの引数が間違っています。ZL_bind(dllname,dllfuncname,luafuncname)";
  for (int i = 1; i <= 3; ++i) need_string(L, i, kUsage);
  std::string library = string_at(L, 1), procedure = string_at(L, 2), lua_name = string_at(L, 3);
  clear(L);
  std::string why;
  void* p = plugin::find_procedure(e, library, procedure.c_str(), &why);
  if (!p) {
    if (!why.empty()) std::fprintf(stderr, "zephel: ZL_bind: %s\n", why.c_str());
    raise(L, "DLL関数のバインドに失敗しました。" + lua_name + " <- " + library + "::" + procedure);
  }
  lua_pushlightuserdata(L, &e);
  lua_pushlightuserdata(L, p);
  lua_pushcclosure(L, bound_plugin_function, 2);
  lua_setglobal(L, lua_name.c_str());
  return 0;
}

constexpr LibEntry kFunctions[] = {
    {"ZL_dofile", entry<do_file>},
    {"ZL_dostring", entry<do_string>},
    {"ZL_bind", entry<bind>},
    {"ZPGetFileInfo", entry<get_file_info>},
    {"ZPOggLoad", entry<ogg_load>},
    {"ZPOggPlay", entry<ogg_play>},
    {"ZPOggPlay2", entry<ogg_play2>},
    {"ZPOggClose", entry<ogg_close>},
    {"ZPOggVolume", entry<ogg_volume>},
    {"ZPOggFade", entry<ogg_fade>},
    {"ZPOggIsPlaying", entry<ogg_is_playing>},
    {"ZPOkBox", entry<ok_box>},
    {"ZPYesNoBox", entry<yes_no_box>},
    {"ZL_require", entry<require>},
};

}  // namespace

std::span<const LibEntry> sound_file_functions() { return kFunctions; }

}  // namespace zephel::lua
