// zp2: make, unpack and list ZP2 archives (00.zp2 ... 99.zp2).
//   zp2 pack ARCHIVE [-C DIR] [--case] FILE...
//   zp2 unpack ARCHIVE [DIR]
//   zp2 list ARCHIVE
// Entry names are the files' paths relative to DIR with '\' separators,
// lower-cased unless --case is given; the data is stored as it is.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/formats.h"
#include "platform/files.h"
#include "tool_common.h"

namespace {

using namespace zephel;

int usage() {
  std::fputs(
      "usage: zp2 pack ARCHIVE [-C DIR] [--case] FILE...\n"
      "       zp2 unpack ARCHIVE [DIR]\n"
      "       zp2 list ARCHIVE\n",
      stderr);
  return 1;
}

// Handles the arguments from left to right, so -C and --case affect only the files named after
// them. The archive is built and written after the loop, so an unreadable file or a refused name
// returns before anything is written to out.
int pack(const std::string& out, const std::vector<std::string>& args) {
  std::vector<archive::PackItem> items;
  std::string base;
  bool keep_case = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A -C with nothing after it fails this test and is taken as a file name.
    if (args[i] == "-C" && i + 1 < args.size()) {
      base = args[++i];
      continue;
    }
    if (args[i] == "--case") {
      keep_case = true;
      continue;
    }
    // The base folder goes only into the path that is read; the entry name comes from the bare
    // argument. With "-C data a/B.txt" the file data/a/B.txt is stored as a\b.txt.
    const std::string path = base.empty() ? args[i] : base + "/" + args[i];
    auto bytes = platform::read_file(path);
    // fail() returns false, so the comma supplies the exit status 1.
    if (!bytes) return tools::fail("cannot read " + path), 1;
    archive::PackItem item;
    item.name = tools::entry_name(args[i], keep_case);
    if (item.name.find('"') != std::string::npos) return tools::fail(item.name + ": a name may not hold '\"'"), 1;
    item.data = std::move(*bytes);
    items.push_back(std::move(item));
  }
  if (!platform::write_file_atomic(out, archive::build_zp2(items))) return tools::fail("cannot write " + out), 1;
  return 0;
}

// On a damaged table this returns false but leaves in t whatever entries the parser gave, and both
// callers still go through them.
bool read_table(const std::string& path, std::string& all, archive::Zp2Table& t) {
  auto bytes = platform::read_file(path);
  if (!bytes) return tools::fail("cannot read " + path);
  all = std::move(*bytes);
  t = archive::parse_zp2_table(all);
  if (t.status != archive::TableStatus::Ok) return tools::fail(path + ": the table is damaged");
  return true;
}

int list(const std::string& path) {
  std::string all;
  archive::Zp2Table t;
  const bool ok = read_table(path, all, t);
  for (const archive::Zp2Entry& e : t.entries)
    std::printf("%10u %10llu %s\n", e.size, static_cast<unsigned long long>(e.offset), e.name.c_str());
  return ok ? 0 : 1;
}

int unpack(const std::string& path, const std::string& dir) {
  std::string all;
  archive::Zp2Table t;
  int status = read_table(path, all, t) ? 0 : 1;
  for (const archive::Zp2Entry& e : t.entries) {
    // Subtracting after the offset check avoids the overflow that offset + size could cause. In a
    // 100-byte archive, offset 90 with size 20 fails because only 10 bytes remain.
    if (e.offset > all.size() || e.size > all.size() - e.offset) {
      tools::fail(e.name + ": data outside the archive");
      status = 1;
      continue;
    }
    // A failed entry sets the exit status, and the loop goes on to the next.
    if (!tools::write_entry(dir, e.name, all.substr(static_cast<std::size_t>(e.offset), e.size))) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return usage();
  const std::string cmd = args[0], archive_path = args[1];
  // From here args holds only what follows the archive path.
  args.erase(args.begin(), args.begin() + 2);
  if (cmd == "pack") return pack(archive_path, args);
  if (cmd == "list" && args.empty()) return list(archive_path);
  if (cmd == "unpack" && args.size() <= 1) return unpack(archive_path, args.empty() ? "." : args[0]);
  return usage();
}
