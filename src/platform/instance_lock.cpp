/*
 * Builds a per-user lock path and takes or drops an exclusive flock on it; the descriptor that
 * acquire_lock hands out carries the lock and must stay open until release_lock.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace zephel::platform {

std::string default_lock_path(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/" + std::string(name) + ".lock";
  std::error_code ec;
  std::string tmp = std::filesystem::temp_directory_path(ec).string();
  if (tmp.empty()) tmp = "/tmp";
  return tmp + "/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

LockResult acquire_lock(const std::string& path, int& fd) {
  fd = -1;
  int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (f < 0) return LockResult::Unavailable;
  if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
    // Read errno before close, which may overwrite it; EWOULDBLOCK means another open descriptor
    // holds the lock.
    bool busy = errno == EWOULDBLOCK;
    ::close(f);
    return busy ? LockResult::HeldElsewhere : LockResult::Unavailable;
  }
  fd = f;
  return LockResult::Acquired;
}

void release_lock(int& fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  // With -1 here, a second release does nothing.
  fd = -1;
}

}  // namespace zephel::platform
