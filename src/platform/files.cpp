#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zephel::platform {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

FileResolver::FileResolver(std::string root) : root_(std::move(root)) {
  if (root_.empty()) root_.assign(1, '.');  // (not = "."; GCC 12 warns falsely)
}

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

const std::map<std::string, std::string>& FileResolver::listing(const std::string& dir) const {
  auto it = cache_.find(dir);
  if (it != cache_.end()) return it->second;
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (fs::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec)) {
    std::string real = d->path().filename().string();
    // The first of several names that differ only in case is kept; an
    // exact-case match is tried before the listing anyway.
    entries.emplace(lower(real), real);
  }
  return cache_.emplace(dir, std::move(entries)).first->second;
}

std::optional<std::string> FileResolver::resolve(std::string_view name) const {
  std::vector<std::string> parts;
  if (!split_safe(name, parts)) return std::nullopt;
  std::string path = root_;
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
  return path;
}

std::optional<std::string> FileResolver::path_for_writing(std::string_view name) const {
  std::vector<std::string> parts;
  if (!split_safe(name, parts)) return std::nullopt;
  std::string path = root_;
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
  out.resize(used + (S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536));
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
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
    out.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) return n == 0;
    if (!filter(out, start)) return true;
  }
}

template <typename Read>
bool with_file(const std::string& path, std::vector<char>* undo, Read read) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

std::optional<std::uint64_t> file_size(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

bool write_file_atomic(const std::string& path, std::string_view bytes) {
  std::string tmp = path + ".tmpXXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w <= 0) { ok = false; break; }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  // mkstemp makes the file 0600; saves are ordinary user files.
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool append_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

bool make_directories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

}  // namespace zephel::platform
