// File access for the engine. Game files are named as on Windows: '\'
// separators and any letter case. Every lookup goes through one resolver that
// maps them onto the game directory and refuses names that leave it.
#pragma once

#include <cstdint>
#include <cstdio>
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

  // The real path of a game file, or nothing when it does not exist, is not
  // a regular file (a FIFO would block the reader), or leaves the game
  // directory: by its name ("..", absolute paths, drive letters) or through
  // a symbolic link (refused with one line on standard error). A name in
  // CP932 also finds the file whose name is its UTF-8 form, and the reverse.
  std::optional<std::string> resolve(std::string_view name) const;
  bool exists(std::string_view name) const { return resolve(name).has_value(); }

  // The path a new file of this name would get (existing directories matched
  // in any case, the last component kept as written), or nothing if unsafe
  // (also when a link on the way leads outside the game directory).
  std::optional<std::string> path_for_writing(std::string_view name) const;

  // Forget cached directory listings (after the engine wrote files).
  void invalidate() const { cache_.clear(); }

 private:
  // Lower-cased entry name -> real name, one map per directory; a name in
  // another encoding (CP932 or UTF-8) is a second key of its entry.
  const std::map<std::string, std::string>& listing(const std::string& dir) const;
  static bool split_safe(std::string_view name, std::vector<std::string>& parts);
  // True when the real location of `path` lies inside the root; a refusal
  // is told once per path.
  bool stays_inside(const std::string& path) const;

  std::string root_;
  mutable std::string real_root_;  // the root with its links resolved, on first use
  mutable std::map<std::string, std::map<std::string, std::string>> cache_;
  mutable std::vector<std::string> refused_;  // paths already told about
};

// Whole-file helpers on real paths. Reading reports failure by nullopt.
// Only regular files are read: anything else (a FIFO, a device) is opened
// without blocking and reported as unreadable.

std::optional<std::string> read_file(const std::string& path);
// Appends the whole file to `out`; false (and `out` unchanged) on failure.
bool read_file_append(const std::string& path, std::vector<char>& out);
// The same, chunk by chunk: after each chunk `filter(out, chunk_start)` may
// rewrite `out` from one byte before chunk_start on (and shrink it); it
// returns false when the rest of the file is not wanted.
using ChunkFilter = std::function<bool(std::vector<char>& out, std::size_t chunk_start)>;
bool read_file_append(const std::string& path, std::vector<char>& out, const ChunkFilter& filter);
std::optional<std::uint64_t> file_size(const std::string& path);
// A regular file opened for binary reading, never blocking on a FIFO;
// nullptr when it cannot be opened or is not a regular file.
std::FILE* open_regular_file(const std::string& path);
// A file the user named (a pipe is fine): read whole, blocking as needed.
std::optional<std::string> read_user_file(const std::string& path);
// Writes through a temporary file, flush and rename, so a crash never leaves
// half a file. False on failure (the old file is then untouched). The
// temporary file is named NAME.zephel-partial-XXXXXX (six letters or digits).
bool write_file_atomic(const std::string& path, std::string_view bytes);
// Every regular file under `root`, as paths relative to it with `/`
// (for suggestions of a near name; links are not followed).
std::vector<std::string> list_files_under(const std::string& root);
// True for a file name of write_file_atomic's temporary pattern.
bool is_partial_write_name(std::string_view file_name);
// Removes the temporary files that writes killed midway left in `dir` (not
// its subdirectories): regular files of this user, of the pattern above,
// untouched for a minute. Returns how many were removed.
int remove_stale_partial_writes(const std::string& dir);
bool append_file(const std::string& path, std::string_view bytes);
bool make_directories(const std::string& path);
// True when the path names a directory (through links).
bool is_directory(const std::string& path);
// True when this user may make files in the directory.
bool can_create_in(const std::string& dir);
// True when the path names a regular file (through links).
bool is_regular_file(const std::string& path);
bool path_exists(const std::string& path);
// The absolute form of a path with `.`, `..` and the links of its existing
// part resolved, without a trailing '/'.
std::string absolute_path(const std::string& path);
// The last component of a path ("" for "/"), and the path without it.
std::string file_name_of(const std::string& path);
std::string parent_of(const std::string& path);
// The last-modification time of a file in the local calendar; nothing when
// the file cannot be looked at.
struct FileTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // year as written, month 1-12
};
std::optional<FileTime> file_modified_time(const std::string& path);

}  // namespace zephel::platform
