// The table of built-in commands, generated from the .def rows of every
// folder (core/all_commands.def). A row names the command, the phase it is
// recognised in and how far it is built; the handler of `lsp` is `cmd_lsp`.
#pragma once

#include <span>
#include <string_view>

namespace zephel {

struct Engine;

enum class Phase : unsigned char { Any, Define };
enum class Status : unsigned char { Built, Partial, NotBuilt };
using CommandHandler = void (*)(Engine&);

struct CommandInfo {
  std::string_view name;
  Phase phase;
  Status status;
  CommandHandler handler;     // null when not built yet
  std::string_view missing;   // what a partial command lacks
};

#define BUILT(name, phase) void cmd_##name(Engine& e);
#define PARTIAL(name, phase, missing) void cmd_##name(Engine& e);
#define TODO(name, phase)
#include "core/all_commands.def"
#undef BUILT
#undef PARTIAL
#undef TODO

namespace core {

std::span<const CommandInfo> all_commands();
// O(1) lookup of a built-in name (any phase), or null.
const CommandInfo* find_command(std::string_view word);

}  // namespace core
}  // namespace zephel
