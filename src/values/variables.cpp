#include "core/engine.h"

namespace zephel::values {

const std::string* find_string_alias(const Engine& e, std::string_view name) {
  for (const auto& [alias, value] : e.vars.str_aliases)
    if (alias == name) return &value;
  return nullptr;
}

const std::int32_t* find_num_alias(const Engine& e, std::string_view name) {
  for (const auto& [alias, value] : e.vars.num_aliases)
    if (alias == name) return &value;
  return nullptr;
}

void clear_locals(Engine& e) {
  int end = e.vars.global_boundary;
  for (int i = 0; i < end && i < kVariableCount; ++i) {
    e.vars.num[static_cast<std::size_t>(i)] = 0;
    e.vars.str[static_cast<std::size_t>(i)].clear();
  }
}

}  // namespace zephel::values
