// Short ways through what the interpreter has met before at an offset:
// the run loop's to a command, and the jumps' to a label.
#pragma once

#include "core/engine.h"

namespace zephel::core {

enum class KnownRun : std::uint8_t {
  NotKnown,
  Ran,
  RanCalm,  // a command that leaves the run loop's checks as they were
};

// The word remembered at `at` when it was read there as a built command
// that no user command hides (CachedWord::plain), or null. The run loop
// runs such a word at once (run_known_command) while the dispatcher would
// do nothing first: no Lua command bound, no reset pending, no trace window.
inline const CachedWord* known_word(const ScriptState& s, std::int32_t at) {
  const CachedWord& c = s.word_cache[static_cast<std::size_t>(at) % kWordCacheSlots];
  return c.offset == at && c.epoch == s.sites.epoch && c.plain ? &c : nullptr;
}

// After the run loop stepped over the separators from `from` and found the
// known `word` at the cursor: keeps a copy at `from`
// (CachedWord::over_separators). Only while nothing is marked as read, as
// the separators' own steps would mark their offsets.
void remember_word_after_separators(Engine& e, std::int32_t from, const CachedWord& word);

// A label argument and the jump to it, as read_label and jump_to_label
// make them; with `push_return`, the cursor after the argument is pushed
// on the gosub stack between the two (gosub). A `*name` argument is
// looked up once per offset.
void read_label_and_jump(Engine& e, bool push_return);

}  // namespace zephel::core
