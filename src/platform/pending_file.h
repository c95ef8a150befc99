// A file written in pieces that appears under its name only when it is
// complete: the bytes go to a temporary file beside it, which commit()
// flushes and renames. Until then an older file of that name stays intact;
// a file never committed is removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zephel::platform {

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file for `path`; false when it cannot be made.
  bool open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  // Writes at the end, or over bytes already written.
  bool append(std::string_view bytes);
  bool write_at(std::uint64_t offset, std::string_view bytes);
  std::uint64_t size() const { return size_; }
  // Flushes, closes and renames over `path`; false (and nothing renamed)
  // on failure. Closed either way.
  bool commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  int fd_ = -1;
  std::string path_, temp_;
  std::uint64_t size_ = 0;
};

}  // namespace zephel::platform
