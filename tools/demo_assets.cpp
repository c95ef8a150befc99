// demo_assets: makes the demo game's pictures and sounds by code and copies
// its script next to them, so the repository holds no binary assets.
//   demo_assets SCRIPT_DIR OUT_DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "graphics/decode/decode.h"
#include "movie_maker.h"
#include "graphics/surface.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using zephel::graphics::DibSurface;

// Draws the demo's pictures pixel by pixel, synthesises its sounds as WAV bytes, has a short film
// encoded, and writes the results beside copies of the script directory's files. Shapes are
// painted through put, which clips, so they may run over an edge. Each picture function returns a
// finished surface, which main turns into BMP bytes and hands to save. Later shapes cover earlier
// ones, so the order of drawing calls matters. Nothing is random: the pictures and the sounds
// follow from the constants alone.
struct Rgb { int r, g, b; };

// Pixels outside the surface are dropped, so callers need no bounds checks. A pixel is three
// bytes, stored blue, green, red.
void put(DibSurface& s, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  std::uint8_t* p = s.row(y) + x * 3;
  p[0] = static_cast<std::uint8_t>(c.b);
  p[1] = static_cast<std::uint8_t>(c.g);
  p[2] = static_cast<std::uint8_t>(c.r);
}

// Linear blend per channel: t = 0 gives a, t = 1 gives b, and fractions are cut off. Going from 10
// to 60 at t = 0.5 gives 35. t is not clamped, so callers keep it within 0 to 1.
Rgb mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}

// Compares squared distances, so no root is needed. The rim counts as inside: radius 6 spans 13
// pixels.
void disc(DibSurface& s, int cx, int cy, int radius, Rgb c) {
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) put(s, x, y, c);
}

void box(DibSurface& s, int x0, int y0, int w, int h, Rgb c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) put(s, x, y, c);
}

// A sky over rolling hills; `night` darkens it and adds stars.
DibSurface landscape(bool night) {
  DibSurface s;
  s.create(640, 480);
  Rgb top = night ? Rgb{10, 14, 48} : Rgb{70, 130, 220};
  Rgb low = night ? Rgb{60, 40, 90} : Rgb{250, 200, 150};
  // The last row is 479/480 of the way, just short of `low`.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) put(s, x, y, mix(top, low, y / 480.0));
  // The multipliers with modulo scatter the stars the same way on each run: star 4 lands at 692 %
  // 640 = 52, 388 % 300 = 88. Rows stay below 300, where the hills begin at the earliest, so no
  // star is painted over.
  if (night)
    for (int i = 0; i < 120; ++i) put(s, (i * 173) % 640, (i * 97) % 300, {255, 255, 230});
  else
    disc(s, 520, 90, 40, {255, 240, 180});
  for (int x = 0; x < 640; ++x) {
    // The far ridge stays within rows 300 to 360 and the near one within 360 to 400, so the near
    // ridge never rises above the far one.
    int h1 = 330 + static_cast<int>(30 * std::sin(x / 70.0));
    int h2 = 380 + static_cast<int>(20 * std::sin(x / 45.0 + 1.0));
    for (int y = h1; y < 480; ++y) put(s, x, y, night ? Rgb{20, 50, 40} : Rgb{60, 150, 70});
    // Both hills fill down to the bottom row, so the near one must be painted second or the far
    // one would bury it.
    for (int y = h2; y < 480; ++y) put(s, x, y, night ? Rgb{15, 35, 30} : Rgb{40, 120, 50});
  }
  return s;
}

// A standing figure on a magenta ground: the top-left pixel is the key.
DibSurface figure(Rgb dress) {
  DibSurface s;
  s.create(160, 400);
  // No later shape reaches the corner, so pixel 0,0 keeps the magenta.
  box(s, 0, 0, 160, 400, {255, 0, 255});
  disc(s, 80, 80, 45, {250, 220, 190});      // face
  box(s, 38, 30, 84, 22, {90, 50, 30});        // hair
  disc(s, 64, 80, 6, {40, 40, 40});
  disc(s, 96, 80, 6, {40, 40, 40});
  for (int y = 140; y < 400; ++y) {            // dress, widening downwards
    // One pixel wider on each side every four rows, from 26 up to 79 at row 352. The cap keeps the
    // hem in columns 1 to 159 of the 160.
    int half = std::min(79, 26 + (y - 140) / 4);
    for (int x = 80 - half; x <= 80 + half; ++x) put(s, x, y, dress);
  }
  return s;
}

// Four cells of a twinkling star, key colour black.
DibSurface star_cells() {
  DibSurface s;
  s.create(4 * 48, 48);
  for (int cell = 0; cell < 4; ++cell) {
    // The arms reach 8, 12, 16 and 20 pixels from the centre at 24, so they stay inside their own
    // 48-pixel cell.
    int r = 8 + cell * 4;
    for (int i = -r; i <= r; ++i) {
      put(s, cell * 48 + 24 + i, 24, {255, 240, 120});
      put(s, cell * 48 + 24, 24 + i, {255, 240, 120});
    }
    disc(s, cell * 48 + 24, 24, 4 + cell, {255, 255, 200});
  }
  return s;
}

// The click cursor of click waits (a triangle) or page waits (a square), in
// three cells that brighten; the top-left pixel is the key colour.
DibSurface cursor_cells(bool page) {
  DibSurface s;
  s.create(3 * 20, 20);
  box(s, 0, 0, 60, 20, {0, 0, 0});
  for (int cell = 0; cell < 3; ++cell) {
    Rgb c = mix({120, 120, 200}, {255, 255, 255}, cell / 2.0);
    for (int y = 4; y < 16; ++y)
      for (int x = 4; x < 16; ++x) {
        // The triangle points down: each side loses one column every two rows, from 12 columns at
        // y = 4 to columns 9 and 10 at y = 15.
        bool in = page ? true : (x - 4 >= (y - 4) / 2 && 15 - x >= (y - 4) / 2);
        if (in) put(s, cell * 20 + x, y, c);
      }
  }
  return s;
}

// A button in two cells: plain and highlighted.
DibSurface button(Rgb face) {
  DibSurface s;
  s.create(2 * 200, 40);
  box(s, 0, 0, 200, 40, face);
  box(s, 200, 0, 200, 40, mix(face, {255, 255, 255}, 0.5));
  return s;
}

// Low byte first, as WAV wants it. Masking keeps the two's complement bits of negative samples: -2
// becomes FE FF.
void le16(std::string& out, int v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 16-bit mono PCM at 22050 Hz of a list of notes (frequency, seconds).
std::string tune(const std::vector<std::pair<double, double>>& notes, double volume) {
  const int rate = 22050;
  std::string pcm;
  for (auto [freq, seconds] : notes) {
    int n = static_cast<int>(seconds * rate);
    for (int i = 0; i < n; ++i) {
      // Fades each note in and out over 10 ms, about 220 samples, because a wave cut off abruptly
      // clicks. Sample 110 is at about half strength.
      double env = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
      // Frequency 0 is a rest: it still writes its samples, as silence. The volume must not exceed
      // 1, or the scaled value leaves the 16-bit range.
      double v = freq > 0 ? std::sin(2 * M_PI * freq * i / rate) * env * volume : 0.0;
      le16(pcm, static_cast<int>(v * 32767));
    }
  }
  std::string wav = "RIFF";
  // The size of all that follows this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the
  // data chunk's header, then the samples. This is why the samples are built first.
  le32(wav, static_cast<std::uint32_t>(36 + pcm.size()));
  wav += "WAVEfmt ";
  le32(wav, 16);
  le16(wav, 1);
  le16(wav, 1);
  le32(wav, rate);
  // Bytes per second, 22050 * 2 = 44100. It must agree with the two-byte sample frame and the 16
  // bits written next.
  le32(wav, rate * 2);
  le16(wav, 2);
  le16(wav, 16);
  wav += "data";
  le32(wav, static_cast<std::uint32_t>(pcm.size()));
  return wav + pcm;
}

// Two seconds of a sky going from night to sunrise, with a tone.
std::string ending_movie() {
  zephel::movietest::MovieRecipe recipe;
  recipe.width = 320;
  recipe.height = 240;
  recipe.fps = 20;
  recipe.tone_hz = 330;
  for (int i = 0; i < 40; ++i) {
    // Dividing by 39, not 40, lets the last of the 40 frames reach the sunrise colour exactly.
    Rgb c = mix({10, 14, 48}, {250, 160, 90}, i / 39.0);
    recipe.colours.push_back(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
  }
  return zephel::movietest::make_movie(recipe);
}

bool save(const fs::path& dir, const std::string& name, const std::string& bytes) {
  // A name may hold a directory, as voice/hello.wav does, which must exist before the file is
  // written.
  fs::create_directories((dir / name).parent_path());
  if (zephel::platform::write_file_atomic((dir / name).string(), bytes)) return true;
  std::fprintf(stderr, "demo_assets: cannot write %s\n", (dir / name).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: demo_assets SCRIPT_DIR OUT_DIR\n", stderr);
    return 1;
  }
  fs::path in = argv[1], out = argv[2];
  std::error_code ec;
  fs::create_directories(out, ec);
  // Copies only the regular files directly in the directory, not its subdirectories; a second run
  // replaces the earlier copies.
  for (const auto& entry : fs::directory_iterator(in, ec))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), out / entry.path().filename(),
                                               fs::copy_options::overwrite_existing, ec);
  using zephel::graphics::decode::encode_bmp;
  const double c4 = 261.6, e4 = 329.6, g4 = 392.0, a4 = 440.0, c5 = 523.3;
  // The chain stops at the first file that save cannot write, and the assets after it are not even
  // made.
  bool ok = save(out, "bg_day.bmp", encode_bmp(landscape(false))) &&
            save(out, "bg_night.bmp", encode_bmp(landscape(true))) &&
            save(out, "girl.bmp", encode_bmp(figure({200, 80, 120}))) &&
            save(out, "boy.bmp", encode_bmp(figure({60, 90, 200}))) &&
            save(out, "star.bmp", encode_bmp(star_cells())) &&
            save(out, "btn_start.bmp", encode_bmp(button({80, 120, 200}))) &&
            save(out, "btn_quit.bmp", encode_bmp(button({160, 80, 80}))) &&
            save(out, "cursor0.bmp", encode_bmp(cursor_cells(false))) &&
            save(out, "cursor1.bmp", encode_bmp(cursor_cells(true))) &&
            save(out, "bgm.wav", tune({{c4, .3}, {e4, .3}, {g4, .3}, {c5, .6}, {a4, .3}, {g4, .6},
                                       {e4, .3}, {0, .3}}, 0.25)) &&
            save(out, "chime.wav", tune({{c5, .1}, {g4 * 2, .2}}, 0.4)) &&
            save(out, "voice/hello.wav", tune({{a4, .15}, {c5, .15}, {a4, .2}}, 0.3)) &&
            save(out, "ending.avi", ending_movie());
  return ok ? 0 : 1;
}
