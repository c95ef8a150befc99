// Helpers shared by the files of the lookup; not for other folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/formats.h"

namespace zephel::archive {

// `size` bytes at `offset` of a real file, checked in 64 bits against the
// file's size; nothing when they do not lie inside it.
std::optional<std::string> read_region(const std::string& real_path, std::uint64_t offset, std::uint64_t size);

// The entry table of a ZPA (or plain) archive file; nothing when the file
// cannot be opened. Entries read before a failure are kept.
std::optional<ZpaTable> read_zpa_file_table(const std::string& real_path, int prefix, bool plain);

}  // namespace zephel::archive
