// Integer, string and array variables and the aliases.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephel {
struct Engine;
}

namespace zephel::values {

constexpr int kVariableCount = 4096;

struct VariableState {
  std::array<std::int32_t, kVariableCount> num{};
  std::array<std::string, kVariableCount> str;
  int global_boundary = 200;  // variables from here up are global
  // Aliases in definition order (lookups take the first equal name).
  std::vector<std::pair<std::string, std::int32_t>> num_aliases;
  std::vector<std::pair<std::string, std::string>> str_aliases;
};

// Value of the first string alias of this name, or null.
const std::string* find_string_alias(const Engine& e, std::string_view name);
// Value of the first numeric alias of this name, or null.
const std::int32_t* find_num_alias(const Engine& e, std::string_view name);

// Clears the local variables (below the global boundary).
void clear_locals(Engine& e);

// Lifecycle: `init` gives this folder's state its start-up defaults before
// every script load (also after definereset); `reset` puts its run-time
// state back for the run cycle's reset.
void init(Engine& e);
void reset(Engine& e);

}  // namespace zephel::values
