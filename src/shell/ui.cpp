/*
 * Paints solid shapes, small marks and blended text into a 24-bit surface stored blue, green, red,
 * cutting off whatever falls outside it. Text is rendered once into a cache in the shell state,
 * which measuring and drawing share. An Overlay spans one drawing session: it copies the window
 * buffer when made, begin_frame starts each picture from that copy, show presents it, and the
 * destructor puts the copy back. drop_typed_char works on the message queue instead, for the key
 * that ended such a session.
 */
#include "shell/ui.h"

#include <algorithm>

#include "core/engine.h"

namespace zephel::shell::ui {

namespace {

constexpr std::size_t kTextCacheLimit = 1024;

void put(graphics::DibSurface& s, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  std::uint8_t* p = s.row(y) + x * 3;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

}  // namespace

// The right and bottom edges are outside: with x 10 and w 5, columns 10 to 14 hit and 15 does not.
// So adjoining rectangles never both claim a point.
bool contains(const platform::Rect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// The rectangle is cut to the surface first: x -3 with w 10 paints columns 0 to 6. One that is
// empty or wholly outside leaves the loops nothing to do.
void fill(graphics::DibSurface& s, const platform::Rect& r, Rgb c) {
  int x0 = std::max(0, r.x), x1 = std::min(s.width, r.x + r.w);
  int y0 = std::max(0, r.y), y1 = std::min(s.height, r.y + r.h);
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* p = s.row(y) + x0 * 3;
    for (int x = x0; x < x1; ++x, p += 3) {
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
}

// Both ends are painted, hence the + 1: x0 2 and x1 5 give four pixels.
void hline(graphics::DibSurface& s, int x0, int x1, int y, Rgb c) {
  fill(s, {x0, y, x1 - x0 + 1, 1}, c);
}

void vline(graphics::DibSurface& s, int x, int y0, int y1, Rgb c) {
  fill(s, {x, y0, 1, y1 - y0 + 1}, c);
}

void frame(graphics::DibSurface& s, const platform::Rect& r, Rgb c) {
  // Without this, a rectangle of zero width but some height would still get its two vertical
  // lines.
  if (r.empty()) return;
  hline(s, r.x, r.x + r.w - 1, r.y, c);
  hline(s, r.x, r.x + r.w - 1, r.y + r.h - 1, c);
  vline(s, r.x, r.y, r.y + r.h - 1, c);
  vline(s, r.x + r.w - 1, r.y, r.y + r.h - 1, c);
}

// The reference points into the cache, and a later miss may clear it, so use it before asking for
// another text.
const platform::CoverageBitmap& text_bitmap(Engine& e, std::string_view cp932, int px) {
  auto& cache = e.shell.text_cache;
  // The colon keeps size and text apart: size 1 with "2a" and size 12 with "a" would otherwise
  // share a key.
  std::string key = std::to_string(px) + ':' + std::string(cp932);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // A full cache is emptied whole, before the new entry goes in, so the returned one survives.
  if (cache.size() >= kTextCacheLimit) cache.clear();
  platform::CoverageBitmap bm;
  if (!platform::rasterize_line(e.platform.to_utf8(cp932), px, bm)) {
    // No font installed: keep the layout by a blank of the usual width.
    bm = {};
    // Half the height per byte: four bytes at 12 pixels make 24, whether two double-byte
    // characters or four single-byte ones.
    bm.width = static_cast<int>(cp932.size()) * px / 2;
    bm.height = px;
    bm.baseline = px;
    bm.pixels.assign(static_cast<std::size_t>(bm.width) * bm.height, 0);
  }
  return cache.emplace(std::move(key), std::move(bm)).first->second;
}

int text_width(Engine& e, std::string_view cp932, int px) {
  return cp932.empty() ? 0 : text_bitmap(e, cp932, px).width;
}

void text(Engine& e, graphics::DibSurface& s, int x0, int y0, std::string_view cp932, Rgb c,
          const platform::Rect& clip, int px) {
  if (cp932.empty()) return;
  const platform::CoverageBitmap& bm = text_bitmap(e, cp932, px);
  int cx0 = std::max(clip.x, 0), cy0 = std::max(clip.y, 0);
  int cx1 = std::min(clip.x + clip.w, s.width), cy1 = std::min(clip.y + clip.h, s.height);
  for (int y = 0; y < bm.height; ++y) {
    int sy = y0 + y;
    if (sy < cy0 || sy >= cy1) continue;
    std::uint8_t* row = s.row(sy);
    const std::uint8_t* cov = bm.pixels.data() + static_cast<std::size_t>(y) * bm.width;
    for (int x = 0; x < bm.width; ++x) {
      int sx = x0 + x, a = cov[x];
      if (a == 0 || sx < cx0 || sx >= cx1) continue;
      std::uint8_t* p = row + sx * 3;
      // Coverage weighs the text colour against what is there: black at 128 over white gives 255 *
      // 127 / 255 = 127.
      p[0] = static_cast<std::uint8_t>((p[0] * (255 - a) + c.b * a) / 255);
      p[1] = static_cast<std::uint8_t>((p[1] * (255 - a) + c.g * a) / 255);
      p[2] = static_cast<std::uint8_t>((p[2] * (255 - a) + c.r * a) / 255);
    }
  }
}

void text_in_row(Engine& e, graphics::DibSurface& s, int x, int y, int h, std::string_view cp932,
                 Rgb c, const platform::Rect& clip, int px) {
  if (cp932.empty()) return;
  int th = text_bitmap(e, cp932, px).height;
  // A 12-pixel line in a 20-pixel row starts 4 down. A line taller than its row starts above y,
  // and the clip decides what shows.
  text(e, s, x, y + (h - th) / 2, cp932, c, clip, px);
}

void check_mark(graphics::DibSurface& s, int x, int y, Rgb c) {
  // A tick: down-right from (1,4) to (3,6), then up-right to (7,2); two thick.
  for (int i = 0; i <= 2; ++i) {
    put(s, x + 1 + i, y + 4 + i, c);
    put(s, x + 1 + i, y + 5 + i, c);
  }
  for (int i = 0; i <= 4; ++i) {
    put(s, x + 3 + i, y + 6 - i, c);
    put(s, x + 3 + i, y + 7 - i, c);
  }
}

// Four columns of 7, 5, 3 and 1 pixels, narrowing to the right.
void arrow_right(graphics::DibSurface& s, int x, int y, Rgb c) {
  for (int i = 0; i < 4; ++i) vline(s, x + 3 + i, y + 1 + i, y + 7 - i, c);
}

void arrow_up(graphics::DibSurface& s, int x, int y, Rgb c) {
  for (int i = 0; i < 4; ++i) hline(s, x + 1 + i, x + 7 - i, y + 6 - i, c);
}

void arrow_down(graphics::DibSurface& s, int x, int y, Rgb c) {
  for (int i = 0; i < 4; ++i) hline(s, x + 1 + i, x + 7 - i, y + 3 + i, c);
}

void cross(graphics::DibSurface& s, int x, int y, Rgb c) {
  for (int i = 0; i < 8; ++i) {
    put(s, x + i, y + i, c);
    put(s, x + i + 1, y + i, c);
    put(s, x + 7 - i, y + i, c);
    put(s, x + 8 - i, y + i, c);
  }
}

void drop_typed_char(Engine& e, int vk) {
  int ch = 0;
  switch (vk) {
    case platform::vk::kReturn: ch = '\r'; break;
    case platform::vk::kEscape: ch = 0x1B; break;
    case platform::vk::kBack: ch = 0x08; break;
    case platform::vk::kTab: ch = '\t'; break;
    case platform::vk::kSpace: ch = ' '; break;
    default: return;
  }
  // The queue is drained before anything is posted back; posting inside the loop would feed it its
  // own messages. Order is kept, and only the first match goes, so a second press still counts.
  std::vector<core::Message> keep;
  core::Message m;
  bool dropped = false;
  while (e.messages.take(m)) {
    if (!dropped && m.kind == core::MessageKind::Char && m.key == ch) {
      dropped = true;
      continue;
    }
    keep.push_back(std::move(m));
  }
  for (core::Message& k : keep) e.messages.post(std::move(k));
  // The box closed on the key's press: an Escape still held would reach the
  // wait behind it as a right click (the right-click menu waits so too).
  if (vk == platform::vk::kEscape) interaction::wait_key_release(e, vk);
}

// ---- Overlay

Overlay::Overlay(Engine& e) : e_(e) {
  usable_ = !e.graphics.window_buffer.bits.empty();
  if (usable_) saved_ = e.graphics.window_buffer;
}

Overlay::~Overlay() {
  if (!usable_) return;
  graphics::DibSurface& w = e_.graphics.window_buffer;
  // The screen may have been made again meanwhile (never by the furniture
  // itself); only a buffer of the same shape is put back.
  if (w.width == saved_.width && w.height == saved_.height) w.bits = std::move(saved_.bits);
  e_.graphics.damage = {0, 0, w.width, w.height};
  e_.graphics.damaged = true;
  graphics::present(e_);
}

graphics::DibSurface& Overlay::begin_frame() {
  graphics::DibSurface& w = e_.graphics.window_buffer;
  // A buffer whose size changed since the copy was taken is handed out as it is, without the
  // reset.
  if (usable_ && w.bits.size() == saved_.bits.size())
    std::copy(saved_.bits.begin(), saved_.bits.end(), w.bits.begin());
  return w;
}

void Overlay::show() {
  graphics::DibSurface& w = e_.graphics.window_buffer;
  e_.graphics.damage = {0, 0, w.width, w.height};
  e_.graphics.damaged = true;
  graphics::present(e_);
}

}  // namespace zephel::shell::ui
