// The reader of INI-style files behind getini (a game's own file) and getreg
// (the user's registry file). Depends on nothing but core/, so a fuzz
// target can use it alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zephel::values {

// The value of `key` in `[section]` of INI text, read as profile strings
// are: `[name]` lines open sections, `name=value` lines give values; section
// and key names match without regard to ASCII letter case (the bytes of a
// Shift-JIS pair exactly); names and values are trimmed of blanks, and a
// value wholly inside a pair of matching quotes loses them. Where a name
// occurs twice, the first occurrence counts. Nothing when absent.
std::optional<std::string> find_ini_value(std::string_view text, std::string_view section, std::string_view key);

}  // namespace zephel::values
