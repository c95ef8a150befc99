// Pictures: SPB decoding of an 800 x 600 picture against libpng decoding
// the same picture, GIF decoding against giflib reading the same file
// (what the engine's conversion to a surface costs), and DrawImage of an 800 x 600 alpha picture against a
// memcpy of the bytes it writes (the memory-bandwidth limit).
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/decode/decode.h"
#include "graphics/draw.h"

namespace {

using namespace zephel;

// The helpers below loop to these constants and do not ask a surface for its size, so a surface
// passed to them must be at least this large.
constexpr int kW = 800, kH = 600;

// A photograph-like picture: smooth gradients with noise.
graphics::DibSurface scene() {
  graphics::DibSurface s;
  s.create(kW, kH);
  // Seeded afresh on each call, so every scene() is the same picture and the SPB, PNG and GIF
  // files all start from identical pixels.
  std::mt19937 rng(1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = s.row(y) + 3 * x;
      // The highest values are 206, 206 and 240, so the noise never wraps a channel from bright to
      // dark.
      p[0] = static_cast<std::uint8_t>(x / 4 + rng() % 8);
      p[1] = static_cast<std::uint8_t>(y / 3 + rng() % 8);
      p[2] = static_cast<std::uint8_t>((x + y) / 6 + rng() % 8);
    }
  return s;
}

std::string png_of(const graphics::DibSurface& s) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k) rgb[(static_cast<std::size_t>(y) * kW + x) * 3 + k] = s.row(y)[3 * x + 2 - k];
  png_image image;
  // libpng's simplified API expects a zeroed structure with its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer this call only works out the size needed; the second call writes the file
  // into a string of that size. The row stride of 0 means rows without padding.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
  // size now holds the number of bytes really written, so anything beyond it is cut off.
  out.resize(size);
  return out;
}

void BM_SpbDecode800x600(benchmark::State& state) {
  const std::string spb = graphics::decode::encode_spb(scene());
  for (auto _ : state) {
    // The surface starts empty on each pass, so obtaining its pixel storage is part of the time
    // measured.
    graphics::DibSurface s;
    graphics::decode::decode_spb(spb, s);
    benchmark::DoNotOptimize(s.bits.data());
  }
  state.counters["stored_bytes"] = static_cast<double>(spb.size());
}
BENCHMARK(BM_SpbDecode800x600)->Unit(benchmark::kMillisecond);

void BM_LibpngDecode800x600(benchmark::State& state) {
  const std::string png = png_of(scene());
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 3);
  for (auto _ : state) {
    png_image image;
    // Each pass needs a cleared structure, because the read keeps its state in it from begin to
    // finish.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    // Has to stand between the two calls: begin fills in the format of the file, and finish
    // converts to whatever is set here. BGR is the byte order of the surfaces.
    image.format = PNG_FORMAT_BGR;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["stored_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_LibpngDecode800x600)->Unit(benchmark::kMillisecond);

// The scene in 256 colours: 8 reds x 8 greens x 4 blues.
std::string gif_of(const graphics::DibSurface& s) {
  std::string out;
  int error = 0;
  // giflib hands back the pointer given to EGifOpen as UserData, here the output string. Returning
  // n reports that all bytes were taken; a smaller number would count as a write error.
  auto sink = [](GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
  };
  GifFileType* gif = EGifOpen(&out, sink, &error);
  GifColorType colours[256];
  // An index holds its colour as three bits of red, three of green and two of blue. Index 47 is
  // 001 011 11, so its colour is red 36, green 108, blue 255.
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<GifByteType>((i >> 5) * 36), static_cast<GifByteType>((i >> 2 & 7) * 36),
                  static_cast<GifByteType>((i & 3) * 85)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(gif, kW, kH, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr);
  std::vector<GifPixelType> row(kW);
  for (int y = 0; y < kH; ++y) {
    const std::uint8_t* p = s.row(y);
    // Packs the top bits in the layout of the colour table. Red 50, green 100, blue 200 become 1,
    // 3 and 3, and 1 << 5 | 3 << 2 | 3 is index 47.
    for (int x = 0; x < kW; ++x)
      row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((p[3 * x + 2] >> 5) << 5 | (p[3 * x + 1] >> 5) << 2 | p[3 * x] >> 6);
    EGifPutLine(gif, row.data(), kW);
  }
  // Closing writes the end of the file into out, so it has to happen before out is returned. The
  // screen descriptor took its own copy of the map, which is why ours is freed separately.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A read position in a string it does not own; the string must outlive the decoder that reads
// through it.
struct GifSource {
  const std::string* bytes;
  std::size_t at;
};

int read_gif(GifFileType* gif, GifByteType* dst, int n) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  // at never passes the size, so the subtraction cannot wrap. With 10 bytes left and 16 wanted, 10
  // are copied and returned; at the end the result is 0, which giflib takes as a failed read.
  const std::size_t k = std::min(static_cast<std::size_t>(n), s->bytes->size() - s->at);
  std::memcpy(dst, s->bytes->data() + s->at, k);
  s->at += k;
  return static_cast<int>(k);
}

void BM_GifDecode800x600(benchmark::State& state) {
  const std::string gif = gif_of(scene());
  for (auto _ : state) {
    graphics::DibSurface s;
    graphics::decode::decode_gif(gif, s);
    benchmark::DoNotOptimize(s.bits.data());
  }
  state.counters["stored_bytes"] = static_cast<double>(gif.size());
}
BENCHMARK(BM_GifDecode800x600)->Unit(benchmark::kMillisecond);

// giflib's whole read of the same file into its indices, with no colours.
void BM_GiflibSlurp800x600(benchmark::State& state) {
  const std::string gif = gif_of(scene());
  for (auto _ : state) {
    // Made anew on each pass so that reading starts at byte 0 again.
    GifSource src{&gif, 0};
    int error = 0;
    GifFileType* g = DGifOpen(&src, read_gif, &error);
    DGifSlurp(g);
    // Must precede the close, which frees the saved images and their raster.
    benchmark::DoNotOptimize(g->SavedImages[0].RasterBits);
    DGifCloseFile(g, &error);
  }
}
BENCHMARK(BM_GiflibSlurp800x600)->Unit(benchmark::kMillisecond);

// An alpha picture (colour left, mask right) whose mask takes every value.
graphics::ImageSlot alpha_picture() {
  graphics::ImageSlot s;
  s.surface = scene();
  graphics::DibSurface both;
  both.create(2 * kW, kH);
  for (int y = 0; y < kH; ++y) {
    // The left half of a 1600-pixel row receives the 2400 colour bytes, and the mask follows from
    // byte 2400 on.
    std::memcpy(both.row(y), s.surface.row(y), 3 * kW);
    // All three bytes of a mask pixel get the same value: x=300, y=10 gives 310 & 255 = 54. A row
    // of 800 pixels runs through all 256 values three times.
    for (int x = 0; x < kW; ++x) std::memset(both.row(y) + 3 * (kW + x), (x + y) & 255, 3);
  }
  // Replaces the single-width scene, which is safe only now that all its rows have been copied.
  s.surface = std::move(both);
  s.trans_mode = graphics::kAlpha;
  return s;
}

void BM_DrawImageAlpha800x600(benchmark::State& state) {
  graphics::ImageSlot src = alpha_picture();
  src.opacity = static_cast<int>(state.range(0));
  graphics::DibSurface dst = scene();
  for (auto _ : state) {
    // The width is kW although the source surface is twice as wide, since the right half is mask.
    // The destination is not restored, so each pass blends over the result of the last.
    graphics::draw_image(src, dst, nullptr, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dst.bits.data());
  }
  // Counts the 1,440,000 destination bytes of a pass and not the source bytes read, the same count
  // as in BM_MemcpySameBytes800x600.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 3);
}
BENCHMARK(BM_DrawImageAlpha800x600)->Arg(-1)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameBytes800x600(benchmark::State& state) {
  const graphics::DibSurface src = scene();
  graphics::DibSurface dst = scene();
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) std::memcpy(dst.row(y), src.row(y), 3 * kW);
    benchmark::DoNotOptimize(dst.bits.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 3);
}
BENCHMARK(BM_MemcpySameBytes800x600)->Unit(benchmark::kMicrosecond);

// The traffic of the alpha draw: it reads the colour and mask halves and
// the destination and writes the destination; copying the whole source
// picture moves as many bytes.
void BM_MemcpyTouchedBytes800x600(benchmark::State& state) {
  const graphics::ImageSlot src = alpha_picture();
  // Made from the source surface, so both have the same bits.size() and the copy stays in bounds.
  graphics::DibSurface dst = src.surface;
  for (auto _ : state) {
    std::memcpy(dst.bits.data(), src.surface.bits.data(), src.surface.bits.size());
    benchmark::DoNotOptimize(dst.bits.data());
  }
  // The source is double width, so a pass counts about twice the bytes of the alpha draw. Compare
  // the two by time per pass, not by rate.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(src.surface.bits.size()));
}
BENCHMARK(BM_MemcpyTouchedBytes800x600)->Unit(benchmark::kMicrosecond);

// The same draw on a picture small enough to stay in the first cache: the
// kernel's own speed, apart from memory.
void BM_DrawImageAlphaInCache(benchmark::State& state) {
  graphics::ImageSlot src = alpha_picture();
  graphics::DibSurface dst = scene();
  // The edges are inclusive: columns 0 to 127 and rows 0 to 15 give the 128 * 16 * 3 = 6144 bytes
  // counted below. Colour, mask and destination together come to about 18 KB. A change to the clip
  // needs the same change in that count.
  const graphics::ClipRect clip{0, 0, 127, 15};
  for (auto _ : state) {
    graphics::draw_image(src, dst, &clip, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dst.bits.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 128 * 16 * 3);
}
BENCHMARK(BM_DrawImageAlphaInCache)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
