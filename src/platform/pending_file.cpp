/*
 * Collects a file in a temporary one beside the target and puts it in place by a rename. After
 * open(), append() and write_at() fill it while size_ counts the appended bytes, until commit() or
 * discard() ends it. An fd_ of -1 means nothing is open, and writes and commits then fail.
 */
#include "platform/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zephel::platform {

namespace {

bool write_all(int fd, std::string_view bytes, off_t at) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::pwrite(fd, p, left, at);
    if (w <= 0) return false;
    p += w;
    at += w;
    left -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

bool PendingFile::open(const std::string& path) {
  discard();
  // The same pattern as write_file_atomic's, so a crash's leftovers are
  // cleaned up the same way.
  std::string tmp = path + ".zephel-partial-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  ::fchmod(fd, 0644);  // mkstemp makes it 0600; the result is an ordinary user file
  fd_ = fd;
  path_ = path;
  temp_ = std::move(tmp);
  size_ = 0;
  return true;
}

bool PendingFile::append(std::string_view bytes) {
  // size_ grows only after a complete write, so an append after a failed one starts at the same
  // place again.
  if (fd_ < 0 || !write_all(fd_, bytes, static_cast<off_t>(size_))) return false;
  size_ += bytes.size();
  return true;
}

bool PendingFile::write_at(std::uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || offset + bytes.size() > size_) return false;
  return write_all(fd_, bytes, static_cast<off_t>(offset));
}

bool PendingFile::commit() {
  if (fd_ < 0) return false;
  // Synced before the rename, so that the name does not come to stand for data not yet on disk.
  bool ok = ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && std::rename(temp_.c_str(), path_.c_str()) == 0;
  if (!ok) std::remove(temp_.c_str());
  temp_.clear();
  return ok;
}

void PendingFile::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  std::remove(temp_.c_str());
  temp_.clear();
}

}  // namespace zephel::platform
