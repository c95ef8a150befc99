// Writes a few well-formed inputs for each fuzz target into DIR/NAME/, so
// the short runs start from real structure rather than from nothing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/formats.h"
#include "core/bytes.h"
#include "graphics/decode/decode.h"

using namespace zephel;

namespace {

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
  for (std::size_t i = 0; i < s.bits.size(); ++i) s.bits[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
  for (std::size_t i = 0; i < s.palette.size(); ++i) s.palette[i] = static_cast<std::uint8_t>(i * 11);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const std::string dir = argv[1];
  put(dir, "bmp", 0, graphics::decode::encode_bmp(picture(5, 3, 24)));
  put(dir, "bmp", 1, graphics::decode::encode_bmp(picture(7, 2, 8)));
  put(dir, "spb", 0, graphics::decode::encode_spb(picture(9, 4, 24)));
  put(dir, "spb", 1, graphics::decode::encode_spb(picture(1, 3, 24)));
  const std::string text = "the quick brown fox jumps over the lazy dog, the quick brown fox";
  put(dir, "lzss", 0, std::string("\0\100", 2) + archive::lzss_encode(text));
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
  return 0;
}
