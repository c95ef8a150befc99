// Writes a few well-formed inputs for each fuzz target into DIR/NAME/, so
// the short runs start from real structure rather than from nothing.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gif_lib.h>
#include <string>
#include <vector>

#include "archive/formats.h"
#include "core/bytes.h"
#include "graphics/decode/decode.h"

using namespace zephel;

namespace {

// The file name comes from n alone, so a repeated n for one target overwrites the earlier seed. A
// directory that cannot be made throws, while a file that cannot be opened is passed over and the
// rest are still written.
void put(const std::string& dir, const std::string& target, int n, const std::string& bytes) {
  const std::string d = dir + "/" + target;
  std::filesystem::create_directories(d);
  const std::string path = d + "/seed" + std::to_string(n);
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

graphics::DibSurface picture(int w, int h, int bits) {
  graphics::DibSurface s;
  s.create(w, h, bits);
  // The values depend only on the index, so every run writes the same seeds. The i / 7 term keeps
  // the bytes from simply repeating every 256.
  for (std::size_t i = 0; i < s.bits.size(); ++i) s.bits[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
  for (std::size_t i = 0; i < s.palette.size(); ++i) s.palette[i] = static_cast<std::uint8_t>(i * 11);
  return s;
}

// ---- WAV files in each format the decoder takes, with their data made here.

void le(std::string& s, std::uint32_t v, int bytes) {
  // Low byte first: le(s, 0x1234, 2) appends 34 12. Higher bytes of v are dropped, and bytes must
  // not exceed 4, since a shift by 32 is undefined for this type.
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// `extra` follows the 16 bytes of the common format (its length included).
std::string wav(unsigned tag, unsigned channels, unsigned rate, unsigned block, unsigned bits,
                const std::string& extra, const std::string& data) {
  std::string fmt;
  le(fmt, tag, 2);
  le(fmt, channels, 2);
  le(fmt, rate, 4);
  le(fmt, rate * block, 4);
  le(fmt, block, 2);
  le(fmt, bits, 2);
  // Without extra the format chunk is the plain 16 bytes; otherwise the 2-byte length comes first,
  // so two_bytes() data gives 16 + 2 + 2 = 20.
  if (!extra.empty()) {
    le(fmt, static_cast<std::uint32_t>(extra.size()), 2);
    fmt += extra;
  }
  std::string s = "RIFF";
  // The RIFF size counts what follows it: "WAVE", then two chunks, each with an 8-byte header. 200
  // bytes of plain PCM give 4 + 8 + 16 + 8 + 200 = 236, in a file of 244.
  le(s, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()), 4);
  s += "WAVEfmt ";
  le(s, static_cast<std::uint32_t>(fmt.size()), 4);
  s += fmt + "data";
  le(s, static_cast<std::uint32_t>(data.size()), 4);
  return s + data;
}

std::string pattern(std::size_t n, unsigned seed) {
  std::string d(n, '\0');
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<char>((i * 29 + seed) ^ (i >> 3));
  return d;
}

// ADPCM blocks: each channel's header (IMA: sample, step index, 0; MS:
// predictor, delta, two samples) and then nibbles.
std::string adpcm_blocks(bool ms, unsigned channels, unsigned block, std::size_t count) {
  // A channel's header takes 4 bytes for IMA and 7 for MS. The block must be at least as long as
  // all its headers, because the unsigned subtraction that sizes the nibbles would wrap.
  std::string d;
  for (std::size_t b = 0; b < count; ++b) {
    std::string blk;
    for (unsigned c = 0; c < channels; ++c) {
      if (ms) {
        // Stays within 0..6, an index into the seven coefficient pairs that ms_adpcm_extra()
        // writes.
        blk.push_back(static_cast<char>(c % 7));
      } else {
        le(blk, 1000 * c, 2);
        // The IMA step table has 89 entries, so the remainder keeps the starting index within
        // 0..88.
        blk.push_back(static_cast<char>(b * 5 % 89));
        blk.push_back('\0');
      }
    }
    // MS headers are grouped by field, not by channel: all predictors, then all deltas, then each
    // of the two samples. Hence the separate loops.
    if (ms) {
      for (unsigned c = 0; c < channels; ++c) le(blk, 16, 2);
      for (unsigned c = 0; c < channels; ++c) le(blk, 200, 2);
      for (unsigned c = 0; c < channels; ++c) le(blk, 100, 2);
    }
    blk += pattern(block - blk.size(), static_cast<unsigned>(b));
    d += blk;
  }
  return d;
}

std::string ms_adpcm_extra(unsigned samples_per_block) {
  static const int coef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  std::string e;
  le(e, samples_per_block, 2);
  le(e, 7, 2);
  for (const auto& c : coef) {
    // The cast keeps the two's complement bits of negative coefficients: -256 becomes 0xFF00,
    // stored as 00 FF.
    le(e, static_cast<std::uint16_t>(c[0]), 2);
    le(e, static_cast<std::uint16_t>(c[1]), 2);
  }
  return e;
}

std::string two_bytes(unsigned v) {
  std::string e;
  le(e, v, 2);
  return e;
}

std::vector<std::string> wav_seeds() {
  std::string float_data;
  for (int i = 0; i < 64; ++i) {
    // Runs from -1.0 to 0.875 in steps of 0.125, inside the usual float sample range. The 64
    // values make 32 stereo frames.
    float f = static_cast<float>(i % 16) / 8.0f - 1.0f;
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    le(float_data, u, 4);
  }
  // Extensible 16-bit PCM: valid bits, channel mask, the PCM subformat.
  std::string ext;
  le(ext, 16, 2);
  le(ext, 3, 4);
  // The explicit length of 16 is needed because the bytes contain NULs, at which a plain literal
  // would be cut.
  ext += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  // The position in this list becomes the seed number. Samples per block follow from the block
  // size: mono IMA has (256 - 4) * 2 nibbles plus the header's sample, 505; mono MS has (256 - 7)
  // * 2 plus two, 500.
  return {
      wav(1, 1, 11025, 1, 8, "", pattern(200, 1)),                                   // PCM 8-bit
      wav(1, 2, 44100, 4, 16, "", pattern(400, 2)),                                  // PCM 16-bit
      wav(0xFFFE, 2, 22050, 4, 16, ext, pattern(256, 3)),                            // extensible PCM
      wav(0x11, 1, 22050, 256, 4, two_bytes(505), adpcm_blocks(false, 1, 256, 2)),   // IMA-ADPCM
      wav(0x11, 2, 22050, 512, 4, two_bytes(505), adpcm_blocks(false, 2, 512, 1) + pattern(40, 4)),
      // IMA-ADPCM shorter than a block, whose count of samples does not fit its block size
      wav(0x11, 1, 22050, 256, 4, two_bytes(2), std::string("\x10\x00\x00\x00\x37", 5)),
      wav(0x02, 1, 22050, 256, 4, ms_adpcm_extra(500), adpcm_blocks(true, 1, 256, 2)),  // MS ADPCM
      wav(7, 1, 8000, 1, 8, "", pattern(300, 5)),                                    // mu-law
      wav(6, 1, 8000, 1, 8, "", pattern(300, 6)),                                    // A-law
      wav(3, 2, 44100, 8, 32, "", float_data),                                       // IEEE float
  };
}

// ---- GIF files: one image, or an animation whose images have their own
// colour tables, transparency, an offset and interlaced rows.
std::string gif(int w, int h, int frames, bool interlace) {
  std::string out;
  int error = 0;
  // giflib hands back &out as UserData. Returning n tells it that all bytes were taken; a smaller
  // count would be a write error.
  auto sink = [](GifFileType* g, const GifByteType* data, int n) {
    static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
  };
  GifFileType* g = EGifOpen(&out, sink, &error);
  if (!g) return out;
  GifColorType colours[8];
  for (int i = 0; i < 8; ++i)
    colours[i] = {static_cast<GifByteType>(i * 30), static_cast<GifByteType>(255 - i * 20), static_cast<GifByteType>(i * 7)};
  ColorMapObject* map = GifMakeMapObject(8, colours);
  EGifPutScreenDesc(g, w, h, 3, 0, map);
  for (int f = 0; f < frames; ++f) {
    // Disposal cycles through 0, 1 and 2, the delay is 5 hundredths of a second, and only the
    // first image has a transparent colour, index 2. The extension has to be written before the
    // image it applies to.
    GraphicsControlBlock gcb{f % 3, false, 5, f == 0 ? 2 : NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    // Each image moves in by f and shrinks by f, so its far edges stay on the screen's. In the 9 x
    // 11 seed the third is 7 x 9 at (2, 2). frames must stay below both w and h.
    const int fw = w - f, fh = h - f;
    // A local table on the last image only: giflib keeps no other copy to free.
    EGifPutImageDesc(g, f, f, fw, fh, interlace, f > 0 && f == frames - 1 ? map : nullptr);
    std::vector<GifPixelType> row(static_cast<std::size_t>(fw));
    for (int y = 0; y < fh; ++y) {
      // The remainder keeps each pixel an index into the eight-colour map.
      for (int x = 0; x < fw; ++x) row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((x * 3 + y + f) % 8);
      EGifPutLine(g, row.data(), fw);
    }
  }
  // Closing writes the GIF trailer through the sink, so out is complete only after this call.
  EGifCloseFile(g, &error);
  GifFreeMapObject(map);
  return out;
}

// ---- Scripts: a define block, labels, conditions, expressions, text lines
// (ASCII and Shift-JIS), user commands and loops.
std::vector<std::string> script_seeds() {
  // "こんにちは" and "【選択】" in Shift-JIS. Text is shown at once, so a
  // short run gets past it.
  const std::string hello = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";
  const std::string choice = "\x81\x79\x91\x49\x91\xf0\x81\x7a";
  // Each script closes its define block with game and has a *start label, so a run can go on from
  // the definitions to the commands being tried.
  return {
      ";mode800,value500\n*define\ncaption \"seed\"\nnumalias count,10\nstralias pic,\"bg.bmp\"\n"
      "defsub greet\ngame\n*start\nmov %count,3:greet 5\nend\n*greet\ngetparam %1\nreturn\n",
      "*define\ngame\n*start\n*loop mov %1,%1+1\nif %1<3 goto *loop\n"
      "notif %1==3 mov $2,\"no\":goto *done\nif %1>=3 && $2!=\"x\" inc %4\n*done\nend\n",
      "*define\ndim ?1[3][4]\ngame\n*start\nmov ?1[1][2],(7+%3*2)/3 mod 5\n"
      "mov %5,-?1[1][2]:add %5,%5:sub %5,1\nfor %6=1 to 5 step 2\nnext\nend\n",
      "*define\ngame\n*start\ntextspeed 0\n" + hello + " first line.@\n" + hello + "second\\\n"
      "setwindow 8,16,20,3,24,24,0,4,10,1,1,#ffffff,0,0,639,479\ntextspeed 0\n" + hello + "@" + hello + "\nend\n",
      "*define\ngame\n*start\ntextspeed 0\n" + hello + "@\n" + choice + "\\\n"
      "select \"" + hello + "\",*a,\"b\",*b\n*a\n*b\nend\n",
      "*define\npretextgosub *pre\nzenkakko\ngame\n*start\ntextspeed 0\n[name]text@\n" + choice + "more@\nend\n"
      "*pre\nreturn\n",
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string dir = argv[1];
  // Widths 5 and 7 give rows of 15 and 7 bytes, neither a multiple of four, so both BMP seeds have
  // row padding.
  put(dir, "bmp", 0, graphics::decode::encode_bmp(picture(5, 3, 24)));
  put(dir, "bmp", 1, graphics::decode::encode_bmp(picture(7, 2, 8)));
  put(dir, "gif", 0, gif(5, 3, 1, false));
  put(dir, "gif", 1, gif(9, 11, 3, true));
  put(dir, "spb", 0, graphics::decode::encode_spb(picture(9, 4, 24)));
  put(dir, "spb", 1, graphics::decode::encode_spb(picture(1, 3, 24)));
  const std::string text = "the quick brown fox jumps over the lazy dog, the quick brown fox";
  // The length 2 keeps the leading NUL. \100 is octal for 64, which is also the length of text;
  // its repeated phrase gives LZSS an earlier match to point to.
  put(dir, "lzss", 0, std::string("\0\100", 2) + archive::lzss_encode(text));
  // The first item claims 40 unpacked bytes but stores six that are no real compressed stream.
  // That is enough for the zpa and zp2 targets, which look only at tables.
  std::vector<archive::PackItem> items = {{"bg\\room.bmp", "abcdef", 2, 40}, {"se.wav", "xyz", 0, 3}};
  put(dir, "zpa", 0, archive::build_zpa(items));
  put(dir, "plain", 0, archive::build_plain(items));
  put(dir, "zp2", 0, archive::build_zp2(items));
  const char* tags[] = {":a/3,100,0;walk.bmp", ":l/4,<100,200,300,400>,2;x.bmp", "<b128>:c;bg.bmp",
                        ":c;>640,20,#FF0000#00FF00", ":s/24,24,0;#FFFFFF#FFFF00Start", "<rgb255,0,0>:#FF00FF;x.bmp",
                        ":mmask.bmp;pic.bmp", "*3"};
  int n = 0;
  for (const char* t : tags) put(dir, "tag", n++, t);
  put(dir, "draw", 0, std::string(400, '\x41'));
  n = 0;
  for (const std::string& w : wav_seeds()) put(dir, "wav", n++, w);
  put(dir, "csv_ini", 0, "\x05name,12\r\nb, -7 ,\x82\xa0\x82\xa2\nlast");
  put(dir, "csv_ini", 1, "Main\nkey\n; comment\r\n[main]\r\n Key = \"value\" \r\n[other]\nkey=2\n");
  // Two boundary bytes then a global save; an envdata; a name log.
  auto u32 = [](std::uint32_t v) {
    std::string out;
    le(out, v, 4);
    return out;
  };
  // A literal turned into a std::string ends at its first NUL, so the NULs inside a seed are
  // joined on as one-byte strings.
  const std::string z(1, '\0');
  // 0x0FFE is 4094, which leaves two globals, 4094 and 4095, below the limit of 4096. The two
  // numbers, each with its NUL-ended string, are for those.
  put(dir, "state", 0, "\x0f\xfe" + u32(5) + "ab" + z + u32(7) + z);
  // No boundary bytes here: the state target gives every reader the same whole input, so envdata
  // and name logs start at the first byte.
  put(dir, "state", 1, u32(1) + u32(1) + u32(2) + u32(0) + "face" + z + u32(1) + z + u32(10) + u32(20) + u32(30) +
                           u32(1) + u32(0) + "sv" + z + u32(99999));
  put(dir, "state", 2, "2\n\"cn\"\"rk\"");
  // The second byte of the character 95 5C is a backslash. Read as Shift-JIS, the next backslash
  // escapes a quote; read byte by byte, the two backslashes pair up and the string ends one quote
  // sooner.
  put(dir, "lua_chunk", 0, "-- mode800\r\nfunction ZPCOM_main()\r\n  ZPSetStrValue(1, \"\x95\x5c\\\"\")\r\nend\r\n");
  // The first string has no closing quote on its line, and the second ends in a character whose
  // last byte looks like an escape of the quote.
  put(dir, "lua_chunk", 1, "s = \"\x82\xa0\n t = '\x95\x5c'");
  n = 0;
  for (const std::string& script : script_seeds()) put(dir, "script", n++, script);
  return 0;
}
