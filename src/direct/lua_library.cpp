// The ZPD... functions of Lua. Each checks its arguments and raises the
// message scripts expect as a Lua error; a missing file or a name that is
// not a PNG is the engine's error. The engine travels as each closure's
// upvalue.
#include <lua.hpp>

#include <cstdarg>
#include <cstdio>

#include "core/engine.h"
#include "core/error.h"
#include "core/stop.h"
#include "direct/direct.h"
#include "lua/lua_host.h"
#include "zephel/plugin.h"

namespace zephel::direct {

namespace {

// Gives scripts a set of global functions that load, draw and present numbered texture slots kept
// in the engine's direct state. A call enters through guarded, which runs the function itself;
// that one checks its arguments by type, finds its slot through texture, and draws on whichever
// surface target_surface picks. The offscreen flag set by ZPDOffMode is shared state: it redirects
// later drawing and makes the two present functions refuse to run. Plug-in procedures must be
// registered by ZPDDLL before ZPDCall can use the number it returned.
Engine& engine_of(lua_State* L) { return *static_cast<Engine*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Lua takes its own copy of the message. Callers rely on this not returning: the lines after a
// failed check use the arguments as if they were good.
[[noreturn]] void raise(lua_State* L, const std::string& message) {
  lua_pushlstring(L, message.data(), message.size());
  lua_error(L);
  throw;  // not reached: lua_error does not return
}

std::string format(const char* pattern, ...) {
  // Longer results are cut to 511 bytes, as vsnprintf keeps one for the terminator.
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

// Arguments first..first+count-1 are all numbers.
bool numbers(lua_State* L, int first, int count) {
  // The type is tested strictly: a string such as "12" fails although Lua could convert it, and so
  // does a missing argument. Arguments past the range are not looked at.
  for (int i = first; i < first + count; ++i)
    if (lua_type(L, i) != LUA_TNUMBER) return false;
  return true;
}
bool is_string(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
bool absent(lua_State* L, int i) { return lua_isnoneornil(L, i); }
int integer(lua_State* L, int i) { return static_cast<int>(lua_tointeger(L, i)); }
// Copies by length, so a zero byte inside the Lua string is kept, and the result does not depend
// on the value staying on the Lua stack.
std::string text(lua_State* L, int i) {
  std::size_t n = 0;
  const char* s = lua_tolstring(L, i, &n);
  return std::string(s ? s : "", n);
}

// Texture `n`: a number outside the slots, or (when `loaded`) an empty slot,
// is the script's error.
Texture& texture(lua_State* L, int n, bool loaded) {
  // Must come before the indexing below, where a negative number cast to size_t would become a
  // huge index.
  if (n < 0 || n >= kTextureCount)
    raise(L, format("ZPD系命令のテクスチャ番号%dが範囲外です(0～%d)", n, kTextureCount - 1));
  // The reference is to the engine's own slot, so callers that assign through it change what later
  // calls see.
  Texture& t = engine_of(L).direct.textures[static_cast<std::size_t>(n)];
  if (loaded && !t.loaded()) raise(L, format("ロードされていないテクスチャ番号%dを使いました。", n));
  return t;
}

// A colour description or a PNG file into slot t.
void load_into(lua_State* L, Texture& t, const std::string& name) {
  if (!name.empty() && name[0] == '*') {
    int w = 0, h = 0;
    std::uint32_t argb = 0;
    std::string error;
    // Raised before the slot is touched, so a bad description leaves the old texture in place.
    if (!parse_colour_description(name, w, h, argb, error)) raise(L, error);
    make_filled(t, w, h, argb);
    return;
  }
  load_png(engine_of(L), t, name);
}

// Always shows the display surface, never the offscreen one, which is why both callers refuse to
// run in offscreen mode. Without a valid display, or when cut_to_screen returns false, nothing
// happens.
void present_rect(Engine& e, graphics::ClipRect r) {
  if (!e.graphics.display.valid() || !graphics::cut_to_screen(e, r)) return;
  graphics::copy_to_window(e, e.graphics.display, r);
  graphics::present(e);
}

// ---------------------------------------------------------------- textures

// ZPDLoad(num, filename)
int zpd_load(lua_State* L) {
  if (!numbers(L, 1, 1) || !is_string(L, 2)) raise(L, "ZPDLoadの引数が間違っています。ZPDLoad(num,filename)");
  // The slot may be empty here, since loading is what fills it.
  load_into(L, texture(L, integer(L, 1), false), text(L, 2));
  return 0;
}

// ZPDDelete(num)
int zpd_delete(lua_State* L) {
  if (!numbers(L, 1, 1)) raise(L, "ZPDDeleteの引数が間違っています。ZPDDelete(num)");
  // Assigning a fresh Texture drops the pixels and the size together; deleting a slot that is
  // already empty is no error.
  texture(L, integer(L, 1), false) = Texture{};
  return 0;
}

// w, h = ZPDGetSize(num)
int zpd_get_size(lua_State* L) {
  if (!numbers(L, 1, 1)) raise(L, "ZPDGetSizeの引数が間違っています。ZPDGetSize(num)");
  const int n = integer(L, 1);
  // Asks for the slot without the loaded check so that an empty one gets this function's own
  // message below.
  Texture& t = texture(L, n, false);
  if (!t.loaded()) raise(L, format("ZPDGetSize:存在しないテクスチャ%dの幅と高さを得ようとしました。", n));
  lua_pushinteger(L, t.width);
  lua_pushinteger(L, t.height);
  return 2;
}

// ZPDGetScreen(num)
int zpd_get_screen(lua_State* L) {
  if (!numbers(L, 1, 1)) raise(L, "ZPDGetScreenの引数が間違っています。ZPDGetScreen(num)");
  // The copy is taken from the display even in offscreen mode, and whatever the slot held is
  // replaced.
  copy_screen(engine_of(L), texture(L, integer(L, 1), false));
  return 0;
}

// ---------------------------------------------------------------- drawing

// ZPDClear()
int zpd_clear(lua_State* L) {
  // Clears the surface that drawing currently goes to, so in offscreen mode the display is left
  // alone.
  graphics::DibSurface& s = target_surface(engine_of(L));
  fill(s, 0, 0, s.width, s.height, 0, 0, 0);
  return 0;
}

// ZPDFill(lx, ly, rx, ry, red, green, blue)
int zpd_fill(lua_State* L) {
  if (!numbers(L, 1, 7)) raise(L, "ZPDFillの引数が間違っています。ZPDFill(lx,ly,rx,ry,red,green,blue)");
  fill(target_surface(engine_of(L)), integer(L, 1), integer(L, 2), integer(L, 3), integer(L, 4), integer(L, 5),
       integer(L, 6), integer(L, 7));
  return 0;
}

// ZPDBlt(num, dx, dy, w, h, sx, sy)
int zpd_blt(lua_State* L) {
  if (!numbers(L, 1, 7)) raise(L, "ZPDBltの引数が間違っています。ZPDBlt(num,dx,dy,w,h,sx,sy)");
  const Texture& t = texture(L, integer(L, 1), true);
  blt(target_surface(engine_of(L)), t, integer(L, 2), integer(L, 3), integer(L, 4), integer(L, 5), integer(L, 6),
      integer(L, 7));
  return 0;
}

// ZPDSp(num, dx, dy, w, h, sx, sy, alpha) and ZPDSpAdd
template <bool Add>
int zpd_sp(lua_State* L) {
  if (!numbers(L, 1, 8))
    raise(L, Add ? "ZPDSpAddの引数が間違っています。ZPDSpAdd(num,dx,dy,w,h,sx,sy,alpha)"
                 : "ZPDSpの引数が間違っています。ZPDSp(num,dx,dy,w,h,sx,sy,alpha)");
  const Texture& t = texture(L, integer(L, 1), true);
  sp(target_surface(engine_of(L)), t, integer(L, 2), integer(L, 3), integer(L, 4), integer(L, 5), integer(L, 6),
     integer(L, 7), integer(L, 8), Add);
  return 0;
}

// ZPDSp2(num, dcx, dcy, sx, sy, w, h, xs, ys, rot, alpha) and ZPDSp2Add
template <bool Add>
int zpd_sp2(lua_State* L) {
  if (!numbers(L, 1, 11))
    raise(L, Add ? "ZPDSp2Addの引数が間違っています。ZPDSp2Add(num,dcx,dcy,sx,sy,w,h,xs,ys,rot,alpha)"
                 : "ZPDSp2の引数が間違っています。ZPDSp2(num,dcx,dcy,sx,sy,w,h,xs,ys,rot,alpha)");
  const Texture& t = texture(L, integer(L, 1), true);
  // Arguments 8 to 10 (xs, ys, rot) keep their fractions; the others are passed as whole numbers.
  sp2(target_surface(engine_of(L)), t, integer(L, 2), integer(L, 3), integer(L, 4), integer(L, 5), integer(L, 6),
      integer(L, 7), lua_tonumber(L, 8), lua_tonumber(L, 9), lua_tonumber(L, 10), integer(L, 11), Add);
  return 0;
}

// ZPDSp3(num, d00x, d00y, d10x, d10y, d01x, d01y, d11x, d11y, sx, sy, w, h, alpha) and ZPDSp3Add
template <bool Add>
int zpd_sp3(lua_State* L) {
  if (!numbers(L, 1, 14))
    raise(L, Add ? "ZPDSp3Addの引数が間違っています。ZPDSp3(num,d00x,d00y,d10x,d10y,d01x,d01y,d11x,d11y,sx,sy,w,h,alpha)"
                 : "ZPDSp3の引数が間違っています。ZPDSp3(num,d00x,d00y,d10x,d10y,d01x,d01y,d11x,d11y,sx,sy,w,h,alpha)");
  const Texture& t = texture(L, integer(L, 1), true);
  // The corners are filled in the script's order, d00, d10, d01, d11, so this line depends on the
  // order of Quad's members.
  Quad q{integer(L, 2), integer(L, 3), integer(L, 4), integer(L, 5),
         integer(L, 6), integer(L, 7), integer(L, 8), integer(L, 9)};
  sp3(target_surface(engine_of(L)), t, q, integer(L, 10), integer(L, 11), integer(L, 12), integer(L, 13),
      integer(L, 14), Add);
  return 0;
}

// ---------------------------------------------------------------- presenting and the screen

// ZPDPresent()
int zpd_present(lua_State* L) {
  Engine& e = engine_of(L);
  if (e.direct.offscreen) raise(L, "オフスクリーン描画モードの時にZPDPresentを使ってはいけません。");
  present_rect(e, graphics::screen_rect(e));
  return 0;
}

// ZPDPresentRect(lx, ly, rx, ry)
int zpd_present_rect(lua_State* L) {
  Engine& e = engine_of(L);
  if (e.direct.offscreen) raise(L, "オフスクリーン描画モードの時にZPDPresentRectを使ってはいけません。");
  if (!numbers(L, 1, 4)) raise(L, "ZPDPresentRectの引数が間違っています。ZPDPresentRect(lx,ly,rx,ry)");
  const int lx = integer(L, 1), ly = integer(L, 2), rx = integer(L, 3), ry = integer(L, 4);
  // The script's right and bottom edges are exclusive, while ClipRect is given the last column and
  // row: 0,0,640,480 becomes 0,0,639,479. An empty or reversed rectangle is skipped without an
  // error.
  if (rx > lx && ry > ly) present_rect(e, graphics::ClipRect{lx, ly, rx - 1, ry - 1});
  return 0;
}

// ZPDCopyToBg()
int zpd_copy_to_bg(lua_State* L) {
  Engine& e = engine_of(L);
  // Either the display or the offscreen composition, by the current mode. Neither is the
  // background slot, so resetting that slot below does not disturb the source.
  const graphics::DibSurface& from = target_surface(e);
  graphics::ImageSlot& bg = e.graphics.screen.background;
  graphics::reset_image(bg);
  if (graphics::create_blank_image(bg, from.width, from.height)) {
    // The blank image was made with the source's width and height, so its pixel buffer can be
    // replaced whole.
    bg.surface.bits = from.bits;
    bg.trans_mode = graphics::kCopy;
  }
  for (int i = 0; i < 3; ++i) graphics::clear_standing(e, i);
  e.graphics.screen.background_name = "*bgcpy";
  graphics::mark_screen_dirty(e);
  return 0;
}

// ZPDOffMode(mode)
int zpd_off_mode(lua_State* L) {
  // Only a real boolean is taken; lua_toboolean alone would read the number 0 as true and a
  // missing argument as false.
  if (lua_type(L, 1) != LUA_TBOOLEAN) raise(L, "ZPDOffModeの引数が間違っています。ZPDOffMode(mode)");
  // Stays in force for later calls until it is set again or reset() turns it off.
  engine_of(L).direct.offscreen = lua_toboolean(L, 1) != 0;
  return 0;
}

// ZPDTransition(effectnum, effecttime, rulename) and ZPDTransitionF
template <bool Fixed>
int zpd_transition(lua_State* L) {
  if (!numbers(L, 1, 1) || !(absent(L, 2) || numbers(L, 2, 1)) || !(absent(L, 3) || is_string(L, 3)))
    raise(L, "ZPDEffectの引数が間違っています。ZPDEffect(effectnum,effecttime,rulename) effectnum以外は省略可能");
  Engine& e = engine_of(L);
  // A nil counts as absent, so a script can pass nil for the time and still name a rule; the time
  // is then 0.
  const int type = integer(L, 1), ms = absent(L, 2) ? 0 : integer(L, 2);
  const std::string rule = absent(L, 3) ? std::string() : text(L, 3);
  // A reference to the engine-wide setting: the fixed form turns it off for this one effect, and
  // the value saved here is put back afterwards so that later effects keep the setting.
  bool& click_cuts = e.graphics.effects.click_cuts;
  const bool was = click_cuts;
  if (Fixed) click_cuts = false;  // clicks do not shorten it
  graphics::run_effect(e, type, ms, rule, nullptr);
  click_cuts = was;
  return 0;
}

// ---------------------------------------------------------------- plug-in procedures

// procnum = ZPDDLL(dllname, funcname)
int zpd_dll(lua_State* L) {
  if (!is_string(L, 1) || !is_string(L, 2)) raise(L, "ZPDDLLの引数が間違っています。procnum=ZPDDLL(dllname,funcname)");
  Engine& e = engine_of(L);
  // Tested before the lookup, so a full table is reported even for a procedure that does not
  // exist. Registering the same pair twice takes two places.
  if (e.direct.procedures.size() >= static_cast<std::size_t>(kMaxProcedures))
    raise(L, format("ZPDDLLの登録数が上限%dを超えました。", kMaxProcedures));
  const std::string dll = text(L, 1), name = text(L, 2);
  void* proc = plugin::find_procedure(e, dll, name.c_str());
  // Second try, with the name taken relative to the dll folder.
  if (!proc) proc = plugin::find_procedure(e, "dll\\" + dll, name.c_str());
  if (!proc) raise(L, format("ZPDDLLに指定されたDLL関数(%s/%s)が見つかりません。", dll.c_str(), name.c_str()));
  e.direct.procedures.push_back(proc);
  // The number is the index of the entry just added, so the first registration gives 0. Entries
  // are only appended here, which keeps numbers given out earlier valid.
  lua_pushinteger(L, static_cast<lua_Integer>(e.direct.procedures.size() - 1));
  return 1;
}

// ZPDCall(texnum, filename, procnum, param)
int zpd_call(lua_State* L) {
  if (!numbers(L, 1, 1) || !is_string(L, 2) || !numbers(L, 3, 1) || !(absent(L, 4) || is_string(L, 4)))
    raise(L, "ZPDCallの引数が間違っています。ZPDCall(texnum,filename,procnum(,param))\n"
             "filenameは\"*幅,高さ(,r,g,b,α)\"で塗りつぶしも可能");
  Engine& e = engine_of(L);
  const int n = integer(L, 1), proc_number = integer(L, 3);
  // Checked before anything is loaded, so a wrong procedure number leaves the texture slot as it
  // was.
  if (proc_number < 0 || static_cast<std::size_t>(proc_number) >= e.direct.procedures.size())
    raise(L, format("ZPDDLLで登録されていない番号%dでZPDCALLを呼び出しました。", proc_number));
  const std::string name = text(L, 2);
  // An empty file name means working on what the slot already holds, so only then must it be
  // loaded; otherwise the next line fills it.
  Texture& t = texture(L, n, name.empty());
  if (!name.empty()) load_into(L, t, name);
  // A PNG that could not be decoded leaves the slot empty; the procedure is then not called and
  // the script gets no error.
  if (!t.loaded()) return 0;
  const std::string param = absent(L, 4) ? std::string() : text(L, 4);
  auto proc = reinterpret_cast<ZprTextureProc>(e.direct.procedures[static_cast<std::size_t>(proc_number)]);
  // The procedure works directly on the slot's pixels, so its changes are the result. An omitted
  // param arrives as a null pointer, an empty one as an empty string.
  proc(t.pixels.data(), t.width, t.height, absent(L, 4) ? nullptr : param.c_str());
  // Comes after the procedure has returned, so that nothing is thrown across the plug-in's own
  // frames.
  plugin::rethrow_pending(e);
  return 0;
}

// ZPDGetSprite(spnum, texnum, tag)
int zpd_get_sprite(lua_State* L) {
  if (!numbers(L, 1, 2) || !(absent(L, 3) || is_string(L, 3)))
    raise(L, "ZPDGetSpriteの引数が間違っています。ZPDGetSprite(spnum,texnum(,tag))\ntagは省略すると空文字列になる。");
  Engine& e = engine_of(L);
  const Texture& t = texture(L, integer(L, 2), true);
  graphics::Sprite* s = graphics::sprite(e, integer(L, 1));
  if (!s) return 0;  // a number outside the sprite table
  // Done before the move, while the sprite still has its old position.
  if (s->image.has_bitmap() && s->visible) graphics::mark_sprite_dirty(e, *s);
  // Places the sprite just past the bottom right corner, so it is marked visible without covering
  // the screen.
  s->x = e.shell.screen_width;
  s->y = e.shell.screen_height;
  s->visible = 1;
  // Only the texture's size is used, not its pixels. The width is doubled to leave room for a mask
  // beside the colour, as in load_png: a 100 by 50 texture adds ">200,50,#000000" to the tag.
  const std::string tag = (absent(L, 3) ? std::string() : text(L, 3)) + ">" + std::to_string(2 * t.width) + "," +
                          std::to_string(t.height) + ",#000000";
  if (s->image.cell_count < 1) s->image.cell_count = 1;
  s->tag = tag;
  graphics::load_image(e, s->image, tag);
  return 0;
}

// ZPDDirectX()
int zpd_directx(lua_State* L) {
  Engine& e = engine_of(L);
  if (!e.files.exists("zpdx.dll") && !e.files.exists("dll\\zpdx.dll"))
    core::report_error(e, "エラー", "zpdx.dllがありません。");
  // The accelerated library is a Windows one: drawing stays in software.
  std::fprintf(stderr, "zephel: ZPDDirectX: zpdx.dll is a Windows library; textures are drawn in software\n");
  e.direct.accelerated = false;
  return 0;
}

// A missing file or a script error met inside a function is the engine's
// stop; it must not unwind through Lua's frames, so the host holds it.
template <lua_CFunction F>
int guarded(lua_State* L) {
  int stopped = 0;
  try {
    return F(L);
  } catch (const core::EngineStop& stop) {
    // Only the status is carried out of the handler, so the exception is already destroyed when
    // hold_engine_stop is called. Lua errors are not of this type and are not caught here.
    stopped = stop.exit_status;
  }
  return lua::hold_engine_stop(engine_of(L), L, stopped);
}

struct Entry {
  const char* name;
  lua_CFunction function;
};

// A new function must be listed here inside guarded; listed bare, an engine stop would unwind
// through Lua's frames. The Add and Fixed variants are separate instances of one template.
const Entry kFunctions[] = {
    {"ZPDLoad", guarded<zpd_load>},           {"ZPDDelete", guarded<zpd_delete>},
    {"ZPDGetSize", guarded<zpd_get_size>},    {"ZPDGetScreen", guarded<zpd_get_screen>},
    {"ZPDClear", guarded<zpd_clear>},         {"ZPDFill", guarded<zpd_fill>},
    {"ZPDBlt", guarded<zpd_blt>},             {"ZPDSp", guarded<zpd_sp<false>>},
    {"ZPDSpAdd", guarded<zpd_sp<true>>},      {"ZPDSp2", guarded<zpd_sp2<false>>},
    {"ZPDSp2Add", guarded<zpd_sp2<true>>},    {"ZPDSp3", guarded<zpd_sp3<false>>},
    {"ZPDSp3Add", guarded<zpd_sp3<true>>},    {"ZPDPresent", guarded<zpd_present>},
    {"ZPDPresentRect", guarded<zpd_present_rect>}, {"ZPDCopyToBg", guarded<zpd_copy_to_bg>},
    {"ZPDOffMode", guarded<zpd_off_mode>},    {"ZPDTransition", guarded<zpd_transition<false>>},
    {"ZPDTransitionF", guarded<zpd_transition<true>>}, {"ZPDDLL", guarded<zpd_dll>},
    {"ZPDCall", guarded<zpd_call>},           {"ZPDGetSprite", guarded<zpd_get_sprite>},
    {"ZPDDirectX", guarded<zpd_directx>},
};

}  // namespace

// Each closure keeps a plain pointer to the engine, so the engine must outlive the Lua state. Both
// pushed values are consumed in every round, which leaves the Lua stack as it was.
void open_lua_library(Engine& e, lua_State* L) {
  for (const Entry& f : kFunctions) {
    lua_pushlightuserdata(L, &e);
    lua_pushcclosure(L, f.function, 1);
    lua_setglobal(L, f.name);
  }
}

}  // namespace zephel::direct
