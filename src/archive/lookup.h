// File lookup shared by every loader: a loose file first, then the archives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::archive {

struct ArchiveState {
  bool archive_mode = true;  // look in arc*.zpa
  bool zp2_mode = false;     // look in *.zp2
};

// The bytes of a game resource, found as a loose file or in the archives.
std::optional<std::string> read_resource(Engine& e, std::string_view name);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::archive
