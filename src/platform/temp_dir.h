// A private directory for files extracted from archives: made on first use
// with mkdtemp (mode 0700, a unique name) under $TMPDIR or /tmp, and removed
// with everything in it when the owner goes or the process exits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephel::platform {

class PrivateTempDir {
 public:
  PrivateTempDir() = default;
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // Makes the directory if it does not exist yet; false when it cannot.
  bool ensure();
  const std::string& path() const { return path_; }

  // A new file in the directory holding `bytes`, named `base` (a plain file
  // name) or, when that name is taken, `stem~N.ext`. Created exclusively,
  // mode 0600. Returns its path, or nothing when it cannot be written.
  std::optional<std::string> write_new_file(std::string_view base, std::string_view bytes);

  // Removes the directory and its contents now.
  void remove();

 private:
  std::string path_;
};

// Removes one file; false when it could not be removed.
bool remove_file(const std::string& path);

}  // namespace zephel::platform
