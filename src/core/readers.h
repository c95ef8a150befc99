// The argument readers. Every command reads its own arguments with these,
// straight from the script buffer at the cursor; an argument list ends where
// the last reader stops. Blanks are spaces and tabs, never newlines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zephel {
struct Engine;
}

namespace zephel::core {

constexpr std::size_t kMaxToken = 254;       // bytes of a word
constexpr std::size_t kMaxJoinedString = 8190;
constexpr std::size_t kMaxLiteral = 8190;
// Terms nested in terms (core/nesting.h).
constexpr int kMaxTermNesting = 200;

void skip_blanks(Engine& e);
// Letters, digits (not first) and '_', lower-cased; blanks after it skipped.
std::string read_token(Engine& e);
void expect_comma(Engine& e);
// True when, after blanks, a comma follows (an optional argument is present).
bool comma_follows(Engine& e);

std::string read_string_arg(Engine& e);
// target := a string argument, as `target = read_string_arg(e)` would make
// it (a report leaves the target as it was).
void assign_string_arg(Engine& e, std::string& target);
std::string read_string_term(Engine& e);
// A label: `*name` or a string whose first byte is '*'. Without the '*'.
std::string read_label(Engine& e);
// Steps over '*' and reads the name (the label-line reader).
std::string read_label_name(Engine& e);
// 0xRRGGBB from `#rrggbb` or a string holding one.
std::uint32_t read_colour(Engine& e);
void jump_to_label(Engine& e, std::string_view name);

// Integer expressions and terms (owned by values/expression.cpp).
std::int32_t read_int_arg(Engine& e);
std::int32_t read_int_term(Engine& e);

}  // namespace zephel::core
