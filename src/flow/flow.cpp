#include "flow/flow.h"

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"

namespace zephel::flow {

bool is_user_command(const Engine& e, std::string_view word) {
  return !e.flow.user_commands.empty() && e.flow.user_commands.count(std::string(word)) > 0;
}

void push_return(Engine& e, std::int32_t offset) {
  Frame f;
  f.return_offset = offset;
  e.flow.stack.push_back(f);
}

void call_tag_routine(Engine& e) {
  if (static_cast<int>(e.flow.stack.size()) >= kGosubStackSize)
    core::report_error(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
  push_return(e, e.script.cursor);
  core::jump_to_label(e, e.flow.tag_routine);
}

}  // namespace zephel::flow
