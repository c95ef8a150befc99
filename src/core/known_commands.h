// Short ways through what the interpreter has met before at an offset:
// the run loop's to a command, and the jumps' to a label.
#pragma once

#include "core/commands.h"
#include "core/engine.h"
#include "persistence/step_marks.h"

namespace zephel::core {

// When the word at the cursor was read here before as a built command that
// no user command hides, and its step would mark nothing as read: steps
// over it, takes the save point as the run loop does and runs it.
// Otherwise NotKnown with nothing changed, and the word goes the whole way
// (read_command_word, dispatch_command). The caller makes sure that the
// dispatcher would do nothing first: no Lua command bound, no reset
// pending, no trace window.
enum class KnownRun : std::uint8_t {
  NotKnown,
  Ran,
  RanCalm,  // a command that leaves the run loop's checks as they were
};

// Inline: the run loop's step for every command of a script's loops.
inline KnownRun run_known_command(Engine& e) {
  ScriptState& s = e.script;
  std::int32_t at = s.cursor;
  const CachedWord& c = s.word_cache[static_cast<std::size_t>(at) % kWordCacheSlots];
  if (c.offset != at || c.epoch != s.sites.epoch || !c.plain) return KnownRun::NotKnown;
  if (!e.persist.kidoku.empty() && !persistence::read_before(e, at)) return KnownRun::NotKnown;
  s.cursor = c.end;
  // As the run loop does: the snapshot is written when the command first waits or saves.
  if (!e.persist.autosave_off && e.persist.save_point_armed) persistence::defer_save_point(e);
  bool calm = c.keeps_calm;  // read first: the handler may read other words into the cache
  c.builtin->handler(e);
  return calm ? KnownRun::RanCalm : KnownRun::Ran;
}

// A label argument and the jump to it, as read_label and jump_to_label
// make them; with `push_return`, the cursor after the argument is pushed
// on the gosub stack between the two (gosub). A `*name` argument is
// looked up once per offset.
void read_label_and_jump(Engine& e, bool push_return);

}  // namespace zephel::core
