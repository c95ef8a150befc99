// The single-instance lock: an advisory lock (flock) held on a file named
// after the engine's instance name in the user's runtime directory. The
// lock goes with the process, so a crash never leaves a stale one behind.
#pragma once

#include <string>
#include <string_view>

namespace zephel::platform {

enum class LockResult { Acquired, HeldElsewhere, Unavailable };

// $XDG_RUNTIME_DIR/NAME.lock, or a per-user file in the temporary
// directory when there is no runtime directory.
std::string default_lock_path(std::string_view name);

// Takes the lock without waiting; `fd` is the open lock file when acquired.
LockResult acquire_lock(const std::string& path, int& fd);
void release_lock(int& fd);

}  // namespace zephel::platform
