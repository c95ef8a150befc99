// `zephel check GAME`: every mistake of a game's script at once, read
// without running it, as `file:line: severity: message` and the script line
// (or JSON for editors).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephel {
struct Engine;
}

namespace zephel::core {

enum class Severity { Error, Warning };

struct Finding {
  Severity severity = Severity::Error;
  std::int32_t offset = 0;  // where in the script buffer
  std::string message;      // UTF-8
};

// The findings of the loaded script (e.script), in script order.
std::vector<Finding> check_script(Engine& e);

// Loads the game's script, checks it and prints the findings on standard
// output. Exit status: 1 when there is an error, else 0.
int check_game(Engine& e, bool json);

// The shape (core/command_sites.h) of a command's arguments, or "" when
// the check does not know it.
std::string_view argument_shape(std::string_view word);

// Edit distance of two byte strings, for "did you mean".
std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace zephel::core
