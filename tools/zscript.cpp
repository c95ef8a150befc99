// zscript: scramble a script into tarvek.dat / tarvek.zat, or back.
//   zscript scramble   [--key N] IN OUT
//   zscript unscramble [--key N] IN OUT
// Without --key the key follows OUT's (or IN's) name: tarvek.zat or tarvek.dat.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/script.h"
#include "platform/files.h"

namespace {

int usage() {
  std::fputs("usage: zscript scramble|unscramble [--key N] IN OUT\n", stderr);
  return 1;
}

bool ends_with_zat(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(c | 0x20);
  return tail == ".zat";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  std::string mode = argv[1];
  if (mode != "scramble" && mode != "unscramble") return usage();
  int i = 2;
  int key = -1;
  if (std::string(argv[i]) == "--key") {
    if (argc < 6) return usage();
    // Decimal, or hexadecimal with 0x; a key is one byte.
    char* end = nullptr;
    long k = std::strtol(argv[i + 1], &end, 0);
    if (end == argv[i + 1] || *end != '\0' || k < 0 || k > 255) return usage();
    key = static_cast<int>(k);
    i += 2;
  }
  if (argc - i != 2) return usage();
  std::string in = argv[i], out = argv[i + 1];
  if (key < 0) {
    const std::string& named = mode == "scramble" ? out : in;
    key = ends_with_zat(named) ? zephel::core::kDefaultZatKey : zephel::core::kDefaultDatKey;
  }
  auto bytes = zephel::platform::read_file(in);
  if (!bytes) {
    std::fprintf(stderr, "zscript: cannot read %s\n", in.c_str());
    return 1;
  }
  // The engine appends its own newline after a scrambled script; unscrambling
  // gives back exactly the bytes that were scrambled.
  zephel::core::scramble(*bytes, static_cast<std::uint8_t>(key));
  if (!zephel::platform::write_file_atomic(out, *bytes)) {
    std::fprintf(stderr, "zscript: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
