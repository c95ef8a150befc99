// Lua functions over the sprite tables: plain sprites 0..999 and
// rotatable sprites 0..255, marked dirty as the sprite commands mark them.
#include <algorithm>

#include "core/engine.h"
#include "lua/host_internal.h"

namespace zephel::lua {

namespace {

using graphics::RotatedSprite;
using graphics::Sprite;

// A number outside the table is refused (the tables have no room for it).
Sprite& plain_at(Engine& e, lua_State* L, const char* function) {
  std::int32_t n = int_at(L, 1);
  Sprite* s = graphics::sprite(e, n);
  if (!s) raise(L, std::string(function) + "のスプライト番号が範囲外です。" + std::to_string(n));
  return *s;
}

RotatedSprite& rotated_at(Engine& e, lua_State* L, const char* function) {
  std::int32_t n = int_at(L, 1);
  RotatedSprite* s = graphics::rotated_sprite(e, n);
  if (!s) raise(L, std::string(function) + "のスプライト番号が範囲外です。" + std::to_string(n));
  return *s;
}

// Tags are file names and image tags; a longer one is no picture.
constexpr std::size_t kMaxTag = 255;

std::string tag_at(lua_State* L, int at, const char* function) {
  std::string tag = string_at(L, at);
  if (tag.size() > kMaxTag) raise(L, std::string(function) + "のファイル名が長すぎます。");
  return tag;
}

int opacity_value(std::int32_t v) { return std::clamp(v, 0, 255); }
int shown_opacity(const graphics::ImageSlot& im) { return im.opacity == -1 ? 255 : im.opacity; }

void mark_if_shown(Engine& e, const Sprite& s) {
  if (!s.tag.empty() && s.visible) graphics::mark_sprite_dirty(e, s);
}
void mark_if_shown(Engine& e, const RotatedSprite& s) {
  if (!s.tag.empty() && s.visible) graphics::mark_rotated_dirty(e, s);
}

// Into 0..359 whatever the turn.
int normal_rotation(std::int32_t r) {
  int m = r % 360;
  return m < 0 ? m + 360 : m;
}

// ---------------------------------------------------------------- plain sprites

// ZPSpLoad(n, file): loaded, shown, just right of the screen
int sp_load(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPSpLoadの引数が間違っています。ZPSpLoad(num,filename)";
  need_number(L, 1, kUsage);
  need_string(L, 2, kUsage);
  Sprite& s = plain_at(e, L, "ZPSpLoad");
  std::string tag = tag_at(L, 2, "ZPSpLoad");
  clear(L);
  mark_if_shown(e, s);
  s.tag = tag;
  graphics::load_image(e, s.image, tag);
  s.x = e.shell.screen_width + 1;
  s.y = 0;
  s.visible = 1;
  s.image.opacity = 255;
  return 0;
}

// ZPSpMove(n, x, y, opacity)
int sp_move(Engine& e, lua_State* L) {
  for (int i = 1; i <= 4; ++i) need_number(L, i, "ZPSpMoveの引数が間違っています。ZPSpMove(num,lx,ly,alpha)");
  Sprite& s = plain_at(e, L, "ZPSpMove");
  std::int32_t x = int_at(L, 2), y = int_at(L, 3), opacity = int_at(L, 4);
  clear(L);
  if (s.visible) graphics::mark_sprite_dirty(e, s);
  s.image.opacity = opacity_value(opacity);
  s.y = y;
  s.x = x;
  if (s.visible) graphics::mark_sprite_dirty(e, s);
  return 0;
}

// ZPSpClear(n): the picture goes; the visible flag stays
int sp_clear(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSpClearの引数が間違っています。ZPSpClear(num)");
  Sprite& s = plain_at(e, L, "ZPSpClear");
  clear(L);
  mark_if_shown(e, s);
  graphics::reset_image(s.image);
  s.tag.clear();
  return 0;
}

// ZPSpVisible(n, shown) and ZPSp2Visible(n, shown): the same for both tables
template <typename SpriteT, SpriteT& (*At)(Engine&, lua_State*, const char*)>
int set_visible(Engine& e, lua_State* L, const char* function, const char* usage) {
  need_number(L, 1, usage);
  need_boolean(L, 2, usage);
  SpriteT& s = At(e, L, function);
  bool shown = lua_toboolean(L, 2) != 0;
  clear(L);
  mark_if_shown(e, s);
  s.visible = shown ? 1 : 0;
  mark_if_shown(e, s);
  return 0;
}

int sp_visible(Engine& e, lua_State* L) {
  return set_visible<Sprite, plain_at>(e, L, "ZPSpVisible",
                                       "ZPSpVisibleの引数が間違っています。ZPSpVisible(num,isvisible)");
}

// ZPSpCell(n, cell)
int sp_cell(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPSpCellの引数が間違っています。ZPSpCell(num,cell)";
  need_number(L, 1, kUsage);
  need_number(L, 2, kUsage);
  Sprite& s = plain_at(e, L, "ZPSpCell");
  std::int32_t cell = int_at(L, 2);
  clear(L);
  if (s.tag.empty()) return 0;
  s.image.current_cell = std::clamp(cell, 0, std::max(s.image.cell_count - 1, 0));
  if (s.visible) graphics::mark_sprite_dirty(e, s);
  return 0;
}

// ZPSpGetInfo(n) -> cell width, height, cell count
int sp_get_info(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSpGetInfoの引数が間違っています。ZPSpGetInfo(num)");
  Sprite& s = plain_at(e, L, "ZPSpGetInfo");
  if (s.tag.empty()) raise(L, "ZPSpGetInfoがロードされていないスプライトの情報を得ようとしました。");
  clear(L);
  lua_pushinteger(L, graphics::cell_width(s.image));
  lua_pushinteger(L, s.image.surface.height);
  lua_pushinteger(L, s.image.cell_count);
  return 3;
}

// ZPSpGetPos(n) -> x, y, opacity
int sp_get_pos(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSpGetPosの引数が間違っています。ZPSpGetPos(num)");
  Sprite& s = plain_at(e, L, "ZPSpGetPos");
  if (s.tag.empty()) raise(L, "ZPSpGetPosがロードされていないスプライトの情報を得ようとしました。");
  clear(L);
  lua_pushinteger(L, s.x);
  lua_pushinteger(L, s.y);
  lua_pushinteger(L, shown_opacity(s.image));
  return 3;
}

// ---------------------------------------------------------------- rotatable sprites

// ZPSp2Load(n, file): loaded and shown with both scales 0 (covers nothing)
int sp2_load(Engine& e, lua_State* L) {
  constexpr const char* kUsage = "ZPSp2Loadの引数が間違っています。ZPSp2Load(num,filename)";
  need_number(L, 1, kUsage);
  need_string(L, 2, kUsage);
  RotatedSprite& s = rotated_at(e, L, "ZPSp2Load");
  std::string tag = tag_at(L, 2, "ZPSp2Load");
  clear(L);
  mark_if_shown(e, s);
  s.tag = tag;
  graphics::load_image(e, s.image, tag);
  s.image.opacity = 255;
  s.visible = 1;
  s.x = e.shell.screen_width;
  s.y = 0;
  s.xscale = s.yscale = s.rotation = s.blend = 0;
  return 0;
}

// ZPSp2Move(n, cx, cy, x scale, y scale, rotation, opacity, blend)
int sp2_move(Engine& e, lua_State* L) {
  for (int i = 1; i <= 8; ++i)
    need_number(L, i,
                "ZPSp2Moveの引数が間違っています。ZPSp2Move(num,cx,cy,xs,ys,rot,alpha,ope)\n"
                "ope:0普通1加算2減算");
  RotatedSprite& s = rotated_at(e, L, "ZPSp2Move");
  std::int32_t v[8];
  for (int i = 1; i < 8; ++i) v[i] = int_at(L, i + 1);
  clear(L);
  mark_if_shown(e, s);
  s.x = v[1];
  s.y = v[2];
  s.xscale = v[3];
  s.yscale = v[4];
  s.rotation = normal_rotation(v[5]);
  s.image.opacity = opacity_value(v[6]);
  // Only the three blends the compositor knows; another draws normally.
  s.blend = v[7] >= 0 && v[7] <= 2 ? v[7] : 0;
  mark_if_shown(e, s);
  return 0;
}

// ZPSp2Clear(n): only a shown sprite is cleared
int sp2_clear(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSp2Clearの引数が間違っています。ZPSp2Clear(num)");
  RotatedSprite& s = rotated_at(e, L, "ZPSp2Clear");
  clear(L);
  if (s.tag.empty() || !s.visible) return 0;
  graphics::mark_rotated_dirty(e, s);
  s.tag.clear();
  graphics::reset_image(s.image);
  return 0;
}

int sp2_visible(Engine& e, lua_State* L) {
  return set_visible<RotatedSprite, rotated_at>(e, L, "ZPSp2Visible",
                                                "ZPSp2Visibleの引数が間違っています。ZPSp2Visible(num,isvisible)");
}

// ZPSp2GetInfo(n) -> cell width, height
int sp2_get_info(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSp2GetInfoの引数が間違っています。ZPSp2GetInfo(num)");
  RotatedSprite& s = rotated_at(e, L, "ZPSp2GetInfo");
  if (s.tag.empty()) raise(L, "ZPSp2GetInfoがロードされていないスプライトの情報を得ようとしました。");
  clear(L);
  lua_pushinteger(L, graphics::cell_width(s.image));
  lua_pushinteger(L, s.image.surface.height);
  return 2;
}

// ZPSp2GetPos(n) -> cx, cy, x scale, y scale, rotation, opacity, blend
int sp2_get_pos(Engine& e, lua_State* L) {
  need_number(L, 1, "ZPSp2GetPosの引数が間違っています。ZPSp2GetPos(num)");
  RotatedSprite& s = rotated_at(e, L, "ZPSp2GetPos");
  if (s.tag.empty()) raise(L, "ZPSp2GetPosがロードされていないスプライトの情報を得ようとしました。");
  clear(L);
  for (int v : {s.x, s.y, s.xscale, s.yscale, s.rotation, shown_opacity(s.image), s.blend})
    lua_pushinteger(L, v);
  return 7;
}

constexpr LibEntry kFunctions[] = {
    {"ZPSpLoad", entry<sp_load>},         {"ZPSpMove", entry<sp_move>},
    {"ZPSpClear", entry<sp_clear>},       {"ZPSpVisible", entry<sp_visible>},
    {"ZPSp2Load", entry<sp2_load>},       {"ZPSp2Move", entry<sp2_move>},
    {"ZPSp2Clear", entry<sp2_clear>},     {"ZPSp2Visible", entry<sp2_visible>},
    {"ZPSpGetInfo", entry<sp_get_info>},  {"ZPSp2GetInfo", entry<sp2_get_info>},
    {"ZPSpGetPos", entry<sp_get_pos>},    {"ZPSp2GetPos", entry<sp2_get_pos>},
    {"ZPSpCell", entry<sp_cell>},
};

}  // namespace

std::span<const LibEntry> sprite_functions() { return kFunctions; }

}  // namespace zephel::lua
