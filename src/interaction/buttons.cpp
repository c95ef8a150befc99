// The button table and the sprite button set: how buttons are made,
// replaced and removed. The waits over them are in buttons_wait.cpp and
// buttons_sprite.cpp.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/engine.h"
#include "core/error.h"
#include "interaction/buttons_internal.h"

namespace zephel::interaction {

namespace {

constexpr int kMaxSprite = 999;

void check_room(Engine& e) {
  if (static_cast<int>(e.input.buttons.table.size()) >= kMaxButtons)
    core::report_error(e, "エラー",
                       "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？");
}

// The last column or row of an area; held to the integer range, so an area
// at its ends does not wrap round to cover the screen.
int last_of(int from, int size) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{from} + size - 1, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

void append(Engine& e, Button b) {
  check_room(e);
  b.right = last_of(b.x, b.width);
  b.bottom = last_of(b.y, b.height);
  e.input.buttons.table.push_back(std::move(b));
}

// A sprite-based button takes the sprite's rectangle as it is now; false
// (nothing made) for a number outside the sprite table or a sprite
// without a picture.
bool sprite_button(Engine& e, int sprite, int number, ButtonKind kind, Button& out,
                   SpriteInfo& info) {
  if (sprite < 0 || sprite > kMaxSprite) return false;
  if (!sprite_info(e, sprite, info) || !info.has_image) return false;
  out.number = number;
  out.kind = kind;
  out.sprite = sprite;
  out.x = info.x;
  out.y = info.y;
  out.width = info.cell_width;
  out.height = info.height;
  return true;
}

}  // namespace

void buttons_define(Engine& e, const std::string* file) {
  ButtonState& b = e.input.buttons;
  ButtonSettings kept = b.settings;
  b.settings = ButtonSettings{};
  // The Escape position and the voice flag outlive btndef.
  b.settings.esc_x = kept.esc_x;
  b.settings.esc_y = kept.esc_y;
  b.settings.timeout_voice = kept.timeout_voice;
  b.text_buttons_on = true;
  b.table.clear();
  if (!file) return;  // `btndef clear` keeps the picture
  b.image_file = *file;
  if (file->empty()) {
    graphics::reset_image(b.image);
    return;
  }
  load_button_image(e, *file, b.image);
}

void release_buttons(Engine& e) {
  ButtonState& b = e.input.buttons;
  b.table.clear();
  graphics::reset_image(b.image);
  b.image_file.clear();
}

void add_image_button(Engine& e, int number, int x, int y, int w, int h, int sx, int sy) {
  Button b;
  b.number = number;
  b.kind = ButtonKind::Image;
  b.x = x;
  b.y = y;
  b.width = w;
  b.height = h;
  b.src_x = sx;
  b.src_y = sy;
  append(e, std::move(b));
}

void add_sprite_button(Engine& e, int sprite, int number, SpriteButtonRule rule) {
  Button b;
  SpriteInfo info;
  if (!sprite_button(e, sprite, number, ButtonKind::Sprite, b, info)) return;
  if (rule == SpriteButtonRule::NotOneCell && info.cells == 1) return;
  if (rule == SpriteButtonRule::Replace) {
    auto& table = e.input.buttons.table;
    auto it = std::find_if(table.begin(), table.end(),
                           [number](const Button& x) { return x.number == number; });
    if (it != table.end()) {
      b.right = b.x + b.width - 1;
      b.bottom = b.y + b.height - 1;
      *it = std::move(b);
      return;
    }
  }
  append(e, std::move(b));
}

void add_ext_button(Engine& e, int sprite, int number, std::string ext, bool need_cells) {
  Button b;
  SpriteInfo info;
  if (!sprite_button(e, sprite, number, ButtonKind::ExtSprite, b, info)) return;
  if (need_cells && info.cells < 2) return;
  b.ext = std::move(ext);
  append(e, std::move(b));
}

void add_choice_button(Engine& e, int choice, int number, int x, int y) {
  const auto& texts = e.input.choice.custom_texts;
  std::size_t len =
      choice >= 0 && choice < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(choice)].size() : 0;
  TextGeometry g = text_geometry(e);
  Button b;
  b.number = number;
  b.kind = ButtonKind::Choice;
  b.choice = choice;
  b.x = x;
  b.y = y;
  auto n = static_cast<int>(len);
  b.width = g.vertical ? g.pitch_x : n * g.pitch_x / 2;
  b.height = g.vertical ? n * g.pitch_y / 2 : g.pitch_y;
  append(e, std::move(b));
}

void delete_buttons(Engine& e, int number) {
  // Out of reach on every screen up to 999 pixels wide.
  for (Button& b : e.input.buttons.table)
    if (b.number == number) b.x = 999;
}

void cancel_buttons(Engine& e, int n) {
  auto& table = e.input.buttons.table;
  if (n <= 0) return;  // a negative count would make up buttons that were never defined
  table.resize(table.size() - std::min(table.size(), static_cast<std::size_t>(n)));
}

void set_text_button_ext(Engine& e, int number, const std::string& ext) {
  std::vector<TextButton>* tb = text_buttons(e);
  if (!tb) return;
  for (TextButton& t : *tb)
    if (t.number == number) t.ext = ext;
}

// ---------------------------------------------------------------- sprite button set

void sprite_set_clear(Engine& e) { e.input.sprite_buttons = SpriteButtonSet{}; }

void sprite_set_add(Engine& e, int sprite, const std::string* strings) {
  if (sprite < 0 || sprite > kMaxSprite) return;
  SpriteInfo info;
  if (!sprite_info(e, sprite, info) || !info.has_image) return;
  SpriteButtonSet& set = e.input.sprite_buttons;
  if (static_cast<int>(set.entries.size()) >= kMaxSpriteButtons)
    core::report_error(e, "エラー", "ボタンが多すぎます。");
  SpriteButtonEntry entry;
  entry.sprite = sprite;
  if (strings) {
    entry.normal = strings[0];
    entry.hovered = strings[1];
    entry.clicked = strings[2];
  } else {
    std::string n = std::to_string(sprite);
    entry.normal = "P" + n + ",0";
    entry.hovered = "P" + n + ",1";
    if (info.cells > 2) entry.clicked = "P" + n + ",2";
  }
  set.entries.push_back(std::move(entry));
}

}  // namespace zephel::interaction
