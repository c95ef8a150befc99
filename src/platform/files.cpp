/*
 * Finds files by names whose case, slashes or encoding may differ from the disk's, and reads and
 * writes files whole. FileResolver splits a name into checked parts, walks down from its root,
 * trying the exact spelling before a cached folder listing, and finally follows links to see that
 * the result lies under the root. The free functions take finished paths and make no such check,
 * so names that come from a game must pass through the resolver first. Most reads share one opener
 * that accepts regular files only, and whole-file writes go through a temporary file and a rename.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/text_convert.h"

namespace zephel::platform {

namespace fs = std::filesystem;

namespace {

// Lowers ASCII letters only, whatever the locale. The second byte of a CP932 character can fall in
// A-Z and is lowered too; keys and lookups both pass through here, so they still match.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The name in the other encoding: a UTF-8 name (as an unpacker on Linux
// writes them) in CP932, else a CP932 name (as packed on Windows) in UTF-8.
std::optional<std::string> other_encoding(const std::string& name) {
  // ASCII names have the same bytes in both encodings and need no second key.
  if (is_ascii(name)) return std::nullopt;
  if (auto cp932 = utf8_to_cp932_exact(name)) return cp932;
  return cp932_to_utf8_exact(name);
}

std::optional<std::string> real_path_of(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out(real);
  std::free(real);
  return out;
}

}  // namespace

FileResolver::FileResolver(std::string root) : root_(std::move(root)) {
  // With an empty root, the joins below would give "/name", a path from the top of the file
  // system.
  if (root_.empty()) root_.assign(1, '.');  // (not = "."; GCC 12 warns falsely)
}

// Both slashes separate, and empty or "." parts vanish: "a\.\b//c" gives a, b, c. A ".." refuses
// the whole name, even where it would stay under the root. `parts` may be partly filled when this
// returns false.
bool FileResolver::split_safe(std::string_view name, std::vector<std::string>& parts) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return false;                 // absolute
  if (name.size() >= 2 && name[1] == ':') return false;                // drive letter
  std::string part;
  auto flush = [&]() -> bool {
    if (part.empty() || part == ".") { part.clear(); return true; }
    if (part == "..") return false;
    parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : name) {
    // The system calls end a path at a NUL, so they would open something other than the name
    // checked here.
    if (c == '\0') return false;
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else {
      part.push_back(c);
    }
  }
  if (!flush()) return false;
  return !parts.empty();
}

// A folder is read on its first lookup and the result reused. One that cannot be read is
// remembered as empty.
const std::map<std::string, std::string>& FileResolver::listing(const std::string& dir) const {
  auto it = cache_.find(dir);
  if (it != cache_.end()) return it->second;
  std::map<std::string, std::string> entries;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec)) {
    names.push_back(d->path().filename().string());
    // The first of several names that differ only in case is kept; an
    // exact-case match is tried before the listing anyway.
    entries.emplace(lower(names.back()), names.back());
  }
  // Converted once here, never per lookup; a real name wins over another
  // entry's converted one.
  for (const std::string& real : names)
    if (auto other = other_encoding(real)) entries.emplace(lower(*other), real);
  return cache_.emplace(dir, std::move(entries)).first->second;
}

bool FileResolver::stays_inside(const std::string& path) const {
  // Worked out once, on first use. A root that cannot be resolved is compared as it was given.
  if (real_root_.empty()) real_root_ = real_path_of(root_).value_or(root_);
  auto real = real_path_of(path);
  struct stat st {};
  // Nothing there (yet) is fine; a dangling link is not: a write through it
  // would create its target.
  if (!real && (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))) return true;
  // The slash after the prefix matters: with root /games/a, the path /games/ab/x shares the prefix
  // but lies outside. The root "/" already ends in the slash, so it is let through apart.
  if (real && (*real == real_root_ || (real->size() > real_root_.size() &&
                                       real->compare(0, real_root_.size(), real_root_) == 0 &&
                                       ((*real)[real_root_.size()] == '/' || real_root_ == "/"))))
    return true;
  // Each refused path is reported once, however often it is asked for.
  if (std::find(refused_.begin(), refused_.end(), path) == refused_.end()) {
    refused_.push_back(path);
    std::fprintf(stderr, "zephel: refused %s: a link leads outside %s\n", path.c_str(), real_root_.c_str());
  }
  return false;
}

std::optional<std::string> FileResolver::resolve(std::string_view name) const {
  std::vector<std::string> parts;
  if (!split_safe(name, parts)) return std::nullopt;
  std::string path = root_;
  // "DATA\Bg.bmp" finds data/bg.bmp: each part is replaced by its real spelling before the next
  // one is looked up below it.
  for (const std::string& part : parts) {
    std::string candidate = path + "/" + part;
    std::error_code ec;
    if (!fs::exists(candidate, ec)) {
      const auto& entries = listing(path);
      auto it = entries.find(lower(part));
      if (it == entries.end()) return std::nullopt;
      candidate = path + "/" + it->second;
    }
    path = std::move(candidate);
  }
  struct stat st {};
  // stat follows links, so a link to a regular file counts as one as long as its target lies under
  // the root. Folders and devices are refused.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !stays_inside(path)) return std::nullopt;
  return path;
}

std::optional<std::string> FileResolver::path_for_writing(std::string_view name) const {
  std::vector<std::string> parts;
  if (!split_safe(name, parts)) return std::nullopt;
  std::string path = root_;
  // Stops before the last part, which is handled below. A folder that does not exist keeps the
  // spelling asked for; nothing is created here.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string candidate = path + "/" + parts[i];
    std::error_code ec;
    if (!fs::exists(candidate, ec)) {
      const auto& entries = listing(path);
      auto it = entries.find(lower(parts[i]));
      if (it != entries.end()) candidate = path + "/" + it->second;
    }
    path = std::move(candidate);
  }
  std::string last = parts.back();
  const auto& entries = listing(path);
  auto it = entries.find(lower(last));
  if (it != entries.end()) last = it->second;  // overwrite the existing file
  // The deepest directory that exists decides where the file would land.
  std::string dir = path;
  std::error_code ec;
  while (dir.size() > root_.size() && !fs::is_directory(dir, ec)) dir.erase(dir.rfind('/'));
  // Both checks are needed. A file that does not exist yet passes the second one, so only the
  // first notices a folder link leading outside; the second catches a link in the place of the
  // file itself.
  if (!stays_inside(dir) || !stays_inside(path + "/" + last)) return std::nullopt;
  return path + "/" + last;
}

namespace {

// Reads the whole file behind `fd`, appending to `out` (a std::string or a
// std::vector<char>): one read of the size the file has now, and on to its
// end if it grew meanwhile.
template <typename Bytes>
bool read_all(int fd, Bytes& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  std::size_t used = out.size();
  // The extra byte leaves room for the read that finds the end: for 100 bytes the buffer is 101,
  // the first read returns 100 and the next returns 0, with no growth. Anything without a known
  // size starts with 65536.
  out.resize(used + (S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536));
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Drops the unused room. After an error the bytes read so far stay in `out`; with_file takes
      // them back for callers that append.
      out.resize(used);
      return n == 0;
    }
    used += static_cast<std::size_t>(n);
  }
}

// Reads in chunks small enough to stay in the cache while `filter` rewrites
// each of them.
bool read_filtered(int fd, std::vector<char>& out, const ChunkFilter& filter) {
  constexpr std::size_t kChunk = 256 * 1024;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  for (;;) {
    std::size_t start = out.size();
    out.resize(start + kChunk);
    ssize_t n = ::read(fd, out.data() + start, kChunk);
    if (n < 0 && errno == EINTR) {
      out.resize(start);
      continue;
    }
    // Cut to what was read before the filter sees it; a read may return less than a full chunk.
    out.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) return n == 0;
    // The filter gets the whole buffer and the start of the new bytes. When it returns false,
    // reading stops early and still counts as success.
    if (!filter(out, start)) return true;
  }
}

// A regular file opened for reading, or -1. O_NONBLOCK keeps the open of a
// FIFO from waiting for a writer; it is cleared again for the reads.
int open_regular(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  // The checks look at the open descriptor, not the path, so the file tested is the one that is
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens, reads and closes. With `undo`, a failed read cuts the vector back to its earlier size, so
// the caller's older data stays and no half file follows it.
template <typename Read>
bool with_file(const std::string& path, std::vector<char>* undo, Read read) {
  int fd = open_regular(path);
  if (fd < 0) return false;
  std::size_t before = undo ? undo->size() : 0;
  bool ok = read(fd);
  ::close(fd);
  if (!ok && undo) undo->resize(before);
  return ok;
}

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
  std::string data;
  if (!with_file(path, nullptr, [&](int fd) { return read_all(fd, data); })) return std::nullopt;
  return data;
}

bool read_file_append(const std::string& path, std::vector<char>& out) {
  return with_file(path, &out, [&](int fd) { return read_all(fd, out); });
}

bool read_file_append(const std::string& path, std::vector<char>& out, const ChunkFilter& filter) {
  return with_file(path, &out, [&](int fd) { return read_filtered(fd, out, filter); });
}

std::optional<std::string> read_user_file(const std::string& path) {
  // Opened without the regular-file test, so a pipe works here, and opening one may wait for its
  // writer. Directories still fail in read_all.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  bool ok = read_all(fd, data);
  ::close(fd);
  if (!ok) return std::nullopt;
  return data;
}

std::FILE* open_regular_file(const std::string& path) {
  int fd = open_regular(path);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  // On success the stream owns the descriptor and fclose releases both; on failure it is still
  // ours to close.
  if (!f) ::close(fd);
  return f;
}

std::optional<std::uint64_t> file_size(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

namespace {

constexpr std::string_view kPartialMark = ".zephel-partial-";
constexpr std::size_t kPartialUnique = 6;  // mkstemp's XXXXXX

}  // namespace

bool is_partial_write_name(std::string_view name) {
  // The mark has 16 characters and the unique part 6, so the tail is 22. A name must be longer
  // than that, as in "a.sav.zephel-partial-x1Y2z3".
  const std::size_t tail = kPartialMark.size() + kPartialUnique;
  if (name.size() <= tail || name.substr(name.size() - tail, kPartialMark.size()) != kPartialMark) return false;
  for (char c : name.substr(name.size() - kPartialUnique))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

int remove_stale_partial_writes(const std::string& dir) {
  // A write in progress in another engine on the same folder is younger.
  constexpr std::time_t kStaleSeconds = 60;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec)) {
    const std::string name = d->path().filename().string();
    if (!is_partial_write_name(name)) continue;
    const std::string path = d->path().string();
    struct stat st {};
    // lstat does not follow links, so a link with a matching name is left alone, as are files of
    // other users.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    // A time stamp in the future gives a negative age, and the file is kept.
    if (now - st.st_mtime < kStaleSeconds) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

bool write_file_atomic(const std::string& path, std::string_view bytes) {
  // The temporary lies beside the target because rename works only within one file system. mkstemp
  // needs the X's at the very end and replaces them in place.
  std::string tmp = path + std::string(kPartialMark) + std::string(kPartialUnique, 'X');
  int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w <= 0) { ok = false; break; }
    // write may take only part of the bytes; the loop goes on with the rest.
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  // Flushed before the rename, so that after a crash the final name does not stand for data that
  // never reached the disk.
  if (ok && ::fsync(fd) != 0) ok = false;
  // mkstemp makes the file 0600; saves are ordinary user files.
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) ok = false;
  // The rename replaces the old file in one step. After any earlier failure it is skipped and the
  // old file remains.
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool append_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write. It also flushes the buffer, so a
  // full disk may show only here. A failed append can leave part of the bytes in the file.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool make_directories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Tells whether the folder is there now, so one that already existed counts as success.
  return fs::is_directory(path, ec);
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool can_create_in(const std::string& dir) {
  // Creating an entry takes both write and search permission on the folder.
  return is_directory(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool is_regular_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string absolute_path(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  // Links are resolved in the part of the path that exists and the rest is kept, so a path not
  // created yet works too. If that fails, only "." and ".." are tidied by text.
  fs::path canonical = fs::weakly_canonical(p, ec);
  std::string s = (ec ? p.lexically_normal() : canonical).string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string file_name_of(const std::string& path) { return fs::path(path).filename().string(); }

std::string parent_of(const std::string& path) { return fs::path(path).parent_path().string(); }

std::vector<std::string> list_files_under(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(root, ec), end;
  // An error while stepping ends the walk, and the files found so far are returned. A root that
  // cannot be opened gives an empty list.
  for (; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec))
      out.push_back(std::filesystem::relative(it->path(), root, ec).generic_string());
  }
  return out;
}

std::optional<FileTime> file_modified_time(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm tm {};
  time_t t = st.st_mtime;
  if (!::localtime_r(&t, &tm)) return std::nullopt;
  // tm counts years from 1900 and months from 0.
  return FileTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace zephel::platform
