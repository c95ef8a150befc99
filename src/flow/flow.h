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

// One entry of the gosub stack: a return position, or a `for` loop.
struct Frame {
  enum class Kind : std::uint8_t { Gosub, For };
  Kind kind = Kind::Gosub;
  std::int32_t return_offset = 0;
  bool textgosub = false;   // pushed by the text subroutine
  std::int32_t variable = 0, limit = 0, step = 0;  // For frames
};

struct FlowState {
  std::vector<Frame> stack;
  std::unordered_set<std::string> user_commands;  // defsub words
  bool tag_mode = false;          // pretextgosub: lines may begin with a tag
  std::string tag_routine;        // label the tag routine runs
  bool textgosub_active = false;  // `@` and `\` end a text segment
  std::string textgosub_label;
  bool deferred_clear = false;    // texec2: next text clears the window
};

bool is_user_command(const Engine& e, std::string_view word);
// Pushes a return position without a depth check (the tag routine guards
// itself with the gosub-stack report).
void push_return(Engine& e, std::int32_t offset);
// The tag routine call of a text line: push, jump, with its overflow report.
void call_tag_routine(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::flow
