// The gosub stack and the hooks through which other parts call routines.
#include "flow/flow.h"

#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel::flow {

namespace {

// Every push but `for` checks "depth above 999" first, so the stack never
// holds more than 1000 entries.
void require_room(Engine& e, const char* message) {
  // Room for one entry: a depth of 999 passes and the push makes 1000, while a depth of 1000 is
  // reported.
  if (depth(e) > kGosubStackSize - 1) core::report_error(e, "スタックエラー", message);
}

}  // namespace

bool is_user_command(const Engine& e, std::string_view word) {
  // The emptiness test spares building a std::string for the lookup when defsub has registered
  // nothing.
  return !e.flow.user_commands.empty() && e.flow.user_commands.count(std::string(word)) > 0;
}

void push_return(Engine& e, std::int32_t offset) { e.flow.stack.push_back(Frame{offset}); }

int depth(const Engine& e) { return static_cast<int>(e.flow.stack.size()); }

bool for_frame_on_top(const Engine& e) {
  return depth(e) >= kForFrameEntries && e.flow.stack.back().return_offset < 0;
}

// Needs at least four entries, which for_frame_on_top tests; with fewer, d - 4 would wrap to a
// huge index.
ForFrame top_for_frame(const Engine& e) {
  const auto& s = e.flow.stack;
  std::size_t d = s.size();
  // Negated without overflow: a damaged entry of -2^31 stays negative and is
  // refused as a body offset.
  auto body = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(s[d - 1].return_offset));
  return ForFrame{s[d - 4].return_offset, s[d - 3].return_offset, s[d - 2].return_offset, body};
}

// No depth check here: cmd_for refuses a depth above 996, so the four entries end at 1000 at most.
void push_for_frame(Engine& e, const ForFrame& f) {
  auto& s = e.flow.stack;
  s.push_back(Frame{f.variable});
  s.push_back(Frame{f.end});
  s.push_back(Frame{f.step});
  // Below 0 because cmd_for takes the body offset after its own arguments, so it cannot be 0.
  s.push_back(Frame{-f.body});
}

void pop_entries(Engine& e, int count) {
  auto& s = e.flow.stack;
  // Clamped so that popping 4 from a stack of 2 empties it instead of wrapping the size.
  s.resize(s.size() - static_cast<std::size_t>(std::min<int>(count, depth(e))));
}

void call_tag_routine(Engine& e) {
  require_room(e, "gosub文のせいでスタックが溢れました。");
  push_return(e, e.script.cursor);
  core::jump_to_label(e, e.flow.tag_routine);
}

void call_textgosub(Engine& e, WaitKind wait) {
  FlowState& f = e.flow;
  require_room(e, "textgosub処理のせいでスタックが溢れました。");
  f.textgosub_wait = wait;
  f.textgosub_pending = true;
  // Taken before the push, so it is the new entry's index: at depth 5 the marker is 5, and the
  // `return` that pops back to 5 clears textgosub_running.
  f.textgosub_marker = depth(e);
  push_return(e, e.script.cursor);
  f.textgosub_running = true;
  // Must be read before the jump moves the cursor off the mark.
  f.textgosub_end_of_line = e.script.here() == '\n';
  e.persist.save_point_armed = false;
  core::jump_to_label(e, f.textgosub_label);
}

void call_right_click_gosub(Engine& e, WaitKind wait) {
  require_room(e, "rgosub処理のせいでスタックが溢れました。");
  // cmd_return tests this flag to show `@` or `\` again; for a Choice wait it only clears the
  // flag.
  e.input.wait_broken = true;
  e.input.wait_kind = static_cast<int>(wait);
  push_return(e, e.script.cursor);
  core::jump_to_label(e, e.flow.right_click_label);
}

void call_load_gosub(Engine& e) {
  if (!e.flow.load_gosub) return;
  require_room(e, "gosub文のせいでスタックが溢れました。");
  push_return(e, e.script.cursor);
  core::jump_to_label(e, e.flow.load_label);
}

}  // namespace zephel::flow
