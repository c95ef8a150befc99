// The gosub stack, user commands and the text subroutine hooks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zephel {
struct Engine;
}

namespace zephel::flow {

constexpr int kGosubStackSize = 1000;
constexpr int kForFrameEntries = 4;

// One 32-bit entry of the gosub stack, as saved games store it: a return
// offset (0 or more), or one of the four entries of a `for` frame, from
// bottom to top: the loop variable's number, the end value, the step, and
// the negated offset of the loop body (always below 0, which marks the
// frame). The field keeps its name for the common case.
struct Frame {
  std::int32_t return_offset = 0;  // the entry's value
};

// A `for` frame read from (or to be pushed on) the top of the stack.
struct ForFrame {
  std::int32_t variable = 0;
  std::int32_t end = 0;
  std::int32_t step = 1;
  std::int32_t body = 0;  // offset of the loop body (stored negated)
};

// Which wait a hook interrupted or stood in for.
enum class WaitKind : std::uint8_t { Click = 0, Page = 1, Choice = 2 };

struct FlowState {
  std::vector<Frame> stack;                        // at most kGosubStackSize entries
  std::unordered_set<std::string> user_commands;   // defsub words

  // pretextgosub: lines may begin with a tag, handled by this routine.
  bool tag_mode = false;
  std::string tag_routine;

  // textgosub: `@` and `\` call the routine instead of waiting.
  bool textgosub_active = false;
  std::string textgosub_label;
  bool textgosub_pending = false;     // texec has a wait to stand in for
  WaitKind textgosub_wait = WaitKind::Click;
  bool textgosub_running = false;
  int textgosub_marker = -1;          // stack index of the textgosub entry
  bool textgosub_end_of_line = false; // the mark was the last byte of its line

  // rgosub: a right click in a wait calls this routine; `return` then makes
  // the interrupted wait again. The wait-interrupted flag and the wait kind
  // are the waits' own (e.input.wait_broken, e.input.wait_kind).
  std::string right_click_label;
  bool wait_interrupted = false;  // unused, always false; read by an older wait check

  // loadgosub: called after a game is loaded.
  bool load_gosub = false;
  std::string load_label;

  bool deferred_clear = false;        // texec2: next text clears the window
};

bool is_user_command(const Engine& e, std::string_view word);
// Pushes a return position without a depth check (callers check first).
void push_return(Engine& e, std::int32_t offset);
int depth(const Engine& e);
// True when the top of the stack is a complete `for` frame.
bool for_frame_on_top(const Engine& e);
ForFrame top_for_frame(const Engine& e);
void push_for_frame(Engine& e, const ForFrame& f);
void pop_entries(Engine& e, int count);

// ---- hooks that other parts of the engine call
// The tag routine of a text line (run loop): push the cursor, jump to the
// tag routine; a full stack is the gosub-stack report.
void call_tag_routine(Engine& e);
// The text display met `@` (Click) or `\` (Page) while textgosub is active;
// the cursor stands after the mark. Pushes it and jumps to the routine.
void call_textgosub(Engine& e, WaitKind wait);
// The right-click action in rgosub mode interrupted a wait of this kind.
void call_right_click_gosub(Engine& e, WaitKind wait);
// After a game was loaded (and its :load callback ran), when loadgosub is
// set: push the loaded position and jump to the load label.
void call_load_gosub(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::flow
