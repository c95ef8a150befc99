// zpa: make, unpack and list ZPA archives (arc.zpa, arc1.zpa ...) and plain
// archives.
//   zpa pack [--prefix N] [--plain] ARCHIVE [-C DIR] [--auto|--store|--lzss|--spb] [--case] FILE...
//   zpa unpack [--prefix N] [--plain] ARCHIVE [DIR]
//   zpa list [--prefix N] [--plain] ARCHIVE
// Entry names are the files' paths relative to DIR (default: as given) with
// '\' separators, lower-cased unless --case is given (the engine compares
// lower-cased names). Packing modes apply to the files after them: --auto
// (the default) packs .bmp files with LZSS and stores the rest, --store
// stores, --lzss packs with LZSS, --spb converts 24-bit BMP files to SPB.
// --prefix writes (or skips) N leading bytes, as the zp2 (1) and zp3 (2)
// commands expect. Unpacking writes LZSS entries unpacked and SPB entries
// as 24-bit BMP files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/formats.h"
#include "graphics/decode/decode.h"
#include "platform/files.h"
#include "tool_common.h"

namespace {

using namespace zephel;

int usage() {
  std::fputs(
      "usage: zpa pack [--prefix N] [--plain] ARCHIVE [-C DIR] [--auto|--store|--lzss|--spb] [--case] FILE...\n"
      "       zpa unpack [--prefix N] [--plain] ARCHIVE [DIR]\n"
      "       zpa list [--prefix N] [--plain] ARCHIVE\n",
      stderr);
  return 1;
}

enum class Mode { Auto, Store, Lzss, Spb };

bool pack_item(const std::string& path, const std::string& name, Mode mode, archive::PackItem& item) {
  auto bytes = platform::read_file(path);
  if (!bytes) return tools::fail("cannot read " + path);
  item.name = name;
  item.unpacked_size = static_cast<std::uint32_t>(bytes->size());
  if (mode == Mode::Auto) mode = tools::lower_ext(path) == "bmp" ? Mode::Lzss : Mode::Store;
  if (mode == Mode::Store) {
    item.compression = 0;
    item.data = std::move(*bytes);
  } else if (mode == Mode::Lzss) {
    item.compression = 2;
    item.data = archive::lzss_encode(*bytes);
  } else {
    graphics::DibSurface s;
    if (!graphics::decode::decode_bmp(*bytes, s) || s.bit_count != 24) return tools::fail(path + ": not a 24-bit BMP");
    item.compression = 1;
    item.data = graphics::decode::encode_spb(s);
    item.unpacked_size = static_cast<std::uint32_t>(54 + s.bits.size());
  }
  return true;
}

int pack(const std::string& out, int prefix, bool plain, std::vector<std::string> args) {
  std::vector<archive::PackItem> items;
  std::string base;
  Mode mode = Mode::Auto;
  bool keep_case = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-C" && i + 1 < args.size()) base = args[++i];
    else if (a == "--auto") mode = Mode::Auto;
    else if (a == "--store") mode = Mode::Store;
    else if (a == "--lzss") mode = Mode::Lzss;
    else if (a == "--spb") mode = Mode::Spb;
    else if (a == "--case") keep_case = true;
    else {
      archive::PackItem item;
      const std::string name = tools::entry_name(a, keep_case);
      if (!pack_item(base.empty() ? a : base + "/" + a, name, plain ? Mode::Store : mode, item)) return 1;
      items.push_back(std::move(item));
    }
  }
  if (items.size() > 65535) return tools::fail("more than 65535 entries"), 1;
  const std::string bytes = plain ? archive::build_plain(items) : archive::build_zpa(items, prefix);
  if (!platform::write_file_atomic(out, bytes)) return tools::fail("cannot write " + out), 1;
  return 0;
}

// The bytes an entry unpacks to, and the name it is written under.
bool unpacked(const std::string& all, std::uint64_t at, const archive::TableEntry& t, std::string& data,
              std::string& name) {
  name = t.name;
  if (at > all.size() || t.stored_size > all.size() - at) return tools::fail(t.name + ": data outside the archive");
  const std::string_view stored(all.data() + at, t.stored_size);
  if (t.compression == 0) data = std::string(stored);
  else if (t.compression == 2) data = archive::lzss_decode_sized(stored, t.unpacked_size);
  else if (t.compression == 1) {
    graphics::DibSurface s;
    if (!graphics::decode::decode_spb(stored, s)) return tools::fail(t.name + ": broken SPB");
    data = graphics::decode::encode_bmp(s);
  } else {
    return tools::fail(t.name + ": unknown compression " + std::to_string(t.compression));
  }
  return true;
}

int read_table(const std::string& path, int prefix, bool plain, std::string& all, archive::ZpaTable& t) {
  auto bytes = platform::read_file(path);
  if (!bytes) return tools::fail("cannot read " + path), 1;
  all = std::move(*bytes);
  const std::string_view body = std::string_view(all).substr(std::min<std::size_t>(all.size(), prefix));
  t = plain ? archive::parse_plain_table(body) : archive::parse_zpa_table(body);
  if (t.status != archive::TableStatus::Ok) std::fprintf(stderr, "zpa: %s: the table ends early\n", path.c_str());
  return 0;
}

int list(const std::string& path, int prefix, bool plain) {
  std::string all;
  archive::ZpaTable t;
  if (read_table(path, prefix, plain, all, t)) return 1;
  for (const archive::TableEntry& e : t.entries)
    std::printf("%u %10u %10u %10llu %s\n", e.compression, e.stored_size, e.unpacked_size,
                static_cast<unsigned long long>(t.data_start + e.offset), e.name.c_str());
  return t.status == archive::TableStatus::Ok ? 0 : 1;
}

int unpack(const std::string& path, int prefix, bool plain, const std::string& dir) {
  std::string all;
  archive::ZpaTable t;
  if (read_table(path, prefix, plain, all, t)) return 1;
  int status = t.status == archive::TableStatus::Ok ? 0 : 1;
  for (const archive::TableEntry& e : t.entries) {
    std::string data, name;
    const std::uint64_t at = static_cast<std::uint64_t>(prefix) + t.data_start + e.offset;
    if (!unpacked(all, at, e, data, name) || !tools::write_entry(dir, name, data)) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  const std::string cmd = args[0];
  args.erase(args.begin());
  int prefix = 0;
  bool plain = false;
  while (!args.empty() && (args[0] == "--prefix" || args[0] == "--plain")) {
    if (args[0] == "--plain") {
      plain = true;
      args.erase(args.begin());
      continue;
    }
    if (args.size() < 2) return usage();
    prefix = std::atoi(args[1].c_str());
    if (prefix < 0 || prefix > 3) return usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  const std::string archive_path = args[0];
  args.erase(args.begin());
  if (cmd == "pack") return pack(archive_path, prefix, plain, args);
  if (cmd == "list" && args.empty()) return list(archive_path, prefix, plain);
  if (cmd == "unpack" && args.size() <= 1) return unpack(archive_path, prefix, plain, args.empty() ? "." : args[0]);
  return usage();
}
