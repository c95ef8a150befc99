/*
 * Creates a temporary directory on demand and writes files into it without overwriting.
 * write_new_file calls ensure itself, so it needs no setup call. An empty path_ means there is no
 * directory; remove goes back to that state, and a later ensure makes a fresh one.
 */
#include "platform/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace zephel::platform {

namespace {

// Directories still to be removed if the process ends without unwinding
// (an exit() from a library, say).
std::mutex registry_lock;
std::set<std::string>& registry() {
  static std::set<std::string> dirs;
  return dirs;
}

void remove_tree(const std::string& path) {
  // The error_code form keeps a failed removal from throwing, which matters because the destructor
  // ends up here.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void remove_registered() {
  std::lock_guard<std::mutex> hold(registry_lock);
  for (const std::string& dir : registry()) remove_tree(dir);
  registry().clear();
}

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take only part of the bytes, so the pointer and count advance by n and the loop
    // goes on.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PrivateTempDir::~PrivateTempDir() { remove(); }

bool PrivateTempDir::ensure() {
  if (!path_.empty()) return true;
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp fills in the X characters in place, so path_ is set
  // only after it succeeds.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zephel-XXXXXX";
  if (!::mkdtemp(pattern.data())) return false;  // mkdtemp makes it 0700
  path_ = pattern;
  std::lock_guard<std::mutex> hold(registry_lock);
  static bool hooked = false;
  if (!hooked) {
    std::atexit(remove_registered);
    hooked = true;
  }
  registry().insert(path_);
  return true;
}

std::optional<std::string> PrivateTempDir::write_new_file(std::string_view base, std::string_view bytes) {
  if (base.empty() || base == "." || base == ".." || base.find('/') != std::string_view::npos ||
      base.find('\0') != std::string_view::npos || !ensure())
    return std::nullopt;
  const std::size_t dot = base.rfind('.');
  // `a.tar.gz` splits into `a.tar` and `.gz`, so its second copy is `a.tar~1.gz`; a leading dot
  // starts no extension, so `.cfg` becomes `.cfg~1`.
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string_view ext = stem.size() == base.size() ? std::string_view() : base.substr(stem.size());
  for (int n = 0; n < 1000; ++n) {
    std::string path = path_ + "/" + std::string(n == 0 ? base : stem);
    if (n > 0) path += "~" + std::to_string(n) + std::string(ext);
    // O_EXCL makes testing and taking the name one step; a taken name moves on to the next suffix,
    // up to `~999`.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    bool ok = write_all(fd, bytes);
    // close stands before `&& ok` so the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      ::unlink(path.c_str());
      return std::nullopt;
    }
    return path;
  }
  return std::nullopt;
}

void PrivateTempDir::remove() {
  if (path_.empty()) return;
  remove_tree(path_);
  std::lock_guard<std::mutex> hold(registry_lock);
  registry().erase(path_);
  path_.clear();
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace zephel::platform
