// Picture tools and the screenshot slot. Every file they write is a BMP that
// goes through the confined data-file layer: inside the game folder (or the
// save directory), replaced whole through a temporary file.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "graphics/decode/decode.h"
#include "graphics/screen.h"
#include "platform/files.h"
#include "values/data_files.h"

namespace zephel {

namespace {

using graphics::DibSurface;
using graphics::ImageSlot;

// Picture sizes the tools are asked to make: a zero, negative or huge size
// would make no picture (or divide by zero), so it is refused out loud.
void check_size(Engine& e, int w, int h) {
  if (w <= 0 || h <= 0 || !graphics::surface_size_ok(w, h))
    core::report_error(e, "エラー", "画像のサイズが不正です。");
}

// The pixel at (x, y) as 0xRRGGBB, through the colour table when there is one.
std::uint32_t pixel(const DibSurface& s, int x, int y) {
  const std::uint8_t* row = s.row(y);
  if (s.bit_count == 8) {
    const std::uint8_t* c = s.palette.data() + 4 * row[x];
    return (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
  }
  const std::uint8_t* p = row + 3 * x;
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

void put(DibSurface& s, int x, int y, std::uint32_t rgb) {
  std::uint8_t* p = s.row(y) + 3 * x;
  p[0] = static_cast<std::uint8_t>(rgb);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb >> 16);
}

// A 24-bit copy of (sx, sy, w, h) of `src`, clipped: outside it stays black.
DibSurface crop24(const DibSurface& src, int sx, int sy, int w, int h) {
  DibSurface out;
  out.create(w, h, 24);
  for (int y = 0; y < h; ++y) {
    if (sy + y < 0 || sy + y >= src.height) continue;
    for (int x = 0; x < w; ++x)
      if (sx + x >= 0 && sx + x < src.width) put(out, x, y, pixel(src, sx + x, sy + y));
  }
  return out;
}

// A BMP through the confined read layer; empty when missing or unreadable.
DibSurface read_bmp(Engine& e, std::string_view command, const std::string& name) {
  DibSurface s;
  if (auto bytes = values::read_data_file(e, command, name)) graphics::decode::decode_bmp(*bytes, s);
  return s;
}

void write_bmp(Engine& e, std::string_view command, const std::string& name, const DibSurface& s) {
  if (s.valid()) values::write_data_file(e, command, name, graphics::decode::encode_bmp(s));
}

// Averaging (half-tone) scaling: each destination pixel is the mean of the
// source box it covers; a box is at least one pixel when enlarging.
void scale_average(const DibSurface& src, DibSurface& dst) {
  for (int y = 0; y < dst.height; ++y) {
    const int y0 = static_cast<int>(std::int64_t{y} * src.height / dst.height);
    const int y1 = std::max(y0 + 1, static_cast<int>(std::int64_t{y + 1} * src.height / dst.height));
    for (int x = 0; x < dst.width; ++x) {
      const int x0 = static_cast<int>(std::int64_t{x} * src.width / dst.width);
      const int x1 = std::max(x0 + 1, static_cast<int>(std::int64_t{x + 1} * src.width / dst.width));
      std::uint64_t r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint32_t c = pixel(src, sx, sy);
          r += c >> 16, g += (c >> 8) & 255, b += c & 255;
        }
      const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
      put(dst, x, y, static_cast<std::uint32_t>(((r / n) << 16) | ((g / n) << 8) | (b / n)));
    }
  }
}

// The bw2a family: colour (the picture on black) left, mask right.
void black_white_to_alpha(Engine& e, std::string_view command, const DibSurface& black, const DibSurface* white,
                          bool trim, const std::string& out_name) {
  if (!black.valid()) return;
  if (white && (!white->valid() || white->width != black.width || white->height != black.height)) return;
  const int w = black.width, h = black.height;
  DibSurface mask;
  mask.create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t b = pixel(black, x, y), c = white ? pixel(*white, x, y) : 0xFFFFFFu;
      int m = 0;
      if (b != c) {
        const int sum = static_cast<int>(c & 255) - static_cast<int>(b & 255) +
                        static_cast<int>((c >> 8) & 255) - static_cast<int>((b >> 8) & 255) +
                        static_cast<int>(c >> 16) - static_cast<int>(b >> 16);
        // A white picture darker than the black one is no sound input:
        // its mask stays within a byte.
        m = std::clamp(sum / 3, 0, 255);
      }
      put(mask, x, y, static_cast<std::uint32_t>(m) * 0x010101u);
    }
  int left = 0, right = w, top = 0;
  if (trim) {
    auto clear_column = [&](int x) {
      for (int y = 0; y < h; ++y)
        if (mask.row(y)[3 * x] != 255) return false;
      return true;
    };
    while (right - left > 2 && clear_column(left) && clear_column(right - 1)) ++left, --right;
    auto clear_row = [&](int y) {
      for (int x = left; x < right; ++x)
        if (mask.row(y)[3 * x] != 255) return false;
      return true;
    };
    while (top < h - 1 && clear_row(top)) ++top;
  }
  const int ow = right - left, oh = h - top;
  DibSurface out;
  out.create(2 * ow, oh, 24);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      put(out, x, y, pixel(black, left + x, top + y));
      put(out, ow + x, y, pixel(mask, left + x, top + y));
    }
  // The folder "out" is made when missing (in the save directory the layer
  // makes it itself).
  if (!values::data_file_path(e, command, "out\\" + out_name))
    if (auto dir = e.files.path_for_writing("out"); dir && !platform::is_directory(*dir)) {
      platform::make_directories(*dir);
      e.files.invalidate();
    }
  write_bmp(e, command, "out\\" + out_name, out);
}

}  // namespace

// getscreenshot width, height
void cmd_getscreenshot(Engine& e) {
  const int w = core::read_int_arg(e);
  core::expect_comma(e);
  const int h = core::read_int_arg(e);
  check_size(e, w, h);
  ImageSlot& shot = e.graphics.screenshot;
  graphics::reset_image(shot);
  graphics::create_blank_image(shot, w, h);
  const DibSurface& display = e.graphics.display;
  if (display.valid()) scale_average(display, shot.surface);
}

// savescreenshot "file.bmp"
void cmd_savescreenshot(Engine& e) {
  const std::string name = core::read_string_arg(e);
  write_bmp(e, "savescreenshot", name, e.graphics.screenshot.surface);
  graphics::reset_image(e.graphics.screenshot);
}

// savescreenshot2 "file.bmp"
void cmd_savescreenshot2(Engine& e) {
  const std::string name = core::read_string_arg(e);
  write_bmp(e, "savescreenshot2", name, e.graphics.screenshot.surface);
}

// deletescreenshot
void cmd_deletescreenshot(Engine& e) { graphics::reset_image(e.graphics.screenshot); }

// bmpcut "tag", columns, rows
void cmd_bmpcut(Engine& e) {
  const std::string tag = core::read_string_arg(e);
  core::expect_comma(e);
  const int columns = core::read_int_arg(e);
  core::expect_comma(e);
  const int rows = core::read_int_arg(e);
  ImageSlot slot;
  graphics::load_image(e, slot, tag);
  if (!slot.has_bitmap()) return;
  if (columns <= 0 || rows <= 0) core::report_error(e, "エラー", "画像のサイズが不正です。");
  const int tw = graphics::cell_width(slot) / columns, th = slot.surface.height / rows;
  check_size(e, tw, th);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r)
      write_bmp(e, "bmpcut", "_" + tag + std::to_string(c) + std::to_string(r) + ".bmp",
                crop24(slot.surface, c * tw, r * th, tw, th));
}

// chainbmp "file.bmp"
void cmd_chainbmp(Engine& e) {
  const std::string name = core::read_string_arg(e);
  const DibSurface pic = read_bmp(e, "chainbmp", name);
  if (!pic.valid()) return;
  const DibSurface old = read_bmp(e, "chainbmp", "out.bmp");
  if (!old.valid()) {
    write_bmp(e, "chainbmp", "out.bmp", crop24(pic, 0, 0, pic.width, pic.height));
    return;
  }
  check_size(e, old.width + pic.width, pic.height);
  DibSurface out = crop24(old, 0, 0, old.width + pic.width, pic.height);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) put(out, old.width + x, y, pixel(pic, x, y));
  write_bmp(e, "chainbmp", "out.bmp", out);
}

// bw2a "name"  (name_b.bmp on black, name_w.bmp on white)
void cmd_bw2a(Engine& e) {
  const std::string name = core::read_string_arg(e);
  const DibSurface black = read_bmp(e, "bw2a", name + "_b.bmp");
  const DibSurface white = read_bmp(e, "bw2a", name + "_w.bmp");
  black_white_to_alpha(e, "bw2a", black, &white, true, name + ".bmp");
}

// bw2a2 "name"  (name_b.bmp; pure white stands in for the white picture)
void cmd_bw2a2(Engine& e) {
  const std::string name = core::read_string_arg(e);
  const DibSurface black = read_bmp(e, "bw2a2", name + "_b.bmp");
  black_white_to_alpha(e, "bw2a2", black, nullptr, true, name + ".bmp");
}

// bw2a3 "file.bmp"  (b\file.bmp and w\file.bmp)
void cmd_bw2a3(Engine& e) {
  const std::string name = core::read_string_arg(e);
  const DibSurface black = read_bmp(e, "bw2a3", "b\\" + name);
  const DibSurface white = read_bmp(e, "bw2a3", "w\\" + name);
  black_white_to_alpha(e, "bw2a3", black, &white, false, name);
}

// convgif "file.gif"  (JPEG too: the picture decoder reads both)
void cmd_convgif(Engine& e) {
  const std::string name = core::read_string_arg(e);
  auto bytes = values::read_data_file(e, "convgif", name);
  if (!bytes) return;
  DibSurface pic;
  if (!graphics::decode::decode_picture(*bytes, pic))
    core::report_error(e, "エラー", "JPEGがロード出来ません。OLEが使えません");
  ImageSlot& bg = e.graphics.screen.background;
  if (bg.has_bitmap() && bg.surface.bit_count == 24)
    graphics::copy_to_image(bg, 0, 0, pic.width, pic.height, pic, 0, 0);
}

// grptest "tag"
void cmd_grptest(Engine& e) {
  const std::string tag = core::read_string_arg(e);
  ImageSlot slot;
  graphics::load_image(e, slot, tag);
  // The statistics cover 640 x 480; beyond a smaller picture the pixels
  // count as black.
  constexpr int kW = 640, kH = 480;
  const DibSurface area = slot.has_bitmap() ? crop24(slot.surface, 0, 0, kW, kH) : DibSurface{};
  if (area.valid()) {
    graphics::copy_to_window(e, area, {0, 0, kW - 1, kH - 1});
    graphics::update_window(e);
  }
  std::map<int, int> counts;
  for (int channel = 0; channel < 3 && area.valid(); ++channel)
    for (int y = 0; y < kH; ++y) {
      int before = 0;
      for (int x = 0; x < kW; ++x) {
        const int v = area.row(y)[3 * x + channel];
        ++counts[v - before];
        before = v;
      }
    }
  std::string text = "\"" + tag + "\" 解析結果\r\n";
  for (const auto& [difference, count] : counts)
    text += std::to_string(difference) + " = " + std::to_string(count) + "\r\n";
  values::write_data_file(e, "grptest", "out.txt", text);
}

// panoramatest
void cmd_panoramatest(Engine& e) {
  graphics::refresh_screen(e, nullptr);
  DibSurface& comp = e.graphics.screen.composition;
  const int w = comp.width, h = comp.height;
  std::vector<std::uint32_t> column(static_cast<std::size_t>(std::max(h, 0)));
  for (int x = 0; x < w; ++x) {
    const int d = x - w / 2;
    const int k = std::abs(static_cast<int>((1 - std::cos(d * 3.14 / w)) * w * 0.041666666666666664));
    const int n = h - 2 * k;
    if (n <= 0) continue;  // nothing left of the column to stretch
    for (int y = 0; y < h; ++y) column[static_cast<std::size_t>(y)] = pixel(comp, x, y);
    // Each row averages the part of the column it covers (one pixel when
    // the column grows, as it always does here).
    for (int y = 0; y < h; ++y) {
      const int y0 = k + static_cast<int>(std::int64_t{y} * n / h);
      const int y1 = std::max(y0 + 1, k + static_cast<int>(std::int64_t{y + 1} * n / h));
      std::uint32_t r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const std::uint32_t c = column[static_cast<std::size_t>(sy)];
        r += c >> 16, g += (c >> 8) & 255, b += c & 255;
      }
      const std::uint32_t count = static_cast<std::uint32_t>(y1 - y0);
      put(comp, x, y, ((r / count) << 16) | ((g / count) << 8) | (b / count));
    }
  }
  if (w > 0 && h > 0) {
    graphics::copy_to_window(e, comp, {0, 0, w - 1, h - 1});
    graphics::update_window(e);
  }
}

}  // namespace zephel
