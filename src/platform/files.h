// File access for the engine. Game files are named as on Windows: '\'
// separators and any letter case. Every lookup goes through one resolver that
// maps them onto the game directory and refuses names that leave it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephel::platform {

class FileResolver {
 public:
  explicit FileResolver(std::string root = ".");

  const std::string& root() const { return root_; }

  // The real path of a game file, or nothing when it does not exist or the
  // name leaves the game directory ("..", absolute paths, drive letters).
  std::optional<std::string> resolve(std::string_view name) const;
  bool exists(std::string_view name) const { return resolve(name).has_value(); }

  // The path a new file of this name would get (existing directories matched
  // in any case, the last component kept as written), or nothing if unsafe.
  std::optional<std::string> path_for_writing(std::string_view name) const;

  // Forget cached directory listings (after the engine wrote files).
  void invalidate() const { cache_.clear(); }

 private:
  // Lower-cased entry name -> real name, one map per directory.
  const std::map<std::string, std::string>& listing(const std::string& dir) const;
  static bool split_safe(std::string_view name, std::vector<std::string>& parts);

  std::string root_;
  mutable std::map<std::string, std::map<std::string, std::string>> cache_;
};

// Whole-file helpers on real paths. Reading reports failure by nullopt.
std::optional<std::string> read_file(const std::string& path);
// Appends the whole file to `out`; false (and `out` unchanged) on failure.
bool read_file_append(const std::string& path, std::vector<char>& out);
// The same, chunk by chunk: after each chunk `filter(out, chunk_start)` may
// rewrite `out` from one byte before chunk_start on (and shrink it); it
// returns false when the rest of the file is not wanted.
using ChunkFilter = std::function<bool(std::vector<char>& out, std::size_t chunk_start)>;
bool read_file_append(const std::string& path, std::vector<char>& out, const ChunkFilter& filter);
std::optional<std::uint64_t> file_size(const std::string& path);
// Writes through a temporary file, flush and rename, so a crash never leaves
// half a file. False on failure (the old file is then untouched).
bool write_file_atomic(const std::string& path, std::string_view bytes);
bool append_file(const std::string& path, std::string_view bytes);
bool make_directories(const std::string& path);

}  // namespace zephel::platform
