// What the run loop asks of this subsystem at every command, inline: the
// save point it passes (in a loop of commands that only moves a position)
// and whether an offset was read before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/engine.h"

namespace zephel::persistence {

inline void defer_save_point(Engine& e) {
  // The callback may change what is saved: its snapshot follows it at once.
  // The lookup only when something is bound.
  if (!e.lua.callbacks.empty() && lua::has_callback(e, ":savepoint")) return take_save_point(e);
  e.persist.save_point_pending = true;
  e.persist.pending_at = e.script.cursor;
}

// The offset's bit in the read-text bitmap (offsets past it are unread).
inline bool read_before(const Engine& e, std::int32_t p) {
  const std::vector<std::uint8_t>& bits = e.persist.kidoku;
  std::size_t byte = static_cast<std::size_t>(p) / 8;
  return byte < bits.size() && ((bits[byte] >> (p % 8)) & 1) != 0;
}

}  // namespace zephel::persistence
